/*
 * Shows a modal message that is always shown whole. At the first show, Form_Load applies the
 * design font and the text, then Fit_Message asks fitMessage for a point size and a growth.
 * fitMessage measures with MessageLabel::textSize, which uses the same forLayout and layOut steps
 * the label paints with, so the measured lines match the painted ones. growBy stretches the label,
 * moves the OK area and rebuilds the frame with grownFrame. AppStatus is "IDLE" from load and
 * becomes "ACTIVE" at the first done. setMessage goes back to the design before fitting again.
 */
#include "dialogs/ui/form_alert.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QTextLayout>
#include <algorithm>

#include "common/app_state.h"
#include "common/ui/fonts.h"
#include "common/ui/modal.h"
#include "common/ui/twip_geometry.h"

namespace pcb::ui {

namespace {

// The frame picture at its design size, and the dialog's least distance to the screen's edges
// when a long message grows it.
constexpr int kFrameWidth = 530, kFrameHeight = 208;
// fitMessage subtracts this margin on both sides. On a 1920-pixel-wide screen with a 531-pixel
// dialog, the width can grow by 1920 - 80 - 531 = 1309 pixels at most.
constexpr int kScreenMargin = 40;

// The text as laid out: its line breaks as line separators; blank lines at its end (the
// provider messages end with some) dropped.
QString forLayout(const QString& text) {
    // Trailing whitespace is chopped first, so trailing blank lines add no height to the measured
    // or painted text.
    QString s = text;
    while (!s.isEmpty() && s.back().isSpace()) s.chop(1);
    // "\r\n" must be replaced before the lone '\n' and '\r'. Otherwise one Windows line break
    // would become two separators and show as an extra blank line.
    s.replace(QStringLiteral("\r\n"), QChar(QChar::LineSeparator));
    s.replace(QLatin1Char('\n'), QChar(QChar::LineSeparator));
    s.replace(QLatin1Char('\r'), QChar(QChar::LineSeparator));
    return s;
}

// Lays the text out in lines of at most width pixels, each centred, and returns the rectangle
// the lines take (blank lines included).
QRectF layOut(QTextLayout& layout, int width) {
    // The text option sets the centring, so the label's own alignment is not used when painting.
    // Breaking anywhere lets a long path wrap instead of overflowing the width.
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QRectF bounds;
    qreal y = 0;
    layout.beginLayout();
    // Lines are stacked from y = 0, each at the full width. The united natural rectangles give the
    // widest line's real width, which can be less than width, and the bottom of the last line.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
        bounds |= line.naturalTextRect();
    }
    layout.endLayout();
    return bounds;
}

}  // namespace

// The design picture is cut at xs and ys into 5 x 3 cells, and each cell is drawn scaled into its
// grown place. Only column 1, column 3 and row 1 change size; a null picture gives a transparent
// pixmap of the grown size.
QPixmap grownFrame(const QString& path, QSize design, const std::array<int, 6>& xs,
                   const std::array<int, 4>& ys, int dw, int dh) {
    const QPixmap picture = renderSvg(path, design);
    QPixmap out(design.width() + dw, design.height() + dh);
    out.fill(Qt::transparent);
    if (picture.isNull()) return out;
    // An odd growth gives the extra pixel to the right. For dw = 25, column 1 widens by 12 and
    // column 3 by 13.
    const int dwLeft = dw / 2, dwRight = dw - dw / 2;
    const int grow[5] = {0, dwLeft, 0, dwRight, 0};
    const int growRow[3] = {0, dh, 0};
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    int y = 0;
    for (std::size_t r = 0; r < 3; ++r) {
        const int height = ys[r + 1] - ys[r] + growRow[r];
        int x = 0;
        for (std::size_t c = 0; c < 5; ++c) {
            const QRect from(xs[c], ys[r], xs[c + 1] - xs[c], ys[r + 1] - ys[r]);
            const int width = from.width() + grow[c];
            p.drawPixmap(QRect(x, y, width, height), picture, from);
            x += width;
        }
        y += height;
    }
    return out;
}

