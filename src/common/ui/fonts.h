// Fonts and Set_Font. The design's families map to installed ones: "Arial" and
// "Arial Narrow" to Liberation Sans (Narrow) (metric twins); "Arial Black" to Liberation Sans
// at black weight; "Lucida Console" to Liberation Mono; "Eurostile" to DejaVu Sans (bold
// where asked). installFontSubstitutes() registers these once at start.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

namespace pcb::ui {

void installFontSubstitutes();
// A font of the design's family and size in points, with the weight the family implies.
QFont designFont(const QString& family, int pointSize, bool bold);

// The largest point size from `points` down to `floorPoints` at which `text` in `font` is at
// most `width` pixels wide; `floorPoints` when none is.
int fittingPointSize(QFont font, const QString& text, int width, int points, int floorPoints);

// Sets, on any control, font name, bold, fore colour and size, then the caption when it is not
// "". A property the control lacks (no caption on a shape) is skipped.
void Set_Font(QWidget* control, const QString& caption, const QString& fontName, int fontSize,
              bool bold, const QColor& foreColour);

}  // namespace pcb::ui
