#include "common/ui/painted_controls.h"

#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QtMath>
#include <array>
#include <utility>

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

// Lines of text drawn once for the life of the program, each into a small transparent image
// that later paints copy. Laying text out and drawing its glyphs is most of what painting a
// label costs, and the windows built of painted labels show the same few hundred texts
// (position numbers, kinds, sample ids) at every opening.
struct DrawnLine {
    QImage image;
    int width = 0;   // in layer pixels
    int height = 0;  // the font's line height
};

struct DrawnLineKey {
    QString font;  // QFont::key()
    QRgb colour;
    int ratio;  // device pixel ratio in hundredths
    QString line;
    bool operator==(const DrawnLineKey&) const = default;
};

size_t qHash(const DrawnLineKey& k, size_t seed = 0) {
    return qHashMulti(seed, k.font, k.colour, k.ratio, k.line);
}

// QFont::key() formats every property of the font into a text; a window's labels share a few
// fonts, so the last few keys are kept.
QString fontKey(const QFont& font) {
    static std::array<std::pair<QFont, QString>, 4> recent;
    static std::size_t next = 0;
    for (const auto& [f, key] : recent)
        if (!key.isEmpty() && f == font) return key;
    recent[next] = {font, font.key()};
    const QString& key = recent[next].second;
    next = (next + 1) % recent.size();
    return key;
}

const DrawnLine& drawnLine(const QFont& font, const QColor& colour, const QString& line,
                           qreal pixelRatio) {
    static QHash<DrawnLineKey, DrawnLine> cache;
    if (cache.size() > 8192) cache.clear();  // a bound, far above what a window shows
    DrawnLineKey key{fontKey(font), colour.rgba(), qRound(pixelRatio * 100), line};
    auto it = cache.constFind(key);
    if (it == cache.constEnd()) {
        const QFontMetrics metrics(font);
        DrawnLine drawn;
        drawn.width = metrics.horizontalAdvance(line);
        drawn.height = metrics.height();
        drawn.image = QImage(QSize(drawn.width, drawn.height) * pixelRatio,
                             QImage::Format_ARGB32_Premultiplied);
        drawn.image.setDevicePixelRatio(pixelRatio);
        drawn.image.fill(Qt::transparent);
        QPainter ip(&drawn.image);
        ip.setFont(font);
        ip.setPen(colour);
        ip.drawText(QPoint(0, metrics.ascent()), line);
        ip.end();
        it = cache.insert(std::move(key), std::move(drawn));
    }
    return *it;
}

}  // namespace

void PaintedLabel::paint(QPainter& p) const {
    if (text_.isEmpty()) return;
    const QRect r = rect();
    const qreal pixelRatio = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const QStringList lines = text_.split(QLatin1Char('\n'));
    // Every line of the label has its font's line height: the first one tells it.
    const int lineHeight = drawnLine(font_, fore_, lines.constFirst(), pixelRatio).height;
    const int blockHeight = lineHeight * static_cast<int>(lines.size());
    int y = r.top();
    if (align_ & Qt::AlignBottom)
        y = r.bottom() + 1 - blockHeight;
    else if (align_ & Qt::AlignVCenter)
        y = r.top() + (r.height() - blockHeight) / 2;
    for (const QString& line : lines) {
        if (!line.isEmpty()) {
            const DrawnLine& drawn = drawnLine(font_, fore_, line, pixelRatio);
            int x = r.left();
            if (align_ & Qt::AlignRight)
                x = r.right() + 1 - drawn.width;
            else if (align_ & Qt::AlignHCenter)
                x = r.left() + (r.width() - drawn.width) / 2;
            p.drawImage(QPoint(x, y), drawn.image);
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
