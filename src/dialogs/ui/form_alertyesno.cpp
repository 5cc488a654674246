/*
 * Asks a yes/no question in a framed modal dialog. At the first show, Form_Load saves AppStatus,
 * sets "IDLE", applies Align and iFontSize, then fits the text. Fit_Message uses fitMessage and
 * Form_Alert::kFloorPoints, measuring with QFontMetrics wrapping. If the text is still too long,
 * it grows the label, moves the buttons and the close box, and stretches the frame with
 * grownFrame. Every answer, by a touch area or by the Y, N or O key, goes through answer, which
 * sets intInput and closes. done runs Form_Unload once, putting back the saved status and setting
 * LastActivity.
 */
#include "dialogs/ui/form_alertyesno.h"

#include <QFontMetrics>
#include <QKeyEvent>

#include "common/app_state.h"
#include "common/ui/fonts.h"
#include "common/ui/twip_geometry.h"
#include "dialogs/ui/form_alert.h"

namespace pcb::ui {

namespace {
constexpr int kFrameWidth = 530, kFrameHeight = 208;
// The frame's columns and rows: the second and fourth column (beside the buttons) and the
// second row (the middle of the message's well) take a growth; the corners, the mark, the
// buttons and the close box keep their look.
constexpr std::array<int, 6> kFrameColumns{0, 60, 110, 430, 440, kFrameWidth};
constexpr std::array<int, 4> kFrameRows{0, 50, 110, kFrameHeight};
}  // namespace

Form_AlertYesNo::Form_AlertYesNo(AppState& app, QWidget* owner) : QDialog(owner), app_(app) {
    setObjectName(QStringLiteral("Form_AlertYesNo"));
    setWindowTitle(tr("Question"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(twipsToPxX(7950), twipsToPxY(3120));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);

    img_Frame = new Picture(this, QStringLiteral("img_Frame"));
    img_Frame->setGeometry(0, 0, kFrameWidth, kFrameHeight);
    img_Frame->loadPicture(QStringLiteral(":/art/dialog_yesno.svg"));

    lbl_Message = new Label(this, QStringLiteral("lbl_Message"));
    setTwips(lbl_Message, {930, 210, 6105, 1725});
    lbl_Message->setWordWrap(true);

    lbl_Yes = new Label(this, QStringLiteral("lbl_Yes"));
    setTwips(lbl_Yes, {1800, 2085, 2205, 870});
    setTouchName(lbl_Yes, tr("Yes"));
    lbl_No = new Label(this, QStringLiteral("lbl_No"));
    setTwips(lbl_No, {4155, 2085, 2205, 870});
    setTouchName(lbl_No, tr("No"));
    lbl_Exit = new Label(this, QStringLiteral("lbl_Exit"));
    setTwips(lbl_Exit, {7080, 120, 735, 615});
    setTouchName(lbl_Exit, tr("Close"));
    for (Label* l : {lbl_Yes, lbl_No, lbl_Exit}) l->setCursor(Qt::PointingHandCursor);
    connect(lbl_Yes, &Label::clicked, this, [this]() { lbl_Yes_Click(); });
    connect(lbl_No, &Label::clicked, this, [this]() { lbl_No_Click(); });
    connect(lbl_Exit, &Label::clicked, this, [this]() { lbl_Exit_Click(); });
}

void Form_AlertYesNo::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!loaded_) Form_Load();
    centreOnScreen(this);
    setFocus();
}

void Form_AlertYesNo::Form_Load() {
    loaded_ = true;
    // The status found at load is saved before it is overwritten, so unload restores whatever the
    // caller had, not a fixed value.
    initStatus = app_.AppStatus;
    app_.AppStatus = QStringLiteral("IDLE");
    if (iFontSize == 0) iFontSize = 14;
    Qt::Alignment h = Qt::AlignLeft;
    // Any Align other than 1 or 2, including out-of-range values, leaves the text left-aligned.
    if (Align == 1) h = Qt::AlignRight;
    if (Align == 2) h = Qt::AlignHCenter;
    lbl_Message->setAlignment(h | Qt::AlignTop);
    Set_Font(lbl_Message, QString(), QStringLiteral("Arial"), iFontSize, true,
             toQColor(app_.ColourWhite ? app_.ColourWhite : 0xFFFFFF));
    lbl_Message->setText(Message);
    Fit_Message();
}

