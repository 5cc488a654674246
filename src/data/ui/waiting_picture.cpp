#include "data/ui/waiting_picture.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include "common/ui/fonts.h"
#include "data/db_workers.h"

namespace pcb::ui {

namespace {

// How long the user-interface thread blocks on the attempt between two passes of the event
// loop. A statement answered within one slice is waited for without any event being served.
constexpr std::chrono::milliseconds kSlice{20};

const QColor kPanel(20, 28, 36);
const QColor kAmber(233, 176, 25);
const QColor kText(230, 230, 230);

// The window the picture goes over: a modal dialog when one is open (even an invisible one:
// the picture must belong to it, or the dialog's modality would block the picture's button),
// else the active window, else the last visible top-level window.
QWidget* currentWindow() {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    if (QWidget* active = QApplication::activeWindow()) return active;
    QWidget* last = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !qobject_cast<WaitingPicture*>(w)) last = w;
    return last;
}

}  // namespace

WaitingPicture::WaitingPicture(QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                         Qt::WindowDoesNotAcceptFocus) {
    setObjectName(QStringLiteral("WaitingPicture"));
    setWindowTitle(tr("Waiting for the LIMS"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(kSize);

    QRect area;
    if (owner && owner->isVisible() && owner->width() >= kSize.width() / 2 &&
        owner->height() >= kSize.height() / 2) {
        area = owner->frameGeometry();
    } else if (QScreen* s = QGuiApplication::primaryScreen()) {
        area = s->geometry();
    } else {
        area = QRect(0, 0, 1920, 1080);
    }
    move(area.center() - QPoint(kSize.width() / 2, kSize.height() / 2));

    lbl_Title = new Label(this, QStringLiteral("lbl_Title"));
    lbl_Title->setGeometry(30, 24, kSize.width() - 60, 60);
    lbl_Title->setAlignment(Qt::AlignCenter);
    Set_Font(lbl_Title, tr("Waiting for the LIMS"), QStringLiteral("Eurostile"), 24, true, kAmber);

    lbl_Source = new Label(this, QStringLiteral("lbl_Source"));
    lbl_Source->setGeometry(30, 92, kSize.width() - 60, 40);
    lbl_Source->setAlignment(Qt::AlignCenter);
    Set_Font(lbl_Source, QString(), QStringLiteral("Arial"), 16, false, kText);

    lbl_Seconds = new Label(this, QStringLiteral("lbl_Seconds"));
    lbl_Seconds->setGeometry(30, 140, kSize.width() - 60, 60);
    lbl_Seconds->setAlignment(Qt::AlignCenter);
    Set_Font(lbl_Seconds, QString(), QStringLiteral("Eurostile"), 26, true, kText);

    cmd_StopWaiting = new FlatButton(this, QStringLiteral("cmd_StopWaiting"));
    //: The button that gives up waiting for the LIMS's answer.
    cmd_StopWaiting->setText(tr("Stop waiting"));
    cmd_StopWaiting->setGeometry((kSize.width() - 360) / 2, 226, 360, 84);
    // A longer wording in another language takes a smaller font rather than run out of it.
    QFont stopFont = designFont(QStringLiteral("Eurostile"), 18, true);
    stopFont.setPointSize(
        fittingPointSize(stopFont, cmd_StopWaiting->text(), cmd_StopWaiting->width() - 24, 18, 12));
    cmd_StopWaiting->setFont(stopFont);
    cmd_StopWaiting->setColours(QColor(60, 48, 12), kAmber, kAmber);
    cmd_StopWaiting->setFocusPolicy(Qt::NoFocus);
    setTouchName(cmd_StopWaiting, cmd_StopWaiting->text());
    cmd_StopWaiting->hide();
    connect(cmd_StopWaiting, &QPushButton::clicked, this, [this]() { stopPressed_ = true; });
}

void WaitingPicture::setDataSource(const QString& name) {
    //: %1 is the name of the ODBC data source the station reaches the LIMS through.
    lbl_Source->setText(tr("Data source %1").arg(name));
}

void WaitingPicture::setSeconds(int seconds) {
    if (seconds == seconds_) return;
    seconds_ = seconds;
    //: Seconds waited so far.
    lbl_Seconds->setText(tr("%1 s").arg(seconds));
}

void WaitingPicture::offerStop() {
    if (stopOffered_) return;
    stopOffered_ = true;
    cmd_StopWaiting->show();
}

bool WaitingPicture::takeStop() {
    const bool pressed = stopPressed_;
    stopPressed_ = false;
    return pressed;
}

void WaitingPicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintShape(p, rect(), kPanel, kAmber, 3, true);
}

LimsWait::~LimsWait() {
    delete picture_.data();
}

bool LimsWait::forPicture(QObject* o) const {
    if (!picture_ || !o) return false;
    if (o == picture_ || o == picture_->windowHandle()) return true;
    auto* w = qobject_cast<QWidget*>(o);
    return w && picture_->isAncestorOf(w);
}

bool LimsWait::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
            if (forPicture(watched)) return false;
            ++swallowed_;
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
            if (forPicture(watched)) return false;
            // Held by a window for after the wait (a scanner's keys): taken, not run now.
            if (app_ && app_->ui.holdKey && app_->ui.holdKey(*static_cast<QKeyEvent*>(event)))
                return true;
            ++swallowed_;
            return true;
        case QEvent::Close:
            // A window closed from outside (the window manager) would run its handlers.
            if (event->spontaneous() && !forPicture(watched)) {
                event->ignore();
                return true;
            }
            return false;
        default:
            return false;
    }
}

void LimsWait::showPicture(const WaitInfo& info, std::chrono::steady_clock::duration waited) {
    if (!picture_) {
        picture_ = new WaitingPicture(currentWindow());
        picture_->setDataSource(info.dataSource);
    }
    picture_->setSeconds(
        static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(waited).count()));
    if (info.outage || waited >= stopAfter) picture_->offerStop();
    if (!picture_->isVisible()) {
        picture_->show();
        picture_->raise();
    }
}

bool LimsWait::wait(DbAttempt& attempt, const WaitInfo& info) {
    if (attempt.waitFor(kSlice)) return true;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // No windows (a program or test without a QApplication): nothing to paint or to
        // swallow, so the statement is simply waited for.
        while (!attempt.waitFor(kSlice)) {
        }
        return true;
    }

    // Swallowing input for the rest of this wait, including what arrives in the last slice.
    struct Filter {
        explicit Filter(LimsWait* w) : w_(w) { qApp->installEventFilter(w_); }
        ~Filter() { qApp->removeEventFilter(w_); }
        Filter(const Filter&) = delete;
        Filter& operator=(const Filter&) = delete;
        LimsWait* w_;
    } filter(this);
    const auto pass = [] {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::X11ExcludeTimers);
    };
    for (;;) {
        const auto waited = std::chrono::steady_clock::now() - info.since;
        if (waited >= showAfter) showPicture(info, waited);
        pass();
        if (picture_ && onPass) onPass(*picture_);
        if (stopping_) {
            delete picture_.data();
            if (attempt.abandon()) return false;
            attempt.wait();  // its answer came just now
            return true;
        }
        if (picture_ && picture_->takeStop() && attempt.abandon()) {
            pass();
            return false;
        }
        if (attempt.waitFor(kSlice)) {
            pass();
            return true;
        }
    }
}

void LimsWait::done() {
    delete picture_.data();
}

}  // namespace pcb::ui
