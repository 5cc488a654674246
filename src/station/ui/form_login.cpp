#include "station/ui/form_login.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <memory>

#include "common/app_state.h"
#include "common/station_log.h"
#include "common/ui/fonts.h"
#include "common/ui/modal.h"
#include "common/ui/twip_geometry.h"
#include "dialogs/ui/form_keyinput.h"
#include "racks/ui/form_rack.h"
#include "station/employee.h"
#include "station/ui/form_header.h"
#include "station/ui/form_test_panel.h"

namespace pcb::ui {

namespace {
// Window design: the splash picture and the two buttons (twips). The buttons keep their left
// positions; their top follows the picture's top.
constexpr Twips kSplash{0, 0, 9600, 6000};
constexpr Twips kLoginButton{10200, 0, 2400, 900};
constexpr Twips kExitButton{16200, 0, 2400, 900};
constexpr int kButtonPoints = 16, kButtonFloorPoints = 10;
constexpr int kButtonEdge = 12;  // pixels of each side of a button kept free of its caption
}  // namespace

Form_Login::Form_Login(AppState& app, Windows& windows) : Form(app, windows) {
    setObjectName(QStringLiteral("Form_Login"));
    setWindowTitle(QStringLiteral("pcbench"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);

    img_Login_ = new Picture(this, QStringLiteral("img_Login_"));
    setTwips(img_Login_, kSplash);
    img_Login_->loadPicture(QStringLiteral(":/art/splash.svg"));

    //: The button that asks for the password (Anmelden).
    cmd_Login = new QPushButton(tr("Login"), this);
    cmd_Login->setObjectName(QStringLiteral("cmd_Login"));
    setTwips(cmd_Login, kLoginButton);
    setTouchName(cmd_Login, cmd_Login->text());
    //: The button that ends the program.
    cmd_Exit = new QPushButton(tr("Exit"), this);
    cmd_Exit->setObjectName(QStringLiteral("cmd_Exit"));
    setTwips(cmd_Exit, kExitButton);
    setTouchName(cmd_Exit, cmd_Exit->text());
    for (QPushButton* b : {cmd_Login, cmd_Exit}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(QStringLiteral(
            "QPushButton { background: rgb(20,28,36); border: 3px solid rgb(233,176,25); "
            "border-radius: 10px; }"
            "QPushButton:pressed { background: rgb(60,48,12); }"));
    }
    connect(cmd_Login, &QPushButton::clicked, this, [this]() { cmd_Login_Click(); });
    connect(cmd_Exit, &QPushButton::clicked, this, [this]() { cmd_Exit_Click(); });

    // The idle check: created disabled, one tick a second.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this]() { Timer1_Timer(); });

    endProgram = []() { QCoreApplication::exit(0); };
}

void Form_Login::Form_Load() {
    app_.ActiveTestGroup = QStringLiteral("PrtCount");
    app_.ConnectionString = app_.settings.connectionString;  // "" when not configured
    Init_Palette(app_);
    app_.AppStatus = QStringLiteral("IDLE");
    app_.LastActivity = QDateTime::currentDateTime();
    // Reading the debug box loads the test panel, which loads the header and the rack window.
    app_.DebugMode = links.testPanel().chk_Debug->isChecked();

    if (app_.settings.idleLockSeconds > 0) {
        idleLockSeconds = app_.settings.idleLockSeconds;
        Timer1->start();
    }

    coverScreen();
    QPalette pal = palette();
    pal.setColor(QPalette::Window, toQColor(rgb(0, 0, 0)));
    setPalette(pal);
    setAutoFillBackground(true);

    const Twips me = twips(this);
    const Twips pic = twips(img_Login_);
    setTwipsTop(img_Login_, me.height / 2 - pic.height / 2);
    setTwipsLeft(img_Login_, me.width / 2 - pic.width / 2);
    setTwipsTop(cmd_Login, twips(img_Login_).top);
    setTwipsTop(cmd_Exit, twips(cmd_Login).top);
    const QColor amber = toQColor(rgb(233, 176, 25));
    for (QPushButton* b : {cmd_Login, cmd_Exit}) {
        Set_Font(b, QString(), QStringLiteral("Eurostile"), kButtonPoints, true, amber);
        // A longer word of another language takes a smaller font rather than run out of the
        // button (its rounded border kept clear).
        QFont font = b->font();
        font.setPointSize(fittingPointSize(font, b->text(), b->width() - 2 * kButtonEdge,
                                           kButtonPoints, kButtonFloorPoints));
        b->setFont(font);
    }
    cmd_Login->raise();
    cmd_Exit->raise();

    if (app_.DebugMode) cmd_Login_Click();
}

void Form_Login::Form_Unload() {
    Timer1->stop();
}

// Over the whole screen: without a window manager the full-screen state alone does not
// resize the window, so the geometry is set as well.
void Form_Login::coverScreen() {
    QScreen* s = QGuiApplication::primaryScreen();
    const QRect g = s ? s->geometry() : QRect(0, 0, 1920, 1080);
    setTwips(this,
             {pxToTwipsX(g.x()), pxToTwipsY(g.y()), pxToTwipsX(g.width()), pxToTwipsY(g.height())});
    setGeometry(g);
}

void Form_Login::cmd_Login_Click() {
    const QString previous = app_.AppStatus;
    app_.AppStatus = QStringLiteral("LOGIN");
    bool success = false;
    for (;;) {
        coverScreen();
        showFullScreen();
        raise();
        auto keyboard = std::make_unique<Form_KeyInput>(this);
        keyboard->setPasswordChar(QLatin1Char('*'));
        keyboard->lbl_Desc->setText(tr("Enter Password"));
        showModal(*keyboard);
        const bool cancelled = keyboard->CancelPressed;
        if (!conv::trim(keyboard->UserInput).isEmpty()) {
            // The check's own alerts (the outage's among them) are held back, so that a check
            // the LIMS could not run is told once, in one alert with them; each as shown and
            // as logged.
            QStringList held, heldLogged;
            const auto showAlert = app_.ui.showAlert;
            const auto showTranslatedAlert = app_.ui.showTranslatedAlert;
            app_.ui.showAlert = [&held, &heldLogged](const QString& text) {
                held.append(text);
                heldLogged.append(text);
            };
            app_.ui.showTranslatedAlert = [&held, &heldLogged](const QString& shown,
                                                               const QString& logged) {
                held.append(shown);
                heldLogged.append(logged);
            };
            const Employee::LoginOutcome outcome =
                app_.currentEmployee().Check_Login(Value(keyboard->UserInput));
            app_.ui.showAlert = showAlert;
            app_.ui.showTranslatedAlert = showTranslatedAlert;
            success = outcome == Employee::LoginOutcome::Accepted;
            intInput = success ? 1 : 0;
            // The typed password is not kept past its check.
            keyboard->txt_Input->setText(QString());
            forgetText(keyboard->UserInput);
            if (outcome == Employee::LoginOutcome::Unchecked) {
                stationlog::loginUnchecked();
                held.prepend(tr(kLoginUnchecked));
                heldLogged.prepend(QString::fromLatin1(kLoginUnchecked));
                Show_Alert(app_, held.join(QStringLiteral("\r\n\r\n")),
                           heldLogged.join(QStringLiteral("\r\n\r\n")));
            } else {
                for (qsizetype i = 0; i < held.size(); ++i)
                    Show_Alert(app_, held.at(i), heldLogged.at(i));
                if (success) {
                    stationlog::loggedIn(app_.currentEmployee().Emp_Num,
                                         previous == QLatin1String("HIBERNATE"));
                    links.header().showUser();
                } else {
                    stationlog::loginRefused();
                    Show_Alert(app_, tr(kInvalidLogin), QString::fromLatin1(kInvalidLogin));
                }
            }
        }
        keyboard.reset();
        if (success) break;
        if (cancelled) {
            stationlog::loginCancelled();
            app_.AppStatus = previous;
            return;
        }
    }
    hide();
    links.rackWindow().Hold_Rack_For_Technician();
    showWorkingWindows();
    app_.AppStatus = QStringLiteral("ACTIVE");
    app_.LastActivity = QDateTime::currentDateTime();
}

// After a login: the rack window (hidden by a lock), then the header and the test panel over it.
void Form_Login::showWorkingWindows() {
    Form_Rack& rack = links.rackWindow();
    rack.show();
    Form_Header& header = links.header();
    header.show();
    header.raise();
    Form_Test& test = links.testPanel();
    test.Refresh_Results_Button();  // the panel may have stood behind the login all along
    test.show();
    test.raise();
}

void Form_Login::cmd_Exit_Click() {
    Timer1->stop();
    hide();
    // The exit may be pressed in the login window or in the rack window: the windows are
    // unloaded (header, test panel, rack window, then this one) and the program ended once
    // the pressed button's handler has returned, never under it.
    QPointer<Form_Login> self(this);
    Windows* windows = &windows_;
    AppState* app = &app_;
    QTimer::singleShot(0, QCoreApplication::instance(), [self, windows, app]() {
        if (!self) return;
        Close_Windows(*app);
        if (!self) return;
        std::function<void()> end = self->endProgram;
        windows->unload<Form_Login>();
        if (end) end();
    });
}

void Form_Login::App_Exit() {
    cmd_Exit_Click();
}

void Form_Login::showSplash() {
    app_.LastActivity = QDateTime::currentDateTime().addSecs(-600);
    Hibernate();
}

void Form_Login::Hibernate() {
    stationlog::locked();
    app_.LastActivity = QDateTime::currentDateTime().addSecs(-600);
    coverScreen();
    showFullScreen();
    raise();
    app_.AppStatus = QStringLiteral("HIBERNATE");
    Form_Test& test = links.testPanel();
    if (test.isVisible()) test.hide();
    links.rackWindow().hide();
    Form_Header& header = links.header();
    if (header.isVisible()) header.hide();
}

void Form_Login::Timer1_Timer() {
    if (app_.AppStatus == QLatin1String("ACTIVE") &&
        app_.LastActivity.secsTo(QDateTime::currentDateTime()) >= idleLockSeconds)
        Hibernate();
}

}  // namespace pcb::ui
