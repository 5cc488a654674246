/*
 * The detail dialog for one vial of a tray. CountsTable paints the vial's repeats, bad lines and
 * per-mL row straight from tray.place(row) on each paint. Form_VialDetail lays out its labels,
 * trend picture and buttons at fixed coordinates. On its first show it has the tray load the row's
 * history, then refresh() fills the labels and enables the buttons from the review, and
 * showTrend() fills the picture and the history text. Accept changes the review directly. Retest
 * and each remove action ask yes/no first, go through tray.sender(), refresh, and then alert only
 * when the outcome was not the expected state.
 */
#include "results/ui/form_vial_detail.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include "common/app_state.h"
#include "common/language.h"
#include "common/said.h"
#include "common/ui/fonts.h"
#include "common/ui/modal.h"
#include "dialogs/ui/form_alert.h"
#include "dialogs/ui/form_alertyesno.h"
#include "results/result_send.h"
#include "results/tray_review.h"
#include "results/ui/results_look.h"
#include "results/ui/trend_picture.h"

namespace pcb::ui {

namespace look = results_look;
using review::State;

namespace {
// Every geometry below is absolute within this fixed 1560 by 900 dialog, so moving a control means
// checking it against these bounds.
constexpr int kWidth = 1560, kHeight = 900;

// Makes a focusless FlatButton with black text and outline. Its caption goes through setCaption at
// 17 points, which may shrink it or split it onto two lines to fit the given rect.
FlatButton* button(QWidget* parent, const QString& name, const QString& text, const QRect& at,
                   const QColor& back = look::kOrange) {
    auto* b = new FlatButton(parent, name);
    b->setFocusPolicy(Qt::NoFocus);
    b->setColours(back, Qt::black, Qt::black);
    b->setFont(designFont(QStringLiteral("Arial"), 17, true));
    b->setGeometry(at);
    look::setCaption(b, text, 17);
    return b;
}

// Two decimals below 100 and one from 100 up, so that large counts keep to the column width:
// 99.456 gives "99.46", 123.456 gives "123.5".
QString count(double v) {
    return QString::number(v, 'f', v >= 100 ? 1 : 2);
}
}  // namespace

// ---------------------------------------------------------------- the counts

CountsTable::CountsTable(TrayReview& tray, int row, QWidget* parent)
    : QWidget(parent), tray_(tray), row_(row) {
    setObjectName(QStringLiteral("tbl_Counts"));
}

// Paints top to bottom: a header row, one 40 px line per repeat, one per bad line, then the per-mL
// row when the place has a code. A 150 px label column is followed by seven equal count columns:
// at the 760 px width set by the dialog, col = (760-150-10)/7 = 85.
void CountsTable::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), look::kPanel);
    const results::PlaceResult& place = tray_.place(row_);
    const int first = 150, col = (width() - first - 10) / 7, line = 40;
    // The first column's words, drawn smaller where a language makes them longer.
    const auto label = [&p, first, line](int y, QFont f, const QString& text) {
        // Starts from the font's own size and shrinks it, to no less than 9 points, until the text
        // fits the 140 px label cell.
        f.setPointSize(fittingPointSize(f, text, first - 10, f.pointSize(), 9));
        p.setFont(f);
        look::drawText(p, QRect(10, y, first - 10, line), Qt::AlignVCenter, text);
    };
    p.setPen(look::kAmber);
    //: the column of a vial's repeats, each with its volume in mL
    label(0, designFont(QStringLiteral("Arial"), 12, true), tr("Repeat (mL)"));
    p.setFont(designFont(QStringLiteral("Arial"), 12, true));
    // Seven size thresholds. Column k shows perMl[k], so the order here must match the order of
    // the count arrays.
    const char* sizes[] = {"\u22652",  "\u22655",   "\u226515", "\u226525",
                           "\u226550", "\u2265100", "\u2265200"};
    for (int k = 0; k < 7; ++k)
        p.drawText(QRect(first + k * col, 0, col - 8, line), Qt::AlignRight | Qt::AlignVCenter,
                   QString::fromUtf8(sizes[k]));
    int y = line;
    const QFont body = designFont(QStringLiteral("Arial"), 13, false);
    p.setFont(body);
    // Without a vial, only the header and, when hasCode, the per-mL row are drawn.
    if (place.vial) {
        for (const results::Repeat& r : place.vial->repeats) {
            p.setPen(r.accepted ? look::kText : look::kDim);
            label(y, body,
                  r.accepted ? QStringLiteral("%1 (%2)").arg(r.number).arg(r.volume)
                             //: a repeat the profile discards: %1 its number, %2 its volume
                             : tr("%1 (%2) discarded").arg(r.number).arg(r.volume));
            // label() left its own fitted font on the painter, so the body font is restored before
            // the counts are drawn.
            p.setFont(body);
            for (int k = 0; k < 7; ++k)
                p.drawText(QRect(first + k * col, y, col - 8, line),
                           Qt::AlignRight | Qt::AlignVCenter,
                           count(r.perMl[static_cast<std::size_t>(k)]));
            y += line;
        }
        for (const results::BadLine& b : place.vial->badLines) {
            p.setPen(look::kBad);
            // A long reason wraps within its row, drawn smaller first.
            QFont f = body;
            const QRect room(10, y, width() - 20, line);
            // fittingSize first tries one line at up to 13 points, then word-wrapped sizes down to
            // 10 points, within the 40 px row height.
            f.setPointSize(look::fittingSize(f, b.text(), room, 13, 10));
            p.setFont(f);
            look::drawText(p, room, Qt::AlignVCenter | Qt::TextWordWrap, b.text());
            p.setFont(body);
            y += line;
        }
    }
    // The per-mL row sits just below the last repeat or bad line, separated by a grey rule.
    if (place.hasCode) {
        p.setPen(QColor(70, 80, 90));
        p.drawLine(10, y, width() - 10, y);
        p.setPen(look::kAmber);
        //: the row of the counts per mL that would be sent
        label(y, designFont(QStringLiteral("Arial"), 13, true), tr("per mL"));
        p.setFont(designFont(QStringLiteral("Arial"), 13, true));
        for (int k = 0; k < 7; ++k)
            p.drawText(QRect(first + k * col, y, col - 8, line), Qt::AlignRight | Qt::AlignVCenter,
                       count(place.perMl[static_cast<std::size_t>(k)]));
    }
}

