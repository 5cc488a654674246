// Our own captions on controls that neither wrap nor shrink by themselves (the batch window's
// flat buttons, its count, the dilution dialog's buttons and field names): shown whole in
// every language. A caption stays on one line in the design's font while that line fits the
// control's width; a caption of several words that does not is broken at the space that gives
// the shortest two lines, when both lines fit the control's height; otherwise the font gives
// way, a quarter of a point at a time down to 6 points, until the caption fits.
#pragma once

#include <QFont>
#include <QString>

class QWidget;

namespace pcb::ui {

// The caption (text, or a button's caption) and its font on the control. True when the shown
// text changed.
bool fitText(QWidget* control, const QString& text, const QFont& designFont);
// The caption last given to fitText, as given (before any line break).
QString fullText(const QWidget* control);

}  // namespace pcb::ui
