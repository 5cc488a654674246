#include "common/ui/painted_controls.h"

#include <QFontMetrics>
#include <QHash>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStaticText>
#include <QtMath>

#include "common/ui/controls.h"

namespace pcb::ui {

// ---------------------------------------------------------------- PaintedControl

PaintedControl::PaintedControl(PaintedLayer& layer, QString objectName)
    : layer_(layer), name_(std::move(objectName)) {}

QRect PaintedControl::rect() const {
    return {twipsToPxX(twips_.left), twipsToPxY(twips_.top), twipsToPxX(twips_.width),
            twipsToPxY(twips_.height)};
}

void PaintedControl::changed() const {
    if (!hidden_) layer_.update(rect());
}

void PaintedControl::setVisible(bool on) {
    if (hidden_ == !on) return;
    hidden_ = !on;
    layer_.update(rect());
}

void PaintedControl::setTwips(const Twips& t) {
    if (t.left == twips_.left && t.top == twips_.top && t.width == twips_.width &&
        t.height == twips_.height)
        return;
    changed();  // where it was
    twips_ = t;
    changed();  // where it is
}

void setTwips(PaintedControl* c, const Twips& t) {
    c->setTwips(t);
}
void setTwipsLeft(PaintedControl* c, int left) {
    Twips t = c->twips();
    t.left = left;
    c->setTwips(t);
}
void setTwipsTop(PaintedControl* c, int top) {
    Twips t = c->twips();
    t.top = top;
    c->setTwips(t);
}
Twips twips(const PaintedControl* c) {
    return c->twips();
}

// ---------------------------------------------------------------- PaintedShape

void PaintedShape::setFillColour(const QColor& c) {
    if (fill_ == c) return;
    fill_ = c;
    changed();
}
void PaintedShape::setBorderColour(const QColor& c) {
    if (border_ == c) return;
    border_ = c;
    changed();
}
void PaintedShape::setBorderWidth(int px) {
    if (borderWidth_ == px) return;
    borderWidth_ = px;
    changed();
}
void PaintedShape::setFilled(bool solid) {
    if (filled_ == solid) return;
    filled_ = solid;
    changed();
}

void PaintedShape::paint(QPainter& p) const {
    paintShape(p, rect(), fill_, border_, borderWidth_, filled_);
}

// ---------------------------------------------------------------- PaintedLabel

void PaintedLabel::setText(const QString& text) {
    if (text_ == text) return;
    text_ = text;
    changed();
}
void PaintedLabel::setFont(const QFont& f) {
    if (font_ == f) return;
    font_ = f;
    fontKey_.clear();
    changed();
}
void PaintedLabel::setForeColour(const QColor& c) {
    if (fore_ == c) return;
    fore_ = c;
    changed();
}
void PaintedLabel::setAlignment(Qt::Alignment a) {
    if (align_ == a) return;
    align_ = a;
    changed();
}

namespace {

// Lines of text laid out once for the life of the program. Laying text out is most of what
// painting a label costs, and the windows built of painted labels show the same few hundred
// texts (position numbers, kinds, sample ids) at every opening.
const QStaticText& laidOut(const QFont& font, const QString& fontKey, const QString& line) {
    static QHash<QString, QStaticText> cache;
    if (cache.size() > 8192) cache.clear();  // a bound, far above what a window shows
    const QString key = fontKey + QChar(u'\x1f') + line;
    auto it = cache.constFind(key);
    if (it == cache.constEnd()) {
        QStaticText text(line);
        text.setTextFormat(Qt::PlainText);
        text.prepare(QTransform(), font);
        it = cache.insert(key, text);
    }
    return *it;
}

}  // namespace

void PaintedLabel::paint(QPainter& p) const {
    if (text_.isEmpty()) return;
    const QRect r = rect();
    if (fontKey_.isEmpty()) fontKey_ = font_.key();
    const QStringList lines = text_.split(QLatin1Char('\n'));
    const QFontMetrics metrics(font_);
    const int lineHeight = metrics.height();
    const int blockHeight = lineHeight * static_cast<int>(lines.size());
    int y = r.top();
    if (align_ & Qt::AlignBottom)
        y = r.bottom() + 1 - blockHeight;
    else if (align_ & Qt::AlignVCenter)
        y = r.top() + (r.height() - blockHeight) / 2;
    p.setFont(font_);
    p.setPen(fore_);
    for (const QString& line : lines) {
        if (!line.isEmpty()) {
            const QStaticText& text = laidOut(font_, fontKey_, line);
            const int width = qCeil(text.size().width());
            int x = r.left();
            if (align_ & Qt::AlignRight)
                x = r.right() + 1 - width;
            else if (align_ & Qt::AlignHCenter)
                x = r.left() + (r.width() - width) / 2;
            p.drawStaticText(x, y, text);
        }
        y += lineHeight;
    }
}

// ---------------------------------------------------------------- PaintedLayer

PaintedLayer::PaintedLayer(QWidget* parent, const QString& objectName) : QWidget(parent) {
    setObjectName(objectName);
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
}

PaintedLayer::~PaintedLayer() = default;

PaintedLabel* PaintedLayer::labelAt(const QPoint& p) const {
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        auto* label = dynamic_cast<PaintedLabel*>(it->get());
        if (label && label->onClick && !label->isHidden() && label->rect().contains(p))
            return label;
    }
    return nullptr;
}

void PaintedLayer::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    const QRect dirty = e->rect();
    for (const auto& c : controls_)
        if (!c->isHidden() && dirty.intersects(c->rect())) c->paint(p);
}

void PaintedLayer::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        if (PaintedLabel* label = labelAt(e->position().toPoint())) {
            e->accept();
            label->onClick();
            return;
        }
    }
    QWidget::mousePressEvent(e);
}

}  // namespace pcb::ui
