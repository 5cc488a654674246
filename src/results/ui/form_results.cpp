/*
 * Shows one tray's review full screen: the gate line, the table of rows, a send button and a
 * progress line. Once shown, historyStep asks the LIMS for one row's history per turn of the event
 * loop, and touching a row opens that row's detail. cmd_Send_Click first loads every history,
 * since a jump sends a row back to review. It then sends, one at a time through the tray's sender,
 * each row the review lets through the gate. Sending stops at the first unanswered send or
 * unwritten ledger, and the summary counts each row's new state. refresh() rereads the tray after
 * each change.
 */
#include "results/ui/form_results.h"

#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

#include "common/app_state.h"
#include "common/language.h"
#include "common/said.h"
#include "common/ui/fonts.h"
#include "common/ui/modal.h"
#include "results/tray_review.h"
#include "results/ui/form_vial_detail.h"
#include "results/ui/results_look.h"
#include "results/ui/results_table.h"

namespace pcb::ui {

namespace look = results_look;
using review::State;

namespace {
constexpr int kMargin = 20;

// Every action button shares the orange look and an 18-point caption.
FlatButton* button(QWidget* parent, const char* name, const QString& text, const QRect& at) {
    auto* b = new FlatButton(parent, QString::fromLatin1(name));
    b->setFocusPolicy(Qt::NoFocus);
    b->setColours(look::kOrange, Qt::black, Qt::black);
    b->setFont(designFont(QStringLiteral("Arial"), 18, true));
    b->setGeometry(at);
    look::setCaption(b, text, 18);
    return b;
}

Label* label(QWidget* parent, const char* name, const QFont& font, const QColor& colour,
             const QRect& at) {
    auto* l = new Label(parent, QString::fromLatin1(name));
    l->setFont(font);
    l->setForeColour(colour);
    l->setGeometry(at);
    return l;
}
}  // namespace

Form_Results::Form_Results(AppState& app, TrayReview& tray, QWidget* owner)
    : QDialog(owner), app_(app), tray_(tray) {
    setObjectName(QStringLiteral("Form_Results"));
    setWindowTitle(tr("Results"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);
    // Falls back to 1920 × 1080 when there is no primary screen; the layout below is placed from
    // this size.
    QRect screen(0, 0, 1920, 1080);
    if (const QScreen* s = QGuiApplication::primaryScreen()) screen = s->geometry();
    setGeometry(screen);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, look::kBack);
    setPalette(pal);

    const int w = screen.width();
    lbl_Title = label(this, "lbl_Title", designFont(QStringLiteral("Eurostile"), 26, true),
                      look::kAmber, QRect(kMargin, 10, 1100, 56));
    lbl_File = label(this, "lbl_File", designFont(QStringLiteral("Arial"), 14, false), look::kDim,
                     QRect(1120, 10, w - 1120 - kMargin, 56));
    lbl_File->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    lbl_Gate = new GateLine(this);
    lbl_Gate->setGeometry(kMargin, 74, w - 2 * kMargin, 56);
    lbl_Debug = label(this, "lbl_Debug", designFont(QStringLiteral("Arial"), 16, true),
                      look::kAmber, QRect(kMargin, 134, w - 2 * kMargin, 34));
    lbl_Debug->setText(
        tr("Debug is ticked on the test panel: nothing is sent to the LIMS from this window."));
    lbl_Debug->hide();

    auto* header = new ResultsHeader(this);
    header->move(kMargin, 172);
    scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scroll_Results"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { width: 36px; background: #141c24; }"
                       "QScrollBar::handle:vertical { background: #ff8000; min-height: 60px; }"));
    // The 38 extra pixels leave room for the 36-pixel scroll bar beside the table.
    scroll->setGeometry(kMargin, 212, ResultsTable::kWidth + 38, 740);
    QPalette sp = scroll->palette();
    sp.setColor(QPalette::Window, look::kBack);
    scroll->setPalette(sp);
    table = new ResultsTable(tray_, scroll);
    scroll->setWidget(table);
    // A touch on a row opens that row's detail modally.
    table->onTouch = [this](int row) { openDetail(row); };

    // The bottom row of controls sits 100 pixels above the screen's lower edge.
    const int bottom = screen.height() - 100;
    cmd_Send = button(this, "cmd_Send", tr("Send accepted"), QRect(kMargin, bottom, 380, 84));
    lbl_Progress = label(this, "lbl_Progress", designFont(QStringLiteral("Arial"), 17, true),
                         look::kText, QRect(kMargin + 400, bottom, w - 2 * kMargin - 700, 84));
    lbl_Progress->setWordWrap(true);
    cmd_Close = button(this, "cmd_Close", tr("Close"), QRect(w - kMargin - 260, bottom, 260, 84));
    connect(cmd_Send, &QPushButton::clicked, this, [this]() { cmd_Send_Click(); });
    connect(cmd_Close, &QPushButton::clicked, this, [this]() { accept(); });
}