// ---------------------------------------------------------------- the window

Form_VialDetail::Form_VialDetail(AppState& app, TrayReview& tray, int row, QWidget* owner)
    : QDialog(owner), app_(app), tray_(tray), row_(row) {
    setObjectName(QStringLiteral("Form_VialDetail"));
    setWindowTitle(tr("Vial"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);
    setFixedSize(kWidth, kHeight);

    lbl_Vial = new Label(this, QStringLiteral("lbl_Vial"));
    lbl_Vial->setGeometry(30, 20, 900, 50);
    lbl_Vial->setFont(designFont(QStringLiteral("Eurostile"), 24, true));
    lbl_Vial->setForeColour(look::kAmber);
    lbl_Code = new Label(this, QStringLiteral("lbl_Code"));
    lbl_Code->setGeometry(kWidth - 430, 14, 400, 62);
    lbl_Code->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lbl_Code->setFont(designFont(QStringLiteral("Arial"), 32, true));
    lbl_Code->setForeColour(look::kAmber);
    lbl_State = new Label(this, QStringLiteral("lbl_State"));
    lbl_State->setGeometry(30, 76, kWidth - 60, 36);
    lbl_State->setFont(designFont(QStringLiteral("Arial"), 17, true));
    lbl_Flags = new Label(this, QStringLiteral("lbl_Flags"));
    lbl_Flags->setGeometry(30, 114, kWidth - 60, 34);
    lbl_Flags->setFont(designFont(QStringLiteral("Arial"), 16, true));
    lbl_Flags->setForeColour(look::kFlag);

    // The table keeps the tray and the row, not copies of them, so each repaint shows the review's
    // current data.
    tbl_Counts = new CountsTable(tray_, row_, this);
    tbl_Counts->setGeometry(30, 160, 760, 320);
    pic_Trend = new TrendPicture(this);
    pic_Trend->setGeometry(820, 160, kWidth - 850, 420);
    lbl_History = new Label(this, QStringLiteral("lbl_History"));
    lbl_History->setGeometry(30, 490, 760, 250);
    lbl_History->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lbl_History->setFont(designFont(QStringLiteral("Arial"), 13, false));
    lbl_History->setForeColour(look::kText);
    lbl_History->setWordWrap(true);

    const int y = kHeight - 120;
    cmd_Accept = button(this, QStringLiteral("cmd_Accept"), tr("Accept"), QRect(30, y, 280, 90));
    cmd_Retest = button(this, QStringLiteral("cmd_Retest"), tr("Retest"), QRect(330, y, 280, 90));
    cmd_Remove = button(this, QStringLiteral("cmd_Remove"), tr("Remove"), QRect(630, y, 280, 90));
    cmd_Close =
        button(this, QStringLiteral("cmd_Close"), tr("Close"), QRect(kWidth - 310, y, 280, 90));
    // One hidden button per remove action, laid left to right from x=830 in 250 px steps. Back
    // follows the last one: with two actions, Back sits at x=1330 and ends at 1510, inside the
    // 1560 width.
    const std::vector<TestAction>& actions = removeActions();
    for (std::size_t k = 0; k < actions.size(); ++k) {
        FlatButton* b = button(this, arrayName(QStringLiteral("cmd_Action"), static_cast<int>(k)),
                               actions[k].labelText(),
                               QRect(830 + static_cast<int>(k) * 250, 600, 230, 90), look::kAmber);
        b->setFont(designFont(QStringLiteral("Arial"), 14, true));
        // The font was changed after button() fitted the caption, so the caption is fitted again,
        // at 14 points with a floor of 10.
        look::setCaption(b, actions[k].labelText(), 14, 10);
        b->hide();
        // k is captured by value, so each button applies its own action index.
        connect(b, &QPushButton::clicked, this,
                [this, k]() { cmd_Action_Click(static_cast<int>(k)); });
        cmd_Action.push_back(b);
    }
    cmd_ActionBack =
        button(this, QStringLiteral("cmd_ActionBack"), tr("Back"),
               QRect(830 + static_cast<int>(actions.size()) * 250, 600, 180, 90), look::kDim);
    cmd_ActionBack->hide();
    connect(cmd_Accept, &QPushButton::clicked, this, [this]() { cmd_Accept_Click(); });
    connect(cmd_Retest, &QPushButton::clicked, this, [this]() { cmd_Retest_Click(); });
    connect(cmd_Remove, &QPushButton::clicked, this, [this]() { cmd_Remove_Click(); });
    connect(cmd_Close, &QPushButton::clicked, this, [this]() { accept(); });
    // Back hides the choices and applies nothing.
    connect(cmd_ActionBack, &QPushButton::clicked, this, [this]() {
        for (FlatButton* b : cmd_Action) b->hide();
        cmd_ActionBack->hide();
    });
}

void Form_VialDetail::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), look::kBack);
    p.setPen(QPen(look::kOrange, 3));
    p.drawRect(rect().adjusted(1, 1, -2, -2));
}