// The font is tried at its own size, then one point smaller each time down to floorPoints (14, 13,
// 12, 11 for the alert). The growth is tried only at the floor size.
MessageFit fitMessage(const std::function<bool(const QFont&, const QSize&)>& fits, QFont font,
                      QSize room, QSize dialog, int floorPoints) {
    MessageFit fit{font.pointSize(), 0, 0};
    if (fits(font, room)) return fit;
    for (int points = fit.points - 1; points >= floorPoints; --points) {
        font.setPointSize(points);
        fit.points = points;
        if (fits(font, room)) return fit;
    }
    // Still too long at the floor: the room and the dialog grow, a fifth of the room at a
    // time, as far as the screen allows.
    QRect screen(0, 0, 1920, 1080);
    // The available geometry leaves out areas such as a taskbar. Without a primary screen, 1920 x
    // 1080 is assumed.
    if (const QScreen* sc = QGuiApplication::primaryScreen()) screen = sc->availableGeometry();
    const int maxDw = std::max(0, screen.width() - 2 * kScreenMargin - dialog.width());
    const int maxDh = std::max(0, screen.height() - 2 * kScreenMargin - dialog.height());
    // At step n each side grows by n/5 of the room, capped at its maximum. The loop stops when the
    // text fits or when both sides are at their caps, even if the text still does not fit.
    for (int step = 1;; ++step) {
        fit.dw = std::min(maxDw, room.width() * step / 5);
        fit.dh = std::min(maxDh, room.height() * step / 5);
        if (fits(font, room + QSize(fit.dw, fit.dh)) || (fit.dw == maxDw && fit.dh == maxDh))
            return fit;
    }
}

namespace {
// The alert's frame: its columns and rows, the stretched ones (second and fourth column,
// second row) taking the growth; the corners, the mark and the OK button keep their look.
constexpr std::array<int, 6> kFrameColumns{0, 60, 180, 350, 470, kFrameWidth};
// Row 1 (50 to 100) takes the height growth. Columns 1 (60 to 180) and 3 (350 to 470) share the
// width growth.
constexpr std::array<int, 4> kFrameRows{0, 50, 100, kFrameHeight};
}  // namespace

// Reports the bottom of the laid-out lines as the height. The lines start at y = 0, so this bottom
// is the total height, blank lines included.
QSizeF MessageLabel::textSize(const QString& text, const QFont& font, int width) {
    QTextLayout layout(forLayout(text), font);
    const QRectF r = layOut(layout, width);
    return {r.width(), r.bottom()};
}

QRectF MessageLabel::textRect() const {
    // The label is passed as the paint device, so the layout uses the widget's font metrics. The
    // result is moved to the contents rectangle's origin.
    QTextLayout layout(forLayout(text()), font(), const_cast<MessageLabel*>(this));
    const QRect r = contentsRect();
    return layOut(layout, r.width()).translated(r.topLeft());
}

// The text is laid out again at every paint at the current contents width, so a grown label wraps
// at its new width.
void MessageLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QTextLayout layout(forLayout(text()), font(), this);
    const QRect r = contentsRect();
    layOut(layout, r.width());
    p.setPen(palette().color(QPalette::WindowText));
    layout.draw(&p, r.topLeft());
}

// Centres on the screen's full geometry, not the available geometry that fitMessage uses.
void centreOnScreen(QWidget* w) {
    QScreen* s = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!s) return;
    const QRect g = s->geometry();
    w->move(g.x() + (g.width() - w->width()) / 2, g.y() + (g.height() - w->height()) / 2);
}

Form_Alert::Form_Alert(AppState& app, QWidget* owner) : QDialog(owner), app_(app) {
    setObjectName(QStringLiteral("Form_Alert"));
    setWindowTitle(tr("Message"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);
    setFocusPolicy(Qt::StrongFocus);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);

    img_Frame = new Picture(this, QStringLiteral("img_Frame"));
    lbl_Message = new MessageLabel(this, QStringLiteral("lbl_Message"));
    lbl_Message->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lbl_Message->setWordWrap(true);

    lbl_ok = new Label(this, QStringLiteral("lbl_ok"));
    lbl_ok->setCursor(Qt::PointingHandCursor);
    setTouchName(lbl_ok, tr("OK"));
    connect(lbl_ok, &Label::clicked, this, [this]() { lbl_ok_Click(); });
    // The children are placed at the design size here. Fitting waits for the first show, when
    // Message is known.
    atDesignSize();
}

void Form_Alert::atDesignSize() {
    setFixedSize(twipsToPxX(7965), twipsToPxY(3135));
    img_Frame->setGeometry(0, 0, kFrameWidth, kFrameHeight);
    img_Frame->loadPicture(QStringLiteral(":/art/dialog_alert.svg"));
    setTwips(lbl_Message, {690, 360, 6555, 1365});
    setTwips(lbl_ok, kOkTwips);
}

