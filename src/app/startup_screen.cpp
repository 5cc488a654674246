#include "app/startup_screen.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include "app/startup_picture.h"
#include "common/language.h"

namespace pcb::ui {

namespace {
QImage startupPicture(const QString& language) {
    QFile file(QStringLiteral(":/art/startup_%1.pixels").arg(language));
    if (language == QLatin1String("en") || !file.exists())
        file.setFileName(QString::fromLatin1(startup::kResource));
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray pixels = qUncompress(file.readAll());
    const QImage view(reinterpret_cast<const uchar*>(pixels.constData()), startup::kPictureWidth,
                      startup::kPictureHeight, startup::kPictureWidth * 4, QImage::Format_RGB32);
    if (pixels.size() != qsizetype(view.sizeInBytes())) return {};
    return view.copy();  // the pixels' own copy: the array goes at the end of this function
}
}  // namespace

StartupScreen::StartupScreen()
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint),
      picture_(startupPicture(i18n::currentLanguage())) {
    setObjectName(QStringLiteral("StartupScreen"));
    setWindowTitle(QStringLiteral("pcbench"));
    // Every pixel is painted below: nothing is filled before.
    setAttribute(Qt::WA_OpaquePaintEvent);
    QScreen* s = QGuiApplication::primaryScreen();
    setGeometry(s ? s->geometry() : QRect(0, 0, 1920, 1080));
}

QRect StartupScreen::pictureRect() const {
    // The splash picture centred on the screen, as the login window places it.
    return {(width() - startup::kSplashWidth) / 2, (height() - startup::kSplashHeight) / 2,
            startup::kPictureWidth, startup::kPictureHeight};
}

void StartupScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    p.drawImage(pictureRect().topLeft(), picture_);
}

void StartupScreen::showNow() {
    // Full screen as the login window is shown: without a window manager a full-screen
    // window is exposed sooner than one merely given the screen's size.
    showFullScreen();
    raise();
    // Only the window system's events are wanted here (mapping, exposure); nothing of the
    // station is queued yet, and touches wait for the windows.
    QElapsedTimer t;
    t.start();
    while (!(windowHandle() && windowHandle()->isExposed()) && t.elapsed() < 200)
        QCoreApplication::processEvents(
            QEventLoop::ExcludeUserInputEvents | QEventLoop::X11ExcludeTimers, 10);
    repaint();
}

}  // namespace pcb::ui