// The loaded_ flag makes a later show neither re-centre the window nor reload the history. The
// history is loaded before refresh() and showTrend() because both read it.
void Form_VialDetail::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (loaded_) return;
    loaded_ = true;
    centreOnScreen(this);
    // The history is asked of the LIMS here when the window has not had it yet.
    tray_.loadHistory(row_);
    refresh();
    showTrend();
}

// A control-standard row shows the tray's gate line instead of a state, coloured by whether the
// gate is open.
void Form_VialDetail::refresh() {
    const review::Row& r = tray_.review().row(row_);
    lbl_Vial->setText(
        tr("Vial %1 \u00b7 position %2").arg(r.sampleId, QString::number(r.position)));
    lbl_Code->setText(tray_.code(row_));
    lbl_State->setText(r.control ? tray_.gate().line.shown()
                                 : tr("State: %1").arg(review::stateWord(r.state, r.status)));
    lbl_State->setForeColour(r.control ? (tray_.gate().open ? look::kGood : look::kBad)
                                       : look::stateColour(r.state));
    lbl_Flags->setText(r.flags.empty() ? QString()
                                       : QStringLiteral("\u25b2 ") + review::flagWords(r.flags));
    // The state and the flags stay on their one line: smaller where a language makes them longer.
    for (auto [l, points] : {std::pair{lbl_State, 17}, std::pair{lbl_Flags, 16}}) {
        QFont f = l->font();
        f.setPointSize(fittingPointSize(f, l->text(), l->width() - 4, points, 11));
        l->setFont(f);
    }
    // In debug mode Retest and Remove stay disabled, while Accept depends only on canAccept.
    const bool debug = app_.DebugMode;
    cmd_Accept->setEnabled(tray_.review().canAccept(row_));
    cmd_Retest->setEnabled(tray_.review().canAct(row_) && !debug);
    cmd_Remove->setEnabled(tray_.review().canAct(row_) && !debug);
    update();
}

