// Anchor of the test support library (its other files come and go with the tests).
