#include "common/ui/painted_controls.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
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
        // A line that takes no room (blanks of no width) has nothing to draw: no image, and
        // no painter on an image that has no pixels.
        const QSize pixels = QSize(drawn.width, drawn.height) * pixelRatio;
        if (!pixels.isEmpty()) {
            drawn.image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
            drawn.image.setDevicePixelRatio(pixelRatio);
            drawn.image.fill(Qt::transparent);
            QPainter ip(&drawn.image);
            ip.setFont(font);
            ip.setPen(colour);
            ip.drawText(QPoint(0, metrics.ascent()), line);
            ip.end();
        }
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

// ---------------------------------------------------------------- accessibility

namespace {

// A clickable painted label as accessibility tools see it: a button with its touch name,
// pressed through its onClick. It lives as long as the label (the layer deletes it).
class PaintedLabelAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    PaintedLabelAccessible(PaintedLayer* layer, PaintedLabel* label)
        : layer_(layer), label_(label) {}

    bool isValid() const override { return !layer_.isNull(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return layer_ ? layer_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return layer_ ? QAccessible::queryAccessibleInterface(layer_.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name ? label_->touchName : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!layer_) return {};
        const QRect r = label_->rect();
        return {layer_->mapToGlobal(r.topLeft()), r.size()};
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.invisible = label_->isHidden();
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        if (name == pressAction() && layer_ && label_->onClick && !label_->isHidden())
            label_->onClick();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<PaintedLayer> layer_;
    PaintedLabel* label_;
};

class PaintedLayerAccessible : public QAccessibleWidget {
public:
    explicit PaintedLayerAccessible(PaintedLayer* layer) : QAccessibleWidget(layer) {}
    int childCount() const override { return static_cast<int>(targets().size()); }
    QAccessibleInterface* child(int index) const override {
        const std::vector<PaintedLabel*> t = targets();
        if (index < 0 || index >= static_cast<int>(t.size())) return nullptr;
        return interfaceOf(t[static_cast<std::size_t>(index)]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const std::vector<PaintedLabel*> t = targets();
        for (std::size_t i = 0; i < t.size(); ++i)
            if (interfaceOf(t[i]) == child) return static_cast<int>(i);
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        PaintedLabel* label = layer()->labelAt(layer()->mapFromGlobal(QPoint(x, y)));
        return label && !label->touchName.isEmpty() ? interfaceOf(label) : nullptr;
    }

private:
    PaintedLayer* layer() const { return static_cast<PaintedLayer*>(widget()); }
    std::vector<PaintedLabel*> targets() const { return layer()->touchTargets(); }
    QAccessibleInterface* interfaceOf(PaintedLabel* label) const {
        return layer()->accessibleInterfaceOf(label);
    }
};

QAccessibleInterface* paintedLayerFactory(const QString&, QObject* object) {
    if (auto* layer = qobject_cast<PaintedLayer*>(object)) return new PaintedLayerAccessible(layer);
    return nullptr;
}

}  // namespace

QAccessibleInterface* PaintedLayer::accessibleInterfaceOf(PaintedLabel* label) {
    auto it = accessibleIds_.find(label);
    if (it == accessibleIds_.end()) {
        const QAccessible::Id id =
            QAccessible::registerAccessibleInterface(new PaintedLabelAccessible(this, label));
        it = accessibleIds_.emplace(label, id).first;
    }
    return QAccessible::accessibleInterface(it->second);
}

std::vector<PaintedLabel*> PaintedLayer::touchTargets() const {
    std::vector<PaintedLabel*> out;
    for (const auto& c : controls_) {
        auto* label = dynamic_cast<PaintedLabel*>(c.get());
        if (label && label->onClick && !label->isHidden() && !label->touchName.isEmpty())
            out.push_back(label);
    }
    return out;
}

// ---------------------------------------------------------------- PaintedLayer

PaintedLayer::PaintedLayer(QWidget* parent, const QString& objectName) : QWidget(parent) {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(paintedLayerFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setObjectName(objectName);
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
}

PaintedLayer::~PaintedLayer() {
    for (const auto& [label, id] : accessibleIds_) QAccessible::deleteAccessibleInterface(id);
}

std::vector<const PaintedControl*> PaintedLayer::controls() const {
    std::vector<const PaintedControl*> out;
    out.reserve(controls_.size());
    for (const auto& c : controls_) out.push_back(c.get());
    return out;
}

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