// Trend points keep the history's order, while the text lines are prepended and so come out in the
// reverse order.
void Form_VialDetail::showTrend() {
    const std::vector<HistoryPoint>& h = tray_.history(row_);
    const results::PlaceResult& place = tray_.place(row_);
    QStringList lines;
    std::vector<TrendPicture::Point> points;
    for (const HistoryPoint& p : h) {
        points.push_back({p.when, p.scale});
        lines.prepend(
            QStringLiteral("%1   %2   %3").arg(i18n::dateText(p.when.date()), p.labNumber, p.code));
    }
    // This result is plotted at the file's time. Its three scale values are set only when the
    // place has a code, and otherwise stay at their defaults.
    TrendPicture::Point self;
    self.when = tray_.fileTime();
    for (std::size_t k = 0; k < 3; ++k)
        if (place.hasCode) self.scale[k] = place.code.numbers[k].number;
    // There are three cases: no history loaded gives a message only; a loaded but empty history
    // gives this result alone plus a line of text; otherwise the earlier points and this one are
    // plotted.
    if (!tray_.historyLoaded(row_)) {
        pic_Trend->setMessage(tr("The LIMS gave no history for this vial."));
    } else if (points.empty()) {
        pic_Trend->setPoints({}, self, place.hasCode);
        lines << tr("No earlier result of this component.");
    } else {
        pic_Trend->setPoints(points, self, place.hasCode);
    }
    while (lines.size() > 6) lines.removeLast();
    lbl_History->setText(tr("Earlier results of the component (newest first)") + QLatin1Char('\n') +
                         lines.join(QLatin1Char('\n')));
}

namespace {
// The context must match the one given to QT_TRANSLATE_NOOP in this file, or the translation
// lookup finds nothing.
Said say(const char* source) {
    return Said(source, "pcb::ui::Form_VialDetail");
}

// The LIMS's own answer as it came, or our words for none.
Said limsAnswer(const QString& status) {
    // An empty status becomes the translated "no answer row"; any other status is passed on
    // untranslated.
    return status.isEmpty() ? say(QT_TRANSLATE_NOOP("pcb::ui::Form_VialDetail", "no answer row"))
                            : Said::plain(status);
}
}  // namespace

// Shown in the station's language, logged in English.
void Form_VialDetail::alert(const Said& text) {
    Show_Alert(app_, text.shown(), text.english());
}

// Runs the yes/no dialog modally. Only kYes counts as yes, so closing the dialog any other way
// declines.
bool Form_VialDetail::ask(const QString& question) {
    Form_AlertYesNo dialog(app_, this);
    dialog.Message = question;
    showModal(dialog);
    return dialog.intInput == Form_AlertYesNo::kYes;
}

