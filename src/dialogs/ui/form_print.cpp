/*
 * Builds and paints a frameless, modal print-choice dialog for touch use, together with the
 * rounded TouchButton it is made of. The constructor lays out every widget with fixed pixel
 * arithmetic from the constants, top to bottom: the title, a well of printer buttons that may
 * scroll, the copies row, then Print and Cancel. It sizes the dialog to end below the last row.
 * Clicks only change Printer and Copies and then call showChoice, which recolours the printer
 * buttons and enables fewer, more and Print from that state. The first show runs Form_Load once to
 * save the application status and clamp Copies, and done runs Form_Unload, which restores that
 * status only once before the dialog closes.
 */
#include "dialogs/ui/form_print.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainterPath>
#include <QScrollArea>
#include <QScroller>
#include <algorithm>

#include "common/app_state.h"
#include "common/ui/fonts.h"
#include "dialogs/ui/form_alert.h"

namespace pcb::ui {

namespace {

// The dialog, in pixels. The frame and the well behind the printers are drawn as the alert's
// picture draws them.
constexpr int kWidth = 720;
constexpr int kMargin = 30;
constexpr int kTitleTop = 18, kTitleHeight = 48;
// kWellTop is the top of the painted well. The scroll area sits kWellPadding inside it on every
// side, and paintEvent grows the scroll area's geometry back out by kWellPadding to draw the well,
// so these values must stay in step.
constexpr int kWellTop = 74, kWellPadding = 12;
constexpr int kPrinterHeight = 76, kPrinterGap = 12;
constexpr int kRowGap = 22;      // between the well, the copies and the buttons
constexpr int kCountWidth = 96;  // the number of copies between fewer and more
constexpr int kBottomMargin = 22;

const QColor kAmber(0xe9, 0xb0, 0x19);
const QColor kFrameTop(0x23, 0x36, 0x4a), kFrameBottom(0x10, 0x1a, 0x24);
const QColor kSlateTop(0x45, 0x5a, 0x70), kSlateBottom(0x26, 0x38, 0x4b);
const QColor kGreenTop(0x3f, 0xae, 0x50), kGreenBottom(0x23, 0x75, 0x2f);
const QColor kGreyTop(0x78, 0x82, 0x8c), kGreyBottom(0x4a, 0x50, 0x55);
const QColor kAmberBottom(0xc8, 0x8e, 0x0a), kDarkText(0x10, 0x1a, 0x24);

// The alert's OK size, converted from twips to pixels. Its height is also the side of the square
// fewer and more buttons and the height of the copies row.
QSize okSize() {
    return {twipsToPxX(Form_Alert::kOkTwips.width), twipsToPxY(Form_Alert::kOkTwips.height)};
}

// Makes a TouchButton in bold Arial at the given point size and registers the name it is known by
// for touch. The Qt parent owns and deletes it.
TouchButton* button(QWidget* parent, const QString& name, const QString& caption,
                    const QString& touchName, int points) {
    auto* b = new TouchButton(parent, name, caption);
    b->setFont(designFont(QStringLiteral("Arial"), points, true));
    setTouchName(b, touchName);
    return b;
}

}  // namespace

// ---------------------------------------------------------------- TouchButton

TouchButton::TouchButton(QWidget* parent, const QString& objectName, const QString& caption)
    : QPushButton(caption, parent) {
    setObjectName(objectName);
    // NoFocus keeps keyboard focus on the dialog, which showEvent focuses and whose keyPressEvent
    // swallows Enter. autoDefault off keeps Return from clicking the button.
    setFocusPolicy(Qt::NoFocus);
    setAutoDefault(false);
    setCursor(Qt::PointingHandCursor);
    setFace(kSlateTop, kSlateBottom, Qt::white);
}

void TouchButton::setFace(const QColor& top, const QColor& bottom, const QColor& text) {
    top_ = top;
    bottom_ = bottom;
    text_ = text;
    update();
}

void TouchButton::setDetail(const QString& detail) {
    detail_ = detail;
    update();
}

// Uses the same inset as the face in paintEvent, then pads 14 px left and right and 4 px top and
// bottom. A 200 px wide button loses 5 px to the face and 28 px to padding, leaving about 167 px
// for its caption.
QRect TouchButton::captionRect() const {
    const QRectF face = QRectF(rect()).adjusted(1.5, 1.5, -3.5, -4.5);
    return face.toRect().adjusted(14, 4, -14, -4);
}

// Only with shrinkToFit does it replace the point size, passing the caption's width and
// kFloorPoints as the limit to fittingPointSize and taking the size it returns. Otherwise the
// button's own font is used and paintEvent elides the text.
QFont TouchButton::captionFont() const {
    QFont f = font();
    if (shrinkToFit_)
        f.setPointSize(
            fittingPointSize(f, text(), captionRect().width(), f.pointSize(), kFloorPoints));
    return f;
}

void TouchButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // This inset must match captionRect. The larger right and bottom insets leave room for the
    // shadow drawn below it.
    const QRectF face = QRectF(rect()).adjusted(1.5, 1.5, -3.5, -4.5);
    constexpr qreal kRadius = 12;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 128));
    // The shadow, half-transparent black, is drawn first and offset 2 px right and 3 px down, so
    // the face covers all of it except its lower right edge.
    p.drawRoundedRect(face.translated(2, 3), kRadius, kRadius);
    QLinearGradient g(face.topLeft(), face.bottomLeft());
    g.setColorAt(0, top_);
    g.setColorAt(1, bottom_);
    p.setBrush(g);
    // The edge turns amber while the button is held down and is white otherwise.
    p.setPen(QPen(isDown() ? kAmber : QColor(Qt::white), 2.5));
    p.drawRoundedRect(face, kRadius, kRadius);

    // A disabled button draws its text grey, whatever text colour setFace gave it.
    p.setPen(isEnabled() ? text_ : QColor(150, 150, 150));
    const QRect inner = captionRect();
    const QFont captionFont = this->captionFont();
    const QFontMetrics captionMetrics(captionFont);
    // Elision still applies after shrinking, so a caption that does not fit even at kFloorPoints
    // ends in an ellipsis.
    const QString caption = captionMetrics.elidedText(text(), Qt::ElideRight, inner.width());
    if (detail_.isEmpty()) {
        p.setFont(captionFont);
        p.drawText(inner, Qt::AlignCenter, caption);
        return;
    }
    QFont small = font();
    small.setBold(false);
    // The detail font is two thirds of the button's own font, not of the shrunk caption font, and
    // never below 9 pt. A 16 pt printer button gives 10 pt.
    small.setPointSize(std::max(9, font().pointSize() * 2 / 3));
    const QFontMetrics smallMetrics(small);
    const int height = captionMetrics.height() + smallMetrics.height();
    // The caption and detail lines are centred as one block. If the block is taller than the inner
    // rectangle, it starts above it.
    const int top = inner.top() + (inner.height() - height) / 2;
    p.setFont(captionFont);
    p.drawText(QRect(inner.left(), top, inner.width(), captionMetrics.height()), Qt::AlignCenter,
               caption);
    p.setFont(small);
    p.drawText(
        QRect(inner.left(), top + captionMetrics.height(), inner.width(), smallMetrics.height()),
        Qt::AlignCenter, smallMetrics.elidedText(detail_, Qt::ElideRight, inner.width()));
}