void Form_Results::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Later show events neither refresh nor start the history again.
    if (loaded_) return;
    loaded_ = true;
    refresh();
    // The history comes once the rows are on the screen, a vial at a time.
    QTimer::singleShot(0, this, [this]() { historyStep(); });
}

void Form_Results::refresh() {
    const results::BatchResults& r = tray_.results();
    //: the results window's title; %1 the batch name
    lbl_Title->setText(tr("Results  %1").arg(r.batchName));
    lbl_File->setText(tr("file written %1 \u00b7 %2 rows")
                          .arg(i18n::dateTimeText(tray_.fileTime()))
                          .arg(tray_.review().size()));
    lbl_Gate->setGate(tray_.gate().open, tray_.gate().line.shown());
    lbl_Debug->setVisible(app_.DebugMode);
    const review::Review& rv = tray_.review();
    // Send stays off in debug even when the gate is open.
    cmd_Send->setEnabled(tray_.gate().open && !app_.DebugMode);
    // The count line is rewritten only when it is empty or while rows remain to send, so a send's
    // summary stays once nothing is left. "To send" counts Unconfirmed rows as well.
    if (lbl_Progress->text().isEmpty() || !rv.toSend(tray_.gate()).empty())
        lbl_Progress->setText(tr("%1 to send \u00b7 %2 to review \u00b7 %3 sent")
                                  .arg(rv.count(State::ToSend) + rv.count(State::Unconfirmed))
                                  .arg(rv.count(State::ToReview))
                                  .arg(rv.count(State::Sent)));
    table->update();
}

void Form_Results::historyStep() {
    const review::Review& rv = tray_.review();
    while (nextHistory_ < rv.size()) {
        // nextHistory_ moves on before the question is asked, so this loop never asks a failed row
        // again.
        const int i = nextHistory_++;
        const review::Row& r = rv.row(i);
        if (r.control || !tray_.place(i).hasCode || tray_.historyLoaded(i)) continue;
        // While the LIMS is asked the screen takes no touch: the line says what it waits for.
        lbl_Progress->setText(
            tr("Asking the LIMS for each component's history: %1 of %2").arg(i + 1).arg(rv.size()));
        if (!tray_.loadHistory(i)) {  // no answer: asked again when the detail opens
            lbl_Progress->clear();
            refresh();
            return;
        }
        table->rowChanged(i);
        if (onHistory) onHistory(i);
        // One question per turn of the event loop: the table repaints and the callback runs before
        // the next row is asked.
        QTimer::singleShot(0, this, [this]() { historyStep(); });
        return;
    }
    // Reached once every row has been passed; it clears the asking line.
    lbl_Progress->clear();
    refresh();
}

void Form_Results::loadHistory() {
    // Asks every remaining row in one blocking pass; moving nextHistory_ to the end makes any
    // queued step finish at once.
    tray_.loadAllHistory();
    nextHistory_ = tray_.review().size();
    refresh();
}

// Prefers the first row with a history jump, then the first row with any history, and returns -1
// when no row has history.
int Form_Results::detailRowWithHistory() const {
    int found = -1;
    for (int i = 0; i < tray_.review().size(); ++i) {
        if (tray_.history(i).empty()) continue;
        if (tray_.review().row(i).has(review::Flag::HistoryJump)) return i;
        if (found < 0) found = i;
    }
    return found;
}

// Shown in the station's language, logged in English.
void Form_Results::alert(const Said& text) {
    Show_Alert(app_, text.shown(), text.english());
}

namespace {
Said say(const char* source) {
    // Uses this class's translation context, the same one the QT_TRANSLATE_NOOP texts below are
    // marked with.
    return Said(source, "pcb::ui::Form_Results");
}
}  // namespace

