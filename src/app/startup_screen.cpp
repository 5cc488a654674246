#include "app/startup_screen.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include "common/ui/fonts.h"
#include "common/ui/twip_geometry.h"

namespace pcb::ui {

namespace {
// The splash picture of the login window, at the same size.
constexpr int kSplashWidth = 9600 / 15;
constexpr int kSplashHeight = 6000 / 15;
}  // namespace

StartupScreen::StartupScreen() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("StartupScreen"));
    setWindowTitle(QStringLiteral("pcbench"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setAutoFillBackground(true);

    QScreen* s = QGuiApplication::primaryScreen();
    const QRect g = s ? s->geometry() : QRect(0, 0, 1920, 1080);
    setGeometry(g);

    img_Splash = new Picture(this, QStringLiteral("img_Splash"));
    img_Splash->setGeometry((g.width() - kSplashWidth) / 2, (g.height() - kSplashHeight) / 2,
                            kSplashWidth, kSplashHeight);
    img_Splash->loadPicture(QStringLiteral(":/art/splash.svg"));

    lbl_Connecting = new Label(this, QStringLiteral("lbl_Connecting"));
    lbl_Connecting->setGeometry(0, img_Splash->geometry().bottom() + 24, g.width(), 40);
    lbl_Connecting->setAlignment(Qt::AlignCenter);
    Set_Font(lbl_Connecting, QStringLiteral("Connecting to the LIMS \u2026"),
             QStringLiteral("Arial"), 14, false, QColor(150, 150, 150));
}

void StartupScreen::showNow() {
    show();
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
