// What the results windows share of their look: the colours, the flag's warning sign with its
// letter, the state's sign, and the control line's sign. Every sign is a shape with a letter or
// a stroke inside it, so a flag or a state reads without its colour; the words stand beside it.
#pragma once

#include <QColor>
#include <QPainter>
#include <QRect>
#include <QString>
#include <QWidget>

#include "results/review.h"

namespace pcb::ui::results_look {

inline const QColor kBack(0, 0, 0);
inline const QColor kPanel(20, 28, 36);
inline const QColor kRowA(30, 38, 46);
inline const QColor kRowB(22, 29, 36);
inline const QColor kControlRow(24, 48, 72);
inline const QColor kText(230, 230, 230);
inline const QColor kDim(150, 158, 166);
inline const QColor kAmber(233, 176, 25);
inline const QColor kOrange(255, 128, 0);
inline const QColor kGood(40, 170, 80);
inline const QColor kBad(210, 40, 40);
inline const QColor kFlag(255, 200, 0);  // the flags' warning sign

// The warning sign of a flag: a triangle with the flag's letter, in `box` (square).
void paintFlagSign(QPainter& p, const QRect& box, review::Flag f);
// The sign of a row's state: a tick in a circle (sent), a cross in a square (refused,
// unconfirmed), a ring (to send), a question mark (to review), ... in `box` (square).
void paintStateSign(QPainter& p, const QRect& box, review::State s);
QColor stateColour(review::State s);
// The control line's sign: a tick in a green circle (within), a cross in a red octagon.
void paintGateSign(QPainter& p, const QRect& box, bool open);

}  // namespace pcb::ui::results_look
