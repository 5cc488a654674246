/*
 * Fits a caption to a label or a button: it keeps the caption on one line in the design font if
 * that fits, else breaks it at the best space into two lines if those fit, else shrinks the font
 * by quarter points down to a 6 pt floor. The caption as given is stored as a dynamic property on
 * the control, so fullText can return it later and the caption can be fitted again from its
 * unbroken form.
 */
#include "batches/ui/fitted_text.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QLabel>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <algorithm>

namespace pcb::ui {

namespace {

const char* const kFullText = "pcbFullText";
constexpr double kFloorPoints = 6.0;
constexpr double kStep = 0.25;
// Room the control itself takes round its text: a label's frame and margins, a flat button's
// one-pixel edge either side and a pixel of air.
constexpr int kButtonEdge = 2 + 2;

// A label offers its contents rectangle. Any other control offers its size less kButtonEdge pixels
// each way.
QSize room(const QWidget* control) {
    if (const auto* label = qobject_cast<const QLabel*>(control))
        return label->contentsRect().size();
    return control->size() - QSize(kButtonEdge, kButtonEdge);
}

// The widest line of text in font.
double widest(const QFontMetricsF& fm, const QString& text) {
    double w = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        w = std::max(w, fm.horizontalAdvance(line));
    return w;
}

bool fits(const QFontMetricsF& fm, const QString& text, const QSize& space) {
    // Height counts every line. "Confirmed\n3 of 10" needs twice the font's height.
    const int lines = static_cast<int>(text.count(QLatin1Char('\n'))) + 1;
    return widest(fm, text) <= space.width() && fm.height() * lines <= space.height();
}

// The text broken at the space that gives the narrower two lines; "" when it has no space.
QString twoLines(const QFontMetricsF& fm, const QString& text) {
    QString best;
    double bestWidth = 0;
    for (qsizetype i = text.indexOf(QLatin1Char(' ')); i >= 0;
         i = text.indexOf(QLatin1Char(' '), i + 1)) {
        const QString candidate = text.left(i) + QLatin1Char('\n') + text.mid(i + 1);
        const double w = widest(fm, candidate);
        if (best.isEmpty() || w < bestWidth) {
            best = candidate;
            bestWidth = w;
        }
    }
    return best;
}

}  // namespace

bool fitText(QWidget* control, const QString& text, const QFont& designFont) {
    control->setProperty(kFullText, text);
    const QSize space = room(control);
    QFont font = designFont;
    QString shown = text;
    // A caption that already holds a newline is never broken again; it can only shrink.
    const bool breakable = !text.contains(QLatin1Char('\n'));
    for (;;) {
        const QFontMetricsF fm(font, control);
        if (fits(fm, text, space)) {
            shown = text;
            break;
        }
        // At each size the two-line break is tried before the font gives way, so breaking wins
        // over shrinking.
        if (breakable) {
            const QString broken = twoLines(fm, text);
            if (!broken.isEmpty() && fits(fm, broken, space)) {
                shown = broken;
                break;
            }
        }
        // Starting from 8 pt, 6.0 pt is still tried. If nothing fits even there, the unbroken text
        // is shown at the last size.
        if (font.pointSizeF() - kStep < kFloorPoints) break;
        font.setPointSizeF(font.pointSizeF() - kStep);
    }
    // The font is set only when it differs from the control's current font.
    if (control->font() != font) control->setFont(font);
    if (auto* label = qobject_cast<QLabel*>(control)) {
        if (label->text() == shown) return false;
        label->setText(shown);
        return true;
    }
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        if (button->text() == shown) return false;
        button->setText(shown);
        return true;
    }
    // A control that is neither a label nor a button gets the font only, and the result is false.
    return false;
}

QString fullText(const QWidget* control) {
    // Returns an empty string when fitText never ran on the control.
    return control->property(kFullText).toString();
}

}  // namespace pcb::ui
