#include "common/ui/fonts.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>

namespace pcb::ui {

void installFontSubstitutes() {
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Arial Narrow"),
                              QStringLiteral("Liberation Sans Narrow"));
    QFont::insertSubstitution(QStringLiteral("Arial Black"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Lucida Console"), QStringLiteral("Liberation Mono"));
    QFont::insertSubstitution(QStringLiteral("Eurostile"), QStringLiteral("DejaVu Sans"));
}

QFont designFont(const QString& family, int pointSize, bool bold) {
    QFont f(family);
    f.setPointSize(pointSize > 0 ? pointSize : 8);
    if (family == QLatin1String("Arial Black"))
        f.setWeight(QFont::Black);
    else
        f.setBold(bold);
    return f;
}

int fittingPointSize(QFont font, const QString& text, int width, int points, int floorPoints) {
    for (; points > floorPoints; --points) {
        font.setPointSize(points);
        if (QFontMetrics(font).horizontalAdvance(text) <= width) break;
    }
    return std::max(points, floorPoints);
}

void Set_Font(QWidget* control, const QString& caption, const QString& fontName, int fontSize,
              bool bold, const QColor& foreColour) {
    if (!control) return;
    control->setFont(designFont(fontName, fontSize, bold));
    QPalette pal = control->palette();
    pal.setColor(QPalette::WindowText, foreColour);
    pal.setColor(QPalette::ButtonText, foreColour);
    pal.setColor(QPalette::Text, foreColour);
    control->setPalette(pal);
    if (caption.isEmpty()) return;
    if (auto* l = qobject_cast<QLabel*>(control))
        l->setText(caption);
    else if (auto* b = qobject_cast<QAbstractButton*>(control))
        b->setText(caption);
    else if (auto* e = qobject_cast<QLineEdit*>(control))
        e->setText(caption);
}

}  // namespace pcb::ui
