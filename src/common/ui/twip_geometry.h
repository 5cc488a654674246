// Layout to the twip. A control's place and size are kept in twips (as a property of the
// widget) and the widget is placed at the nearest pixels. Layout arithmetic reads the twip
// values back, so sums and halves never pile up pixel rounding.
#pragma once

#include <QRect>
#include <QWidget>

#include "common/twips.h"

namespace pcb::ui {

struct Twips {
    int left = 0, top = 0, width = 0, height = 0;
    int right() const { return left + width; }
    int bottom() const { return top + height; }
};

// Stores the twip geometry and moves/resizes the widget to the nearest pixels.
void setTwips(QWidget* w, const Twips& t);
void setTwipsLeft(QWidget* w, int left);
void setTwipsTop(QWidget* w, int top);
void setTwipsWidth(QWidget* w, int width);
void setTwipsHeight(QWidget* w, int height);
// The stored twip geometry; a widget placed in pixels only reads as its pixels * 15.
Twips twips(const QWidget* w);

}  // namespace pcb::ui