// A question longer than the message's room (a longer language, a long LIMS text) is shown
// whole, as the alert shows its message: in a smaller font, then in a larger dialog.
void Form_AlertYesNo::Fit_Message() {
    const QString& text = Message;
    // The label's alignment plus word wrap is measured, so the measured lines break as the label
    // breaks them.
    const int flags = static_cast<int>(lbl_Message->alignment()) | Qt::TextWordWrap;
    const auto fits = [&text, flags](const QFont& font, const QSize& room) {
        const QRect r =
            QFontMetrics(font).boundingRect(QRect(0, 0, room.width(), 1 << 20), flags, text);
        return r.width() <= room.width() && r.height() <= room.height();
    };
    const MessageFit fit = fitMessage(fits, lbl_Message->font(), lbl_Message->contentsRect().size(),
                                      size(), Form_Alert::kFloorPoints);
    if (fit.points != lbl_Message->font().pointSize()) {
        QFont font = lbl_Message->font();
        font.setPointSize(fit.points);
        lbl_Message->setFont(font);
    }
    // A text that fits, perhaps in a smaller font, keeps the design geometry. Growth happens only
    // once, because Form_Load runs only once.
    if (fit.dw <= 0 && fit.dh <= 0) return;
    const int dw = fit.dw, dh = fit.dh;
    setFixedSize(width() + dw, height() + dh);
    Twips message = twips(lbl_Message);
    message.width += pxToTwipsX(dw);
    message.height += pxToTwipsY(dh);
    setTwips(lbl_Message, message);
    // Yes and No both move right by half the width growth and down by the full height growth. They
    // keep their spacing and stay under the middle.
    for (Label* button : {lbl_Yes, lbl_No}) {
        Twips t = twips(button);
        t.left += pxToTwipsX(dw / 2);
        t.top += pxToTwipsY(dh);
        setTwips(button, t);
    }
    // The close box moves by the full width growth, so it stays in the top-right corner; its top
    // is unchanged.
    setTwipsLeft(lbl_Exit, twips(lbl_Exit).left + pxToTwipsX(dw));
    img_Frame->setGeometry(0, 0, kFrameWidth + dw, kFrameHeight + dh);
    img_Frame->setPicture(grownFrame(QStringLiteral(":/art/dialog_yesno.svg"),
                                     QSize(kFrameWidth, kFrameHeight), kFrameColumns, kFrameRows,
                                     dw, dh));
}

void Form_AlertYesNo::Form_Unload() {
    if (unloaded_) return;
    unloaded_ = true;
    app_.AppStatus = initStatus;
    // Closing the question counts as activity, with the current time stored.
    app_.LastActivity = QDateTime::currentDateTime();
}

void Form_AlertYesNo::answer(std::int16_t code) {
    intInput = code;
    // Only Yes gives Accepted, so a caller must read intInput to tell No (7) from the close box
    // (2). Escape reaches done without answer, which leaves intInput at 0.
    done(code == kYes ? QDialog::Accepted : QDialog::Rejected);
}
void Form_AlertYesNo::lbl_Yes_Click() {
    answer(kYes);
}
void Form_AlertYesNo::lbl_No_Click() {
    answer(kNo);
}
void Form_AlertYesNo::lbl_Exit_Click() {
    answer(kExit);
}

void Form_AlertYesNo::done(int result) {
    Form_Unload();
    QDialog::done(result);
}

void Form_AlertYesNo::keyPressEvent(QKeyEvent* e) {
    // Meta is in the mask, so Meta+Y is not taken as an answer. Alt alone is allowed, so Alt+Y,
    // Alt+N and Alt+O answer as the bare keys do; O is the close box.
    const auto mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier |
                                        Qt::MetaModifier);
    if (mods == Qt::NoModifier || mods == Qt::AltModifier) {
        switch (e->key()) {
            case Qt::Key_Y:
                answer(kYes);
                return;
            case Qt::Key_N:
                answer(kNo);
                return;
            case Qt::Key_O:
                answer(kExit);
                return;
            default:
                break;
        }
    }
    QDialog::keyPressEvent(e);
}

}  // namespace pcb::ui
