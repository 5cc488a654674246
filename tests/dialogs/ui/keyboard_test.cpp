// The on-screen keyboard: keys, caps, command keys, the physical Enter and the mask.
#include "common/twips.h"
#include "dialogs/keymap.h"
#include "support/station_fixture.h"

using namespace pcb;
using namespace pcb::ui;
using testsupport::ModalScript;

namespace {

// Each test gets one Form_KeyInput. indexOf finds a key's index by scanning keys::keyMap() for its
// tag, and press clicks that key's touch area.
struct Keyboard : ::testing::Test, station_test::WithApplication {
    Form_KeyInput kb;
    int indexOf(const char* tag) const {
        for (const keys::Key& k : keys::keyMap())
            if (keys::keyTag(k) == QLatin1String(tag)) return k.index;
        // An unknown tag records a failure and returns 0, so press then clicks key 0.
        ADD_FAILURE() << "no key " << tag;
        return 0;
    }
    void press(const char* tag) { QTest::mouseClick(kb.lbl_Key[indexOf(tag)], Qt::LeftButton); }
    // Shows the keyboard modally; `act` runs on it once it is open.
    int run(std::function<void()> act) {
        ModalScript script;
        // Every caller ends act with a key that closes the dialog, which lets showModal return its
        // result.
        script.expect(QStringLiteral("Form_KeyInput"), [&](QDialog&) { act(); });
        const int r = showModal(kb);
        EXPECT_TRUE(script.failures().empty()) << script.failures().front();
        return r;
    }
};

TEST_F(Keyboard, TouchAreasFollowTheKeyMapAndThePictureShowsKeysUnderThem) {
    EXPECT_EQ(kb.objectName(), QStringLiteral("Form_KeyInput"));
    EXPECT_EQ(kb.size(), QSize(900, 565));
    // The picture has the same size as the dialog, 900x565, so each area's geometry can be used
    // directly as a pixel position in the picture.
    const QImage pad = kb.img_KeyPad->picture().toImage();
    ASSERT_EQ(pad.size(), QSize(900, 565));
    const QColor background = pad.pixelColor(450, 30);
    for (const keys::Key& k : keys::keyMap()) {
        Label* area = kb.lbl_Key[static_cast<std::size_t>(k.index)];
        SCOPED_TRACE(area->objectName().toStdString());
        EXPECT_EQ(area->objectName(), QStringLiteral("lbl_Key(%1)").arg(k.index));
        // The expected rectangle is the key map's left, top, width and height, each converted with
        // twipsToPxX or twipsToPxY.
        EXPECT_EQ(area->geometry(), QRect(twipsToPxX(k.left), twipsToPxY(k.top),
                                          twipsToPxX(k.width), twipsToPxY(k.height)));
        EXPECT_EQ(area->tag, keys::keyTag(k));
        EXPECT_FALSE(area->accessibleName().isEmpty());
        // The key's face is pictured right under its touch area (its edge, not the caption).
        const QPoint face = area->geometry().topLeft() + QPoint(6, area->height() - 8);
        EXPECT_NE(pad.pixelColor(face), background);
        EXPECT_NE(pad.pixelColor(area->geometry().topLeft() - QPoint(6, 6)), pad.pixelColor(face));
    }
    // Index 12 is the Q key and index 52 is Enter in the key map.
    EXPECT_EQ(kb.lbl_Key[12]->accessibleName(), QStringLiteral("Key Q"));
    EXPECT_EQ(kb.lbl_Key[52]->accessibleName(), QStringLiteral("Enter"));
    EXPECT_EQ(kb.lbl_CAPS->text(), QStringLiteral("CAPS off"));
    EXPECT_EQ(kb.lbl_CAPS->tag, QStringLiteral("OFF"));
    EXPECT_EQ(kb.txt_Input->font().pointSize(), 30);
    EXPECT_EQ(kb.lbl_Desc->font().family(), QStringLiteral("Arial Narrow"));
}

// Trace: "a", caps on, "A", then "1+()'" unchanged, caps off, "q", "1", ALT adds nothing, space,
// "@", and Enter gives "aA1+()'q1 @".
TEST_F(Keyboard, CapsChangesLettersOnlyAndReadsOnOrOff) {
    const int r = run([&] {
        press("A");
        press("CMD_CAPS");
        EXPECT_EQ(kb.lbl_CAPS->text(), QStringLiteral("CAPS On"));
        press("A");
        press("1");
        press("+");
        press("(");
        press(")");
        press("'");
        press("CMD_CAPS");
        EXPECT_EQ(kb.lbl_CAPS->text(), QStringLiteral("CAPS Off"));
        EXPECT_EQ(kb.lbl_CAPS->tag, QStringLiteral("OFF"));
        press("Q");
        press("1");
        press("CMD_ALT");  // does nothing
        press("CMD_SPACE");
        press("@");
        press("CMD_ENTER");
    });
    EXPECT_EQ(r, QDialog::Accepted);
    EXPECT_TRUE(kb.isEntered);
    EXPECT_FALSE(kb.CancelPressed);
    EXPECT_EQ(kb.UserInput, QStringLiteral("aA1+()'q1 @"));
    EXPECT_FALSE(kb.isVisible());  // hidden, still there for the caller to read
}

TEST_F(Keyboard, DeleteRemovesTheCharacterAfterTheCaretOrTheSelection) {
    // Trace: "abcd" with the caret at 1, Delete gives "acd"; selecting "ac" and pressing X with
    // caps off gives "xd"; selecting both and deleting leaves "", and Enter confirms it.
    run([&] {
        QTest::keyClicks(kb.txt_Input, QStringLiteral("abcd"));
        kb.txt_Input->setCursorPosition(1);
        press("CMD_DELETE");
        EXPECT_EQ(kb.txt_Input->text(), QStringLiteral("acd"));
        kb.txt_Input->setSelection(0, 2);
        press("X");  // replaces the selection
        EXPECT_EQ(kb.txt_Input->text(), QStringLiteral("xd"));
        kb.txt_Input->setSelection(0, 2);
        press("CMD_DELETE");
        press("CMD_ENTER");
    });
    EXPECT_EQ(kb.UserInput, QString());
    EXPECT_TRUE(kb.isEntered);
}

TEST_F(Keyboard, CancelLeavesNothingWhateverWasTyped) {
    const int r = run([&] {
        // The text is typed straight into txt_Input, but Cancel still leaves UserInput empty.
        QTest::keyClicks(kb.txt_Input, QStringLiteral("secret"));
        press("CMD_CANCEL");
    });
    EXPECT_EQ(r, QDialog::Rejected);
    EXPECT_TRUE(kb.CancelPressed);
    EXPECT_FALSE(kb.isEntered);
    EXPECT_EQ(kb.UserInput, QString());
}

TEST_F(Keyboard, EscapeCancelsToo) {
    run([&] {
        QTest::keyClicks(kb.txt_Input, QStringLiteral("x"));
        QTest::keyClick(kb.txt_Input, Qt::Key_Escape);
    });
    EXPECT_TRUE(kb.CancelPressed);
    EXPECT_EQ(kb.UserInput, QString());
}

TEST_F(Keyboard, PhysicalEnterConfirmsAndTheMaskShowsStarsOnly) {
    // The mask is set before the dialog opens. The display shows seven stars for the seven
    // characters of "it's me", while UserInput keeps the real text.
    kb.setPasswordChar(QLatin1Char('*'));
    QString shown;
    run([&] {
        QTest::keyClicks(kb.txt_Input, QStringLiteral("it's me"));
        shown = kb.txt_Input->displayText();
        QTest::keyClick(kb.txt_Input, Qt::Key_Return);
    });
    EXPECT_EQ(shown, QStringLiteral("*******"));
    EXPECT_TRUE(kb.isEntered);
    EXPECT_EQ(kb.UserInput, QStringLiteral("it's me"));
}

TEST_F(Keyboard, EnterOnAnEmptyBoxConfirmsAnEmptyText) {
    // Key_Enter is the keypad key, which confirms the same way Return does above.
    run([&] { QTest::keyClick(kb.txt_Input, Qt::Key_Enter); });
    EXPECT_TRUE(kb.isEntered);
    EXPECT_FALSE(kb.CancelPressed);
    EXPECT_EQ(kb.UserInput, QString());
}

}  // namespace