// Records the activity, marks the row accepted in the review and refreshes. Nothing is asked first
// and nothing goes to the LIMS here.
void Form_VialDetail::cmd_Accept_Click() {
    app_.LastActivity = QDateTime::currentDateTime();
    tray_.review().accept(row_);
    refresh();
}

void Form_VialDetail::cmd_Retest_Click() {
    app_.LastActivity = QDateTime::currentDateTime();
    const QString id = tray_.review().row(row_).sampleId;
    if (!ask(tr("Order a retest of %1? The LIMS gets a new particle-count test for "
                "it; this result is not sent.")
                 .arg(id)))
        return;
    // refresh() runs before any alert, so the state line already shows the LIMS's answer while the
    // alert is open.
    const ResultSender::Step step = tray_.sender().retest(row_);
    refresh();
    const review::Row& r = tray_.review().row(row_);
    // Alerts are checked in order: no answer, then a ledger that could not be written, then a
    // state other than Retest, which reports the LIMS's refusal. The id goes in as plain text so
    // it is not translated. A Retest state gives no alert.
    if (step == ResultSender::Step::NoAnswer)
        alert(say(QT_TRANSLATE_NOOP("pcb::ui::Form_VialDetail",
                                    "The LIMS did not answer: whether a retest of %1 was ordered "
                                    "is not known. Look at its rack before ordering again."))
                  .arg(id));
    else if (step == ResultSender::Step::NotWritten)
        //: %2 is the reason the file system gave
        alert(say(QT_TRANSLATE_NOOP("pcb::ui::Form_VialDetail",
                                    "The retest of %1 was ordered, but the send ledger could not "
                                    "be written: %2"))
                  .arg(id, tray_.sender().ledgerError()));
    else if (r.state != State::Retest)
        //: %2 is the LIMS's own answer, shown as it came
        alert(say(QT_TRANSLATE_NOOP("pcb::ui::Form_VialDetail",
                                    "The LIMS did not order a retest of %1: %2"))
                  .arg(Said::plain(id), limsAnswer(r.status)));
}

// Remove applies nothing by itself; it only reveals the action choices and Back.
void Form_VialDetail::cmd_Remove_Click() {
    for (FlatButton* b : cmd_Action) b->show();
    cmd_ActionBack->show();
}

// The choices are hidden before the question is asked. at() throws when k is out of range.
void Form_VialDetail::cmd_Action_Click(int k) {
    app_.LastActivity = QDateTime::currentDateTime();
    const TestAction& action = removeActions().at(static_cast<std::size_t>(k));
    for (FlatButton* b : cmd_Action) b->hide();
    cmd_ActionBack->hide();
    const QString id = tray_.review().row(row_).sampleId;
    //: %1 the test action chosen ("Hold the test"), %2 the sample
    if (!ask(tr("%1 for %2? This result is not sent.").arg(action.labelText(), id))) return;
    // The action's word is the term passed to the LIMS, and it also names the action in the
    // alerts.
    const ResultSender::Step step = tray_.sender().remove(row_, action.word);
    refresh();
    const review::Row& r = tray_.review().row(row_);
    // Alerts when the LIMS did not answer, or when the row's state did not become Removed, in
    // which case the LIMS's own status is quoted.
    if (step == ResultSender::Step::NoAnswer)
        //: %1 the LIMS's word for the test action (REMOVE, HOLD), %2 the sample
        alert(say(QT_TRANSLATE_NOOP("pcb::ui::Form_VialDetail",
                                    "The LIMS did not answer: whether %1 was applied to %2 is not "
                                    "known."))
                  .arg(action.word, id));
    else if (r.state != State::Removed)
        //: %1 the LIMS's word for the test action, %2 the sample, %3 the LIMS's own answer
        alert(say(QT_TRANSLATE_NOOP("pcb::ui::Form_VialDetail",
                                    "The LIMS did not apply %1 to %2: %3"))
                  .arg(action.word, id)
                  .arg(limsAnswer(r.status)));
}

}  // namespace pcb::ui
