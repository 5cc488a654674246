#include "dialogs/ui/form_alert.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

#include "common/app_state.h"
#include "common/ui/fonts.h"
#include "common/ui/modal.h"
#include "common/ui/twip_geometry.h"

namespace pcb::ui {

void centreOnScreen(QWidget* w) {
    QScreen* s = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!s) return;
    const QRect g = s->geometry();
    w->move(g.x() + (g.width() - w->width()) / 2, g.y() + (g.height() - w->height()) / 2);
}

Form_Alert::Form_Alert(AppState& app, QWidget* owner) : QDialog(owner), app_(app) {
    setObjectName(QStringLiteral("Form_Alert"));
    setWindowTitle(QStringLiteral("Message"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(twipsToPxX(7965), twipsToPxY(3135));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);

    img_Frame = new Picture(this, QStringLiteral("img_Frame"));
    img_Frame->setGeometry(0, 0, 530, 208);
    img_Frame->loadPicture(QStringLiteral(":/art/dialog_alert.svg"));

    lbl_Message = new Label(this, QStringLiteral("lbl_Message"));
    setTwips(lbl_Message, {690, 360, 6555, 1365});
    lbl_Message->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lbl_Message->setWordWrap(true);

    lbl_ok = new Label(this, QStringLiteral("lbl_ok"));
    setTwips(lbl_ok, {2850, 1950, 2295, 975});
    lbl_ok->setCursor(Qt::PointingHandCursor);
    setTouchName(lbl_ok, QStringLiteral("OK"));
    connect(lbl_ok, &Label::clicked, this, [this]() { lbl_ok_Click(); });
}

void Form_Alert::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!loaded_) Form_Load();
    centreOnScreen(this);
    setFocus();
}

void Form_Alert::Form_Load() {
    loaded_ = true;
    app_.AppStatus = QStringLiteral("IDLE");
    Set_Font(lbl_Message, QString(), QStringLiteral("Arial"), 14, true,
             toQColor(app_.ColourWhite ? app_.ColourWhite : 0xFFFFFF));
    lbl_Message->setText(Message);
}

void Form_Alert::Form_Unload() {
    if (unloaded_) return;
    unloaded_ = true;
    app_.AppStatus = QStringLiteral("ACTIVE");
}

void Form_Alert::lbl_ok_Click() {
    done(QDialog::Accepted);
}

void Form_Alert::done(int result) {
    Form_Unload();
    QDialog::done(result);
}

void Form_Alert::keyPressEvent(QKeyEvent* e) {
    // Enter closes on release (below); Escape closes as the OK would.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void Form_Alert::keyReleaseEvent(QKeyEvent* e) {
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    const auto mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (enter && mods == Qt::NoModifier && !e->isAutoRepeat()) {
        done(QDialog::Accepted);
        return;
    }
    QDialog::keyReleaseEvent(e);
}

void showAlertDialog(AppState& app, const QString& text) {
    Form_Alert alert(app);
    alert.Message = text;
    showModal(alert);
}

}  // namespace pcb::ui
