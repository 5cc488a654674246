/*
 * Keeps each widget's twip geometry in a QRect property beside its pixel geometry. The single-edge
 * setters read the whole geometry, change one field and write it back, so the other edges keep
 * their exact twips.
 */
#include "common/ui/twip_geometry.h"

#include <QVariant>

namespace pcb::ui {

namespace {
constexpr const char* kProp = "pcbTwips";
}

void setTwips(QWidget* w, const Twips& t) {
    w->setProperty(kProp, QRect(t.left, t.top, t.width, t.height));
    w->setGeometry(twipsToPxX(t.left), twipsToPxY(t.top), twipsToPxX(t.width),
                   twipsToPxY(t.height));
}

Twips twips(const QWidget* w) {
    const QVariant v = w->property(kProp);
    if (v.isValid()) {
        const QRect r = v.toRect();
        return {r.x(), r.y(), r.width(), r.height()};
    }
    // A widget never given twips reads as its converted pixel geometry.
    const QRect g = w->geometry();
    return {pxToTwipsX(g.x()), pxToTwipsY(g.y()), pxToTwipsX(g.width()), pxToTwipsY(g.height())};
}

void setTwipsLeft(QWidget* w, int left) {
    Twips t = twips(w);
    t.left = left;
    setTwips(w, t);
}
void setTwipsTop(QWidget* w, int top) {
    Twips t = twips(w);
    t.top = top;
    setTwips(w, t);
}
void setTwipsWidth(QWidget* w, int width) {
    Twips t = twips(w);
    t.width = width;
    setTwips(w, t);
}
void setTwipsHeight(QWidget* w, int height) {
    Twips t = twips(w);
    t.height = height;
    setTwips(w, t);
}

}  // namespace pcb::ui
