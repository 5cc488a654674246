// Windowless controls: shapes and labels that have no widget of their own. A PaintedLayer (one
// widget) holds them, paints them in the order they were made and hands a touch to the topmost
// clickable label under it. A window with a hundred places of a shape and two labels each
// builds, lays out and paints one widget instead of three hundred.
//
// They read like the widget controls (Shape, Label): a tag, a fill or fore colour, a text, a
// twip geometry (setTwips/twips), visibility. Geometry is in the layer's coordinates.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "common/ui/twip_geometry.h"

class QAccessibleInterface;

namespace pcb::ui {

class PaintedLayer;

class PaintedControl {
public:
    PaintedControl(PaintedLayer& layer, QString objectName);
    virtual ~PaintedControl() = default;
    PaintedControl(const PaintedControl&) = delete;
    PaintedControl& operator=(const PaintedControl&) = delete;

    const QString& objectName() const { return name_; }
    PaintedLayer& layer() const { return layer_; }

    void setVisible(bool on);
    void show() { setVisible(true); }
    void hide() { setVisible(false); }
    bool isHidden() const { return hidden_; }
    bool isVisible() const { return !hidden_; }

    void setTwips(const Twips& t);
    const Twips& twips() const { return twips_; }
    // The place in pixels, in the layer's coordinates (nearest pixels, as for widgets).
    QRect rect() const;

    QString tag;

protected:
    friend class PaintedLayer;
    virtual void paint(QPainter& p) const = 0;
    void changed() const;  // repaint this control's place

private:
    PaintedLayer& layer_;
    QString name_;
    Twips twips_;
    bool hidden_ = false;
};

// A filled rectangle with a border drawn inside it (as Shape).
class PaintedShape : public PaintedControl {
public:
    using PaintedControl::PaintedControl;
    void setFillColour(const QColor& c);
    void setBorderColour(const QColor& c);
    void setBorderWidth(int px);
    void setFilled(bool solid);
    QColor fillColour() const { return fill_; }
    QColor borderColour() const { return border_; }
    int borderWidth() const { return borderWidth_; }
    bool filled() const { return filled_; }

protected:
    void paint(QPainter& p) const override;

private:
    QColor fill_{Qt::white};
    QColor border_{Qt::black};
    int borderWidth_ = 1;
    bool filled_ = false;
};

// A transparent text label (as Label): plain text, line breaks kept, aligned in its place.
// A label with an onClick handler takes touches; the others let them through.
class PaintedLabel : public PaintedControl {
public:
    using PaintedControl::PaintedControl;
    void setText(const QString& text);
    const QString& text() const { return text_; }
    void setFont(const QFont& f);
    const QFont& font() const { return font_; }
    void setForeColour(const QColor& c);
    QColor foreColour() const { return fore_; }
    void setAlignment(Qt::Alignment a);
    Qt::Alignment alignment() const { return align_; }

    std::function<void()> onClick;
    // What a screen reader says for a clickable label (it is offered as a button).
    QString touchName;

protected:
    void paint(QPainter& p) const override;

private:
    QString text_;
    QFont font_;
    QColor fore_{Qt::black};
    Qt::Alignment align_ = Qt::AlignLeft | Qt::AlignVCenter;
};

class PaintedLayer : public QWidget {
    Q_OBJECT
public:
    explicit PaintedLayer(QWidget* parent, const QString& objectName = {});
    ~PaintedLayer() override;

    // Makes a control owned by the layer, painted above the ones made before it.
    template <typename Control>
    Control* make(const QString& objectName) {
        auto owned = std::make_unique<Control>(*this, objectName);
        Control* c = owned.get();
        controls_.push_back(std::move(owned));
        return c;
    }

    // The topmost visible clickable label at a point of the layer, or none.
    PaintedLabel* labelAt(const QPoint& p) const;
    // The visible clickable labels with a touch name, in the order they were made: what the
    // layer offers to accessibility tools as its buttons.
    std::vector<PaintedLabel*> touchTargets() const;

    // Every control of the layer, in the order they are painted (the fit tests read the
    // labels' texts, fonts and places).
    std::vector<const PaintedControl*> controls() const;

    // The accessibility interface of one of its labels, made on first asking and deleted
    // with the layer.
    QAccessibleInterface* accessibleInterfaceOf(PaintedLabel* label);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    std::vector<std::unique_ptr<PaintedControl>> controls_;
    std::map<PaintedLabel*, unsigned> accessibleIds_;  // QAccessible::Id of each label asked
};

// The twip helpers of the widget controls, for painted ones.
void setTwips(PaintedControl* c, const Twips& t);
void setTwipsLeft(PaintedControl* c, int left);
void setTwipsTop(PaintedControl* c, int top);
Twips twips(const PaintedControl* c);

}  // namespace pcb::ui
