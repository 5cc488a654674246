// The few control kinds the station's windows are made of, each a thin widget:
//  - Shape: a filled rectangle with a border (fill colour, border colour and width);
//  - Label: a transparent text label that reports clicks and carries a tag;
//  - Picture: an image (from the artwork or a file) that reports clicks and carries a tag.
// Every touch target gets an accessible name a person would read (setTouchName).
#pragma once

#include <QColor>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <cstdint>

namespace pcb::ui {

QColor toQColor(std::uint32_t colourValue);  // red + 256 * green + 65536 * blue

// objectName as the design's control name, arrays as name(index).
QString arrayName(const QString& name, int index);

// Paints a shape into r: the fill when filled, then the border inside the rectangle.
void paintShape(QPainter& p, const QRect& r, const QColor& fill, const QColor& border,
                int borderWidth, bool filled);

class Shape : public QWidget {
    Q_OBJECT
public:
    explicit Shape(QWidget* parent = nullptr, const QString& objectName = {});
    void setFillColour(const QColor& c);
    void setBorderColour(const QColor& c);
    void setBorderWidth(int px);
    void setFilled(bool solid);
    QColor fillColour() const { return fill_; }
    QColor borderColour() const { return border_; }
    int borderWidth() const { return borderWidth_; }
    bool filled() const { return filled_; }
    QString tag;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor fill_{Qt::white};
    QColor border_{Qt::black};
    int borderWidth_ = 1;
    bool filled_ = false;
};

class Label : public QLabel {
    Q_OBJECT
public:
    explicit Label(QWidget* parent = nullptr, const QString& objectName = {});
    void setForeColour(const QColor& c);
    QString tag;

Q_SIGNALS:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* e) override;
};

class Picture : public QLabel {
    Q_OBJECT
public:
    explicit Picture(QWidget* parent = nullptr, const QString& objectName = {});
    // Loads an SVG from the artwork (":/art/name.svg") or any image file, scaled to the
    // control's size when stretch is on. Returns false when the picture cannot be read.
    bool loadPicture(const QString& path, bool stretch = true);
    void setPicture(const QPixmap& pixmap);
    const QPixmap& picture() const { return pixmap_; }
    QString picturePath() const { return path_; }
    QString tag;

Q_SIGNALS:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void refresh();
    QPixmap pixmap_;
    QString path_;
    bool stretch_ = true;
};

// A flat push button: one background colour, a 1-pixel border and centred text (line breaks
// kept), greyed text when disabled. Painted directly: a style sheet per button costs more to
// parse and polish than the rest of a dialog's set-up.
class FlatButton : public QPushButton {
    Q_OBJECT
public:
    explicit FlatButton(QWidget* parent = nullptr, const QString& objectName = {});
    void setColours(const QColor& back, const QColor& fore, const QColor& border);
    QColor backColour() const { return back_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor back_{Qt::lightGray};
    QColor fore_{Qt::black};
    QColor border_{Qt::black};
};

// Sets the accessible name (and tool tip when asked) of a touch target.
void setTouchName(QWidget* w, const QString& name, bool toolTip = false);

// Renders an SVG file (or resource) at the given pixel size; a null pixmap when unreadable.
QPixmap renderSvg(const QString& path, const QSize& size);

}  // namespace pcb::ui
