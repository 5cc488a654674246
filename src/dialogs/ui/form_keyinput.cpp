#include "dialogs/ui/form_keyinput.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QSvgRenderer>

#include "common/app_state.h"
#include "common/ui/artwork_text.h"
#include "common/ui/fonts.h"
#include "common/ui/twip_geometry.h"

namespace pcb::ui {

namespace {
// The keypad picture, drawn from the key map so that it always matches the touch areas, with
// the command keys' words in the station's language.
QPixmap keypadPicture() {
    QSvgRenderer renderer(ui::artwork::translated(keys::keypadSvg().toUtf8(), u"keypad"));
    QPixmap pm(keys::kPadWidthPx, keys::kPadHeightPx);
    pm.fill(Qt::black);
    QPainter p(&pm);
    renderer.render(&p);
    return pm;
}
const QColor kGreen = toQColor(0xFF00);
// The prompt band's two labels (twips): the prompt's width, the caps state's.
constexpr int kDescWidth = 8190, kCapsWidth = 4065;
constexpr int kDescPoints = 26, kDescFloorPoints = 16;
}  // namespace

Form_KeyInput::Form_KeyInput(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("Form_KeyInput"));
    setWindowTitle(tr("Keyboard"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);

    img_KeyPad = new Picture(this, QStringLiteral("img_KeyPad"));
    setTwips(img_KeyPad, {0, 0, keys::kPadWidthTwips, keys::kPadHeightTwips});
    img_KeyPad->setPicture(keypadPicture());

    // The prompt and the caps state share the prompt band: the prompt from its left, the
    // state (right-aligned) up to its right, each with room for a longer text of another
    // language; the state as high as its font's line (an accent above a capital shows), its
    // middle where the design has it.
    lbl_Desc = new Label(this, QStringLiteral("lbl_Desc"));
    setTwips(lbl_Desc, {210, 420, kDescWidth, 735});
    lbl_Desc->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    lbl_CAPS = new Label(this, QStringLiteral("lbl_CAPS"));
    setTwips(lbl_CAPS, {12615 - kCapsWidth, 450, kCapsWidth, 435});
    lbl_CAPS->setText(tr("CAPS off"));
    lbl_CAPS->tag = QStringLiteral("OFF");
    lbl_CAPS->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    txt_Input = new QLineEdit(this);
    txt_Input->setObjectName(QStringLiteral("txt_Input"));
    setTwips(txt_Input, {960, 1680, 11655, 615});
    txt_Input->setFrame(false);
    txt_Input->setAccessibleName(tr("Input"));
    txt_Input->installEventFilter(this);

    for (const keys::Key& k : keys::keyMap()) {
        auto* key = new Label(this, arrayName(QStringLiteral("lbl_Key"), k.index));
        setTwips(key, {k.left, k.top, k.width, k.height});
        key->tag = keys::keyTag(k);
        key->setCursor(Qt::PointingHandCursor);
        setTouchName(key, keys::keyAccessibleName(k));
        const int index = k.index;
        connect(key, &Label::clicked, this, [this, index]() { lbl_Key_Click(index); });
        lbl_Key[static_cast<std::size_t>(k.index)] = key;
    }

    // Loading: out-values cleared, touch areas and prompt transparent, styles set.
    CancelPressed = false;
    isEntered = false;
    setFixedSize(img_KeyPad->size());
    txt_Input->setFont(designFont(QStringLiteral("Arial"), 30, true));
    QPalette pal = txt_Input->palette();
    pal.setColor(QPalette::Base, QColor(74, 74, 74));
    pal.setColor(QPalette::Text, kGreen);
    txt_Input->setPalette(pal);
    Set_Font(lbl_Desc, lbl_Desc->text(), QStringLiteral("Arial Narrow"), kDescPoints, true,
             Qt::white);
    Set_Font(lbl_CAPS, QString(), QStringLiteral("Arial"), 18, true, kGreen);
}

void Form_KeyInput::setPasswordChar(QChar mask) {
    passwordChar_ = mask;
    if (mask.isNull()) {
        txt_Input->setEchoMode(QLineEdit::Normal);
        txt_Input->setStyleSheet(QString());
        return;
    }
    txt_Input->setEchoMode(QLineEdit::Password);
    // The password character is a style property; a style sheet sets it for this box alone.
    txt_Input->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: %1; "
                                            "background: rgb(74,74,74); color: rgb(0,255,0); }")
                                 .arg(mask.unicode()));
}

void Form_KeyInput::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // The caller's prompt at the design's size, or smaller when it is longer than its room.
    QFont prompt = lbl_Desc->font();
    prompt.setPointSize(fittingPointSize(prompt, lbl_Desc->text(), lbl_Desc->contentsRect().width(),
                                         kDescPoints, kDescFloorPoints));
    lbl_Desc->setFont(prompt);
    // Centred on the screen, keyboard focus in the input box.
    if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
        const QRect g = s->geometry();
        move(g.x() + (g.width() - width()) / 2, g.y() + (g.height() - height()) / 2);
    }
    txt_Input->setFocus();
}

void Form_KeyInput::lbl_Key_Click(int index) {
    if (index < 0 || index >= keys::kKeyCount) return;
    const QString tag = lbl_Key[static_cast<std::size_t>(index)]->tag;
    if (keys::isCommand(tag)) {
        Run_Key_Command(tag);
        return;
    }
    txt_Input->setFocus();
    const QString ch = conv::trim(tag);
    txt_Input->insert(lbl_CAPS->tag == QLatin1String("ON") ? ch.toUpper() : ch.toLower());
}

void Form_KeyInput::Run_Key_Command(const QString& command) {
    const QString c = command.trimmed();
    if (c == QLatin1String("CMD_CANCEL")) {
        CancelPressed = true;
        Close_Input(false);
    } else if (c == QLatin1String("CMD_DELETE")) {
        txt_Input->setFocus();
        txt_Input->del();
    } else if (c == QLatin1String("CMD_SPACE")) {
        txt_Input->setFocus();
        txt_Input->insert(QStringLiteral(" "));
    } else if (c == QLatin1String("CMD_ENTER")) {
        Close_Input(true);
    } else if (c == QLatin1String("CMD_CAPS")) {
        if (lbl_CAPS->tag != QLatin1String("OFF")) {
            lbl_CAPS->setText(tr("CAPS Off"));
            lbl_CAPS->tag = QStringLiteral("OFF");
        } else {
            lbl_CAPS->setText(tr("CAPS On"));
            lbl_CAPS->tag = QStringLiteral("ON");
        }
    }
    // Anything else (the ALT key) does nothing.
}

void Form_KeyInput::Close_Input(bool entered) {
    isEntered = entered;
    UserInput = entered ? txt_Input->text() : QString();
    // Hidden, not destroyed: the caller reads the out-values, then destroys the window.
    QDialog::done(entered ? QDialog::Accepted : QDialog::Rejected);
}

void Form_KeyInput::reject() {
    CancelPressed = true;
    Close_Input(false);
}

bool Form_KeyInput::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txt_Input && event->type() == QEvent::KeyRelease) {
        auto* k = static_cast<QKeyEvent*>(event);
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && !k->isAutoRepeat() &&
            isVisible()) {
            Run_Key_Command(QStringLiteral("CMD_ENTER"));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace pcb::ui