// ---------------------------------------------------------------- Form_Print

QString printerDetail(const printing::Printer& p) {
    QStringList parts;
    // The queue name is added only when the button's caption is a description that differs from
    // it, because the caption falls back to the name when the description is empty.
    if (!p.description.isEmpty() && p.description != p.name) parts << p.name;
    if (!p.location.isEmpty()) parts << p.location;
    //: Said of the printer the print service takes when none is named.
    if (p.isDefault) parts << Form_Print::tr("default");
    // A printer that takes no jobs reports only that. The paused note appears only for a printer
    // that is accepting jobs.
    if (!p.accepting)
        parts << Form_Print::tr("takes no jobs now");
    else if (p.paused)
        parts << Form_Print::tr("paused: jobs wait");
    // The parts are joined with a middle dot. When none applies the result is empty, and the
    // button then draws its caption alone.
    return parts.join(QStringLiteral(" \u00b7 "));
}

Form_Print::Form_Print(AppState& app, std::vector<printing::Printer> printers, QWidget* owner)
    : QDialog(owner), app_(app), printers_(std::move(printers)) {
    setObjectName(QStringLiteral("Form_Print"));
    setWindowTitle(tr("Print"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setFocusPolicy(Qt::StrongFocus);
    // The first printer given is chosen at the start. With no printers, Printer stays empty and
    // showChoice keeps Print disabled.
    if (!printers_.empty()) Printer = printers_.front().name;

    // A zero application colour counts as unset and falls back to 0xFFFFFF.
    const QColor white = toQColor(app_.ColourWhite ? app_.ColourWhite : 0xFFFFFF);
    lbl_Title = new Label(this, QStringLiteral("lbl_Title"));
    lbl_Title->setAlignment(Qt::AlignCenter);
    // The title is inset 30 px more than the margin on each side, which clears the mark that
    // paintEvent draws around x 17 to 43.
    lbl_Title->setGeometry(kMargin + 30, kTitleTop, kWidth - 2 * (kMargin + 30), kTitleHeight);
    Set_Font(lbl_Title, QString(), QStringLiteral("Arial"), 16, true, white);

    // The printers, one under the other in the well; more than kVisiblePrinters scroll (drag).
    const int count = static_cast<int>(printers_.size());
    // At least one row of height is kept even with no printers, and at most kVisiblePrinters rows
    // are shown. Three printers give 3*76+2*12 = 252 px, and nine give six rows, 6*76+5*12 = 516
    // px.
    const int rows = std::clamp(count, 1, kVisiblePrinters);
    const int wellWidth = kWidth - 2 * kMargin;
    const int listHeight = rows * kPrinterHeight + (rows - 1) * kPrinterGap;
    scr_Printers = new QScrollArea(this);
    scr_Printers->setObjectName(QStringLiteral("scr_Printers"));
    scr_Printers->setFrameShape(QFrame::NoFrame);
    scr_Printers->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scr_Printers->setGeometry(kMargin + kWellPadding, kWellTop + kWellPadding,
                              wellWidth - 2 * kWellPadding, listHeight);
    scr_Printers->viewport()->setAutoFillBackground(false);
    auto* list = new QWidget;
    const int buttonWidth =
        wellWidth - 2 * kWellPadding - (count > kVisiblePrinters ? 24 : 0);  // the scroll bar
    // The list is tall enough for every printer. The max keeps an empty list at height 0 instead
    // of -12.
    list->resize(buttonWidth, count * kPrinterHeight + std::max(0, count - 1) * kPrinterGap);
    for (int i = 0; i < count; ++i) {
        const printing::Printer& p = printers_[static_cast<std::size_t>(i)];
        const QString caption = p.description.isEmpty() ? p.name : p.description;
        TouchButton* b = button(list, arrayName(QStringLiteral("cmd_Printer"), i), caption,
                                tr("Printer %1").arg(caption), 16);
        b->setDetail(printerDetail(p));
        b->setGeometry(0, i * (kPrinterHeight + kPrinterGap), buttonWidth, kPrinterHeight);
        // The index is captured by value, so each button reports its own position in printers_.
        connect(b, &QPushButton::clicked, this, [this, i]() { cmd_Printer_Click(i); });
        cmd_Printer.push_back(b);
    }
    scr_Printers->setWidget(list);
    list->setAutoFillBackground(false);  // setWidget turned it on: the well shows through
    // With more printers than fit, the bar stays visible and a left-button drag on the viewport
    // scrolls the list like a finger swipe.
    if (count > kVisiblePrinters) {
        scr_Printers->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        QScroller::grabGesture(scr_Printers->viewport(), QScroller::LeftMouseButtonGesture);
    } else {
        scr_Printers->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }

    // The number of copies: a caption on the left, fewer, the number and more on the right.
    const QSize ok = okSize();
    // With three printers, the copies row starts at 74+24+252+22 = 372.
    const int copiesTop = kWellTop + 2 * kWellPadding + listHeight + kRowGap;
    lbl_CopiesCaption = new Label(this, QStringLiteral("lbl_CopiesCaption"));
    lbl_CopiesCaption->setGeometry(kMargin + 8, copiesTop, 200, ok.height());
    lbl_CopiesCaption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Set_Font(lbl_CopiesCaption, tr("Copies"), QStringLiteral("Arial"), 16, true, white);
    // The copies row is placed right to left. More sits flush with the right margin, then come a
    // 10 px gap, the 96 px count, another 10 px gap, and fewer.
    const int moreLeft = kWidth - kMargin - ok.height();
    const int countLeft = moreLeft - 10 - kCountWidth;
    const int fewerLeft = countLeft - 10 - ok.height();
    cmd_Fewer = button(this, QStringLiteral("cmd_Fewer"), QStringLiteral("\u2212"),
                       tr("One copy fewer"), 22);
    cmd_Fewer->setGeometry(fewerLeft, copiesTop, ok.height(), ok.height());
    lbl_Copies = new Label(this, QStringLiteral("lbl_Copies"));
    lbl_Copies->setGeometry(countLeft, copiesTop, kCountWidth, ok.height());
    lbl_Copies->setAlignment(Qt::AlignCenter);
    Set_Font(lbl_Copies, QString(), QStringLiteral("Arial"), 22, true, white);
    setTouchName(lbl_Copies, tr("Copies"));
    cmd_More =
        button(this, QStringLiteral("cmd_More"), QStringLiteral("+"), tr("One copy more"), 22);
    cmd_More->setGeometry(moreLeft, copiesTop, ok.height(), ok.height());

    // Print and Cancel, each the size of the alert's OK, side by side in the middle.
    const int buttonsTop = copiesTop + ok.height() + kRowGap;
    cmd_Print = button(this, QStringLiteral("cmd_Print"), tr("Print"), tr("Print"), 18);
    cmd_Print->setShrinkToFit(true);
    cmd_Print->setFace(kGreenTop, kGreenBottom, Qt::white);
    // Print and Cancel each stand 20 px from the centre line at 360.
    cmd_Print->setGeometry(kWidth / 2 - 20 - ok.width(), buttonsTop, ok.width(), ok.height());
    cmd_Cancel = button(this, QStringLiteral("cmd_Cancel"), tr("Cancel"), tr("Cancel"), 18);
    cmd_Cancel->setShrinkToFit(true);
    cmd_Cancel->setFace(kGreyTop, kGreyBottom, Qt::white);
    cmd_Cancel->setGeometry(kWidth / 2 + 20, buttonsTop, ok.width(), ok.height());
    // The height ends kBottomMargin below the buttons, so the dialog grows with the number of
    // printer rows up to kVisiblePrinters.
    setFixedSize(kWidth, buttonsTop + ok.height() + kBottomMargin);

    connect(cmd_Fewer, &QPushButton::clicked, this, [this]() { cmd_Fewer_Click(); });
    connect(cmd_More, &QPushButton::clicked, this, [this]() { cmd_More_Click(); });
    connect(cmd_Print, &QPushButton::clicked, this, [this]() { cmd_Print_Click(); });
    connect(cmd_Cancel, &QPushButton::clicked, this, [this]() { cmd_Cancel_Click(); });
    // This draws the starting state before the caller sets Title or Copies. Form_Load draws it
    // again with those values.
    showChoice();
}

void Form_Print::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // The loaded_ guard keeps Form_Load to the first show, even if the dialog is shown again.
    if (!loaded_) Form_Load();
    centreOnScreen(this);
    setFocus();
}

void Form_Print::Form_Load() {
    loaded_ = true;
    // The status found is kept in initStatus, and IDLE stands while the dialog is open.
    // Form_Unload puts the saved status back.
    initStatus = app_.AppStatus;
    app_.AppStatus = QStringLiteral("IDLE");
    lbl_Title->setText(Title);
    // The caller's Copies is clamped, so 0 becomes 1 and 50 becomes kMaxCopies.
    Copies = std::clamp(Copies, 1, kMaxCopies);
    showChoice();
}

void Form_Print::Form_Unload() {
    // done also runs when Escape rejects the dialog. The guard makes the status restore and the
    // activity stamp happen only once.
    if (unloaded_) return;
    unloaded_ = true;
    app_.AppStatus = initStatus;
    // Closing the dialog, whether by Print, Cancel or Escape, counts as the technician's latest
    // activity.
    app_.LastActivity = QDateTime::currentDateTime();
}

void Form_Print::showChoice() {
    for (std::size_t i = 0; i < cmd_Printer.size(); ++i) {
        // Buttons are matched by queue name, so every printer sharing the chosen name lights
        // amber.
        if (printers_[i].name == Printer)
            cmd_Printer[i]->setFace(kAmber, kAmberBottom, kDarkText);
        else
            cmd_Printer[i]->setFace(kSlateTop, kSlateBottom, Qt::white);
    }
    lbl_Copies->setText(QString::number(Copies));
    // Fewer is disabled at 1 and More at kMaxCopies. The click handlers clamp as well.
    cmd_Fewer->setEnabled(Copies > 1);
    cmd_More->setEnabled(Copies < kMaxCopies);
    cmd_Print->setEnabled(!Printer.isEmpty());
}

void Form_Print::cmd_Printer_Click(int index) {
    // An index outside the list is ignored and leaves the choice unchanged.
    if (index < 0 || index >= static_cast<int>(printers_.size())) return;
    Printer = printers_[static_cast<std::size_t>(index)].name;
    showChoice();
}

void Form_Print::cmd_Fewer_Click() {
    Copies = std::max(1, Copies - 1);
    showChoice();
}

void Form_Print::cmd_More_Click() {
    Copies = std::min(kMaxCopies, Copies + 1);
    showChoice();
}

void Form_Print::cmd_Print_Click() {
    // This repeats showChoice's disabling of Print, so an empty choice never accepts.
    if (Printer.isEmpty()) return;
    done(QDialog::Accepted);
}

void Form_Print::cmd_Cancel_Click() {
    done(QDialog::Rejected);
}

void Form_Print::done(int result) {
    Form_Unload();
    QDialog::done(result);
}

void Form_Print::keyPressEvent(QKeyEvent* e) {
    // Return and Enter are accepted and dropped so QDialog's default handling never acts on them.
    // Every other key, Escape included, goes to QDialog.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void Form_Print::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The 2 px inset keeps the 4 px amber pen inside the widget.
    const QRectF frame = QRectF(rect()).adjusted(2, 2, -2, -2);
    QLinearGradient g(frame.topLeft(), frame.bottomLeft());
    g.setColorAt(0, kFrameTop);
    g.setColorAt(1, kFrameBottom);
    p.setBrush(g);
    p.setPen(QPen(kAmber, 4));
    p.drawRoundedRect(frame, 14, 14);
    // The alert's mark in the top left corner.
    p.setPen(Qt::NoPen);
    p.setBrush(kAmber);
    // The circle's bounds, 17 to 43 on both axes, are the same square the "!" is centred in.
    p.drawEllipse(QPointF(30, 30), 13, 13);
    p.setPen(kDarkText);
    p.setFont(designFont(QStringLiteral("Arial"), 14, true));
    p.drawText(QRectF(17, 17, 26, 26), Qt::AlignCenter, QStringLiteral("!"));
    // The well behind the printers and the one behind the number of copies.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 64));
    // The well follows the scroll area's actual geometry, grown by kWellPadding, so it moves if
    // the layout above changes.
    const QRect list = scr_Printers->geometry();
    p.drawRoundedRect(list.adjusted(-kWellPadding, -kWellPadding, kWellPadding, kWellPadding), 8,
                      8);
    // The copies well is exactly the count label's rectangle. It is painted on the dialog, behind
    // the label.
    p.drawRoundedRect(lbl_Copies->geometry(), 8, 8);
}

}  // namespace pcb::ui
