// What the results windows share of their look: the colours, the flag's warning sign with its
// letter, the state's sign, and the control line's sign. Every sign is a shape with a letter or
// a stroke inside it, so a flag or a state reads without its colour; the words stand beside it.
#pragma once

#include <QColor>
#include <QPainter>
#include <QRect>
#include <QString>
#include <QWidget>
#include <vector>

#include "results/review.h"

namespace pcb::ui {
class FlatButton;
}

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

// A button's caption at the largest size from `points` down to `floorPoints` that fits the
// button; a caption too wide even then is broken into two lines at the space nearest its middle.
// The button's accessible name stays the caption on one line.
void setCaption(FlatButton* b, const QString& text, int points, int floorPoints = 11);

// The size from `points` down to `floorPoints` at which text fits `room` on one line; where even
// the smallest size takes more than a line, the largest at which it fits `room` wrapped.
int fittingSize(QFont font, const QString& text, const QRect& room, int points, int floorPoints);

// The texts the painted parts of the results windows draw go through drawText. While a list is
// set (a test sets one), each is noted with the room it had and the room it needed, so a test
// can find a text that a longer language cuts.
struct PaintedText {
    QString text;
    QRect room, needed;
    bool fits() const { return room.contains(needed); }
};
void notePaintedTexts(std::vector<PaintedText>* list);
void drawText(QPainter& p, const QRect& room, int flags, const QString& text);

}  // namespace pcb::ui::results_look