void Form_Results::openDetail(int row) {
    Form_VialDetail detail(app_, tray_, row, this);
    showModal(detail);
    // Once the detail closes, the row and the window are redrawn, since the detail may have
    // changed the row.
    table->rowChanged(row);
    refresh();
}

void Form_Results::cmd_Send_Click() {
    app_.LastActivity = QDateTime::currentDateTime();
    // In debug nothing is sent, even if the button were enabled.
    if (app_.DebugMode) {
        alert(say(QT_TRANSLATE_NOOP("pcb::ui::Form_Results",
                                    "Debug is ticked on the test panel: nothing was sent.")));
        return;
    }
    const review::Gate& gate = tray_.gate();
    if (!gate.open) {
        alert(gate.line);
        return;
    }
    // Every vial's history first: a jump found now sends its vial back to review.
    const int reviewBefore = tray_.review().count(State::ToReview);
    loadHistory();
    // The rows that moved to review while the histories loaded: the ToReview count after the load
    // minus the count before.
    const int jumped = tray_.review().count(State::ToReview) - reviewBefore;
    // Asked only after the histories load, so a row that has just jumped is not among them.
    const std::vector<int> rows = tray_.review().toSend(gate);
    if (rows.empty()) {
        lbl_Progress->setText(tr("Nothing to send: every accepted vial is sent."));
        alert(say(QT_TRANSLATE_NOOP("pcb::ui::Form_Results",
                                    "Nothing was sent: there is no accepted vial left to send.")));
        return;
    }
    // Both buttons stay off during the loop; refresh() at the end sets Send again from the gate
    // and debug.
    cmd_Send->setEnabled(false);
    cmd_Close->setEnabled(false);
    int sent = 0, refused = 0, notAwaited = 0, done = 0;
    Said stopped;
    for (const int i : rows) {
        ++done;
        lbl_Progress->setText(tr("Sending %1 of %2: %3")
                                  .arg(done)
                                  .arg(rows.size())
                                  .arg(tray_.review().row(i).sampleId));
        // Repainted at once, because the loop blocks the event loop between sends.
        lbl_Progress->repaint();
        const ResultSender::Step step = tray_.sender().send(i, tray_.counts(i), gate);
        table->rowChanged(i);
        // Rows are tallied by their state after the send, not by the step returned.
        const State s = tray_.review().row(i).state;
        sent += s == State::Sent;
        refused += s == State::Refused;
        notAwaited += s == State::NotAwaited;
        // A send with no answer stops the loop at that row; the rows after it stay unsent.
        if (step == ResultSender::Step::NoAnswer) {
            stopped = say(QT_TRANSLATE_NOOP("pcb::ui::Form_Results",
                                            "The LIMS did not answer for %1. Sending stopped "
                                            "there; the vial is asked about before it is sent "
                                            "again."))
                          .arg(tray_.review().row(i).sampleId);
            break;
        }
        if (step == ResultSender::Step::NotWritten) {
            //: %1 is the reason the file system gave
            stopped = say(QT_TRANSLATE_NOOP("pcb::ui::Form_Results",
                                            "Sending stopped: the send ledger beside the result "
                                            "file could not be written, so nothing more was "
                                            "sent. %1"))
                          .arg(tray_.sender().ledgerError());
            break;
        }
    }
    cmd_Close->setEnabled(true);
    refresh();
    QString summary = tr("Sent %1 of %2").arg(sent).arg(rows.size());
    if (refused) summary += tr(" \u00b7 refused %1").arg(refused);
    if (notAwaited) summary += tr(" \u00b7 LIMS awaits no count for %1").arg(notAwaited);
    // Every row that did not end sent, refused or not awaited counts as not sent, including rows
    // never reached. For 5 rows where sending stopped after 3 were sent, this gives "not sent 2".
    const int kept = static_cast<int>(rows.size()) - sent - refused - notAwaited;
    if (kept) summary += tr(" \u00b7 not sent %1").arg(kept);
    // Set after refresh(), which may have rewritten the count line.
    lbl_Progress->setText(summary);
    // The stop is alerted before the jump count.
    if (!stopped.isEmpty()) alert(stopped);
    if (jumped > 0)
        alert(say(QT_TRANSLATE_NOOP("pcb::ui::Form_Results",
                                    "%1 vial(s) jumped against their component's history and "
                                    "wait for review: they were not sent."))
                  .arg(jumped));
}

}  // namespace pcb::ui
