#include "common/ui/controls.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QSvgRenderer>

#include "common/ui/artwork_text.h"

namespace pcb::ui {

QColor toQColor(std::uint32_t c) {
    return QColor(static_cast<int>(c & 0xff), static_cast<int>((c >> 8) & 0xff),
                  static_cast<int>((c >> 16) & 0xff));
}

QString arrayName(const QString& name, int index) {
    return name + QLatin1Char('(') + QString::number(index) + QLatin1Char(')');
}

Shape::Shape(QWidget* parent, const QString& objectName) : QWidget(parent) {
    setObjectName(objectName);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}
void Shape::setFillColour(const QColor& c) {
    fill_ = c;
    update();
}
void Shape::setBorderColour(const QColor& c) {
    border_ = c;
    update();
}
void Shape::setBorderWidth(int px) {
    borderWidth_ = px;
    update();
}
void Shape::setFilled(bool solid) {
    filled_ = solid;
    update();
}
void paintShape(QPainter& p, const QRect& r, const QColor& fill, const QColor& border,
                int borderWidth, bool filled) {
    if (filled) p.fillRect(r, fill);
    if (borderWidth > 0) {
        // The border is drawn inside the shape's rectangle.
        const int w = borderWidth;
        p.fillRect(r.left(), r.top(), r.width(), w, border);
        p.fillRect(r.left(), r.bottom() + 1 - w, r.width(), w, border);
        p.fillRect(r.left(), r.top(), w, r.height(), border);
        p.fillRect(r.right() + 1 - w, r.top(), w, r.height(), border);
    }
}

void Shape::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintShape(p, rect(), fill_, border_, borderWidth_, filled_);
}

Label::Label(QWidget* parent, const QString& objectName) : QLabel(parent) {
    setObjectName(objectName);
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
}
void Label::setForeColour(const QColor& c) {
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, c);
    setPalette(pal);
}
void Label::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        e->accept();
        Q_EMIT clicked();
        return;
    }
    QLabel::mousePressEvent(e);
}

Picture::Picture(QWidget* parent, const QString& objectName) : QLabel(parent) {
    setObjectName(objectName);
    setAlignment(Qt::AlignCenter);
}
namespace {
// The artwork's pictures in the installed language, each translated once until the language
// changes. A picture whose words the language leaves as they are is kept as a null array and
// read from its resource as it stands.
class TranslatedArtwork : public QObject {
public:
    using QObject::QObject;
    static TranslatedArtwork& instance() {
        static QPointer<TranslatedArtwork> cache;
        if (!cache) {
            cache = new TranslatedArtwork(QCoreApplication::instance());
            if (QCoreApplication::instance())
                QCoreApplication::instance()->installEventFilter(cache);
        }
        return *cache;
    }
    const QByteArray& of(const QString& path) {
        auto it = pictures_.constFind(path);
        if (it != pictures_.constEnd()) return *it;
        QByteArray svg;
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray source = file.readAll();
            svg = artwork::translated(source, QFileInfo(path).completeBaseName());
            if (svg == source) svg = QByteArray();
        }
        return *pictures_.insert(path, svg);
    }
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::LanguageChange) pictures_.clear();
        return QObject::eventFilter(watched, e);
    }

private:
    QHash<QString, QByteArray> pictures_;
};

// Reads an SVG, a picture of the artwork with its words in the station's language.
void readSvg(QSvgRenderer& r, const QString& path) {
    if (path.startsWith(QLatin1String(":/art/"))) {
        const QByteArray& svg = TranslatedArtwork::instance().of(path);
        if (!svg.isNull()) {
            r.load(svg);
            return;
        }
    }
    r.load(path);
}

// Draws a picture already read at the given size.
QPixmap drawSvg(QSvgRenderer& r, const QSize& size) {
    if (!r.isValid() || size.isEmpty()) return {};
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    r.render(&p);
    return pm;
}
}  // namespace
QPixmap renderSvg(const QString& path, const QSize& size) {
    QSvgRenderer r;
    readSvg(r, path);
    return drawSvg(r, size);
}
bool Picture::loadPicture(const QString& path, bool stretch) {
    path_ = path;
    stretch_ = stretch;
    if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        // Read once: the reading that shows it is a picture is the one it is drawn from.
        QSvgRenderer r;
        readSvg(r, path);
        if (!r.isValid()) return false;
        const QSize s = (stretch && !size().isEmpty()) ? size() : r.defaultSize();
        pixmap_ = drawSvg(r, s);
    } else {
        QPixmap pm(path);
        if (pm.isNull()) return false;
        pixmap_ = pm;
    }
    refresh();
    return true;
}
void Picture::setPicture(const QPixmap& pixmap) {
    pixmap_ = pixmap;
    path_.clear();
    refresh();
}
void Picture::refresh() {
    if (pixmap_.isNull()) {
        clear();
        return;
    }
    if (stretch_ && !size().isEmpty() && pixmap_.size() != size())
        setPixmap(pixmap_.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    else
        setPixmap(pixmap_);
}
void Picture::resizeEvent(QResizeEvent* e) {
    QLabel::resizeEvent(e);
    // An SVG is drawn again for the new size, unless it was drawn at that size already.
    if (!path_.isEmpty() && path_.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive) &&
        pixmap_.size() != size())
        pixmap_ = renderSvg(path_, size());
    refresh();
}
void Picture::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        e->accept();
        Q_EMIT clicked();
        return;
    }
    QLabel::mousePressEvent(e);
}

void setTouchName(QWidget* w, const QString& name, bool toolTip) {
    w->setAccessibleName(name);
    if (toolTip) w->setToolTip(name);
}

// ---------------------------------------------------------------- FlatButton

FlatButton::FlatButton(QWidget* parent, const QString& objectName) : QPushButton(parent) {
    setObjectName(objectName);
}

void FlatButton::setColours(const QColor& back, const QColor& fore, const QColor& border) {
    if (back == back_ && fore == fore_ && border == border_) return;
    back_ = back;
    fore_ = fore;
    border_ = border;
    update();
}

void FlatButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), back_);
    p.setPen(border_);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setPen(isEnabled() ? fore_ : QColor(128, 128, 128));
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, text());
}

}  // namespace pcb::ui