void Form_Alert::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Form_Load runs only at the first show. Later shows only centre the dialog and take the focus
    // again.
    if (!loaded_) Form_Load();
    centreOnScreen(this);
    setFocus();
}

void Form_Alert::Form_Load() {
    loaded_ = true;
    app_.AppStatus = QStringLiteral("IDLE");
    Set_Font(lbl_Message, QString(), QStringLiteral("Arial"), kDesignPoints, true,
             toQColor(app_.ColourWhite ? app_.ColourWhite : 0xFFFFFF));
    lbl_Message->setText(Message);
    Fit_Message();
}

void Form_Alert::setMessage(const QString& text) {
    Message = text;
    // Before the first show the text is only stored, and Form_Load fits it then.
    if (!loaded_) return;
    // Back to the design's size and font, then fitted as at the show.
    atDesignSize();
    QFont font = lbl_Message->font();
    font.setPointSize(kDesignPoints);
    lbl_Message->setFont(font);
    lbl_Message->setText(Message);
    Fit_Message();
    centreOnScreen(this);
    update();
}

void Form_Alert::Fit_Message() {
    const QString& text = Message;
    // The text's fit is judged against the label's whole size, the same room that growBy enlarges.
    const auto fits = [&text](const QFont& font, const QSize& room) {
        const QSizeF s = MessageLabel::textSize(text, font, room.width());
        return s.width() <= room.width() && s.height() <= room.height();
    };
    const MessageFit fit =
        fitMessage(fits, lbl_Message->font(), lbl_Message->size(), size(), kFloorPoints);
    if (fit.points != lbl_Message->font().pointSize()) {
        QFont font = lbl_Message->font();
        font.setPointSize(fit.points);
        lbl_Message->setFont(font);
    }
    // growBy runs only when fitMessage found the text too long even at the floor font.
    if (fit.dw > 0 || fit.dh > 0) growBy(fit.dw, fit.dh);
}

void Form_Alert::growBy(int dw, int dh) {
    // The label grows by the full growth. The OK area moves right by half the width growth, so it
    // stays under the middle, and down by the full height growth, so it stays below the text.
    setFixedSize(width() + dw, height() + dh);
    Twips message = twips(lbl_Message);
    message.width += pxToTwipsX(dw);
    message.height += pxToTwipsY(dh);
    setTwips(lbl_Message, message);
    Twips ok = twips(lbl_ok);
    ok.left += pxToTwipsX(dw / 2);
    ok.top += pxToTwipsY(dh);
    setTwips(lbl_ok, ok);
    img_Frame->setGeometry(0, 0, kFrameWidth + dw, kFrameHeight + dh);
    img_Frame->setPicture(grownFrame(QStringLiteral(":/art/dialog_alert.svg"),
                                     QSize(kFrameWidth, kFrameHeight), kFrameColumns, kFrameRows,
                                     dw, dh));
}

void Form_Alert::Form_Unload() {
    // This guard keeps the status change to one run, even if done is called more than once.
    if (unloaded_) return;
    unloaded_ = true;
    app_.AppStatus = QStringLiteral("ACTIVE");
}

void Form_Alert::lbl_ok_Click() {
    done(QDialog::Accepted);
}

void Form_Alert::done(int result) {
    // The status is set back before QDialog::done ends the modal loop, so the caller already sees
    // "ACTIVE".
    Form_Unload();
    QDialog::done(result);
}

void Form_Alert::keyPressEvent(QKeyEvent* e) {
    // Enter closes on release (below); Escape closes as the OK would.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // Accepting the press keeps QDialog's default handling from acting on it. Escape goes on
        // to QDialog, whose reject reaches done and so the unload step.
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void Form_Alert::keyReleaseEvent(QKeyEvent* e) {
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    // Only Shift, Ctrl and Alt count as modifiers, so Meta+Enter still closes. Auto-repeated
    // releases are ignored, so holding the key closes the dialog only once.
    const auto mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (enter && mods == Qt::NoModifier && !e->isAutoRepeat()) {
        done(QDialog::Accepted);
        return;
    }
    QDialog::keyReleaseEvent(e);
}

void showAlertDialog(AppState& app, const QString& text) {
    // The dialog lives on the stack, so Message must be set before the modal show, which runs
    // Form_Load.
    Form_Alert alert(app);
    alert.Message = text;
    showModal(alert);
}

}  // namespace pcb::ui
