/*
 * Paints the results window's table, the column header above it and the control line. The column
 * layout is built once in columns() and read by ResultsTable and ResultsHeader, so titles and
 * cells share the same x edges. ResultsTable reads every row's text, flags, state and counts from
 * the TrayReview it holds and repaints only the rows a paint event covers. Every text goes through
 * results_look::drawText, and long flag or state words are shrunk with fittingSize before drawing.
 * GateLine keeps its open state and line from setGate and repaints from them.
 */
#include "results/ui/results_table.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include "common/ui/fonts.h"
#include "results/tray_review.h"
#include "results/ui/results_look.h"

namespace pcb::ui {

namespace look = results_look;
using review::Flag;
using review::State;

namespace {
constexpr int kSign = 30;  // a flag's sign
constexpr int kStateSign = 32;

QString countText(double v) {
    if (v >= 1000) return QString::number(v, 'f', 0);
    if (v >= 100) return QString::number(v, 'f', 1);
    return QString::number(v, 'f', 2);
}
}  // namespace

// The particle-size titles begin with the UTF-8 bytes of the "greater or equal" sign and are shown
// as they are, untranslated; every other title goes through tr.
QString ResultsTable::Column::title() const {
    return QByteArrayView(source).startsWith("\u2265") ? QString::fromUtf8(source)
                                                       : ResultsTable::tr(source);
}

// Built once, on first use. Each column starts where the one before ends, so the order of the add
// calls must match the Col enum, which cell() uses as an index. Pos covers 0..70, Sample 70..240,
// Code 240..410, the seven sizes 410..1075 and Flags 1075..1525, which leaves State the rest of
// kWidth: 1835 - 1525 = 310.
const std::vector<ResultsTable::Column>& ResultsTable::columns() {
    static const std::vector<Column> c = [] {
        const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
        const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
        std::vector<Column> out;
        int x = 0;
        const auto add = [&](int w, const char* title, Qt::Alignment a) {
            out.push_back({x, w, title, a});
            x += w;
        };
        //: the results table's column of tray positions
        add(70, QT_TR_NOOP("Pos"), Qt::AlignCenter);
        add(170, QT_TR_NOOP("Sample ID"), left);
        //: the ISO 4406 code column
        add(170, QT_TR_NOOP("Code"), left);
        // The sizes are signs and units: the same in every language.
        for (const char* t :
             {"\u22652 \u00b5m", "\u22655 \u00b5m", "\u226515 \u00b5m", "\u226525 \u00b5m",
              "\u226550 \u00b5m", "\u2265100 \u00b5m", "\u2265200 \u00b5m"})
            add(95, t, right);
        add(450, QT_TR_NOOP("Flags"), left);
        //: the column of each row's state (to review, sent, ...)
        add(kWidth - x, QT_TR_NOOP("State"), left);
        return out;
    }();
    return c;
}

ResultsTable::ResultsTable(TrayReview& tray, QWidget* parent) : QWidget(parent), tray_(tray) {
    setObjectName(QStringLiteral("tbl_Results"));
    // Qt does not clear the background first, so every paint must cover its whole area; the rows
    // or the empty fill do that.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // At least one row high, so an empty tray still leaves room for the fill drawn in paintEvent.
    setFixedSize(kWidth, std::max(1, tray_.review().size()) * kRowHeight);
    setAccessibleName(tr("Results of the batch, one row per vial"));
}

QRect ResultsTable::rowRect(int i) const {
    return QRect(0, i * kRowHeight, kWidth, kRowHeight);
}

QRect ResultsTable::cell(int i, Col c) const {
    const Column& col = columns().at(static_cast<std::size_t>(c));
    return QRect(col.left, i * kRowHeight, col.width, kRowHeight);
}

// The k-th sign is kSign + 4 = 34 px to the right of the one before, starting 8 px into the cell:
// k = 2 starts at cell left + 76. The signs are centred on the row vertically.
QRect ResultsTable::flagSign(int i, int k) const {
    const QRect c = cell(i, Flags);
    return QRect(c.left() + 8 + k * (kSign + 4), c.center().y() - kSign / 2, kSign, kSign);
}

QRect ResultsTable::stateSign(int i) const {
    const QRect c = cell(i, StateCol);
    return QRect(c.left() + 6, c.center().y() - kStateSign / 2, kStateSign, kStateSign);
}

// Gives -1 below the last row, so a press there reports nothing.
int ResultsTable::rowAt(int y) const {
    const int i = y / kRowHeight;
    return i >= 0 && i < tray_.review().size() ? i : -1;
}

void ResultsTable::mousePressEvent(QMouseEvent* e) {
    const int i = rowAt(e->position().toPoint().y());
    // Only a left press on a row is taken; onTouch may be unset, and then the press is only
    // accepted.
    if (e->button() != Qt::LeftButton || i < 0) return;
    e->accept();
    if (onTouch) onTouch(i);
}

void ResultsTable::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    // Only the rows the dirty rectangle touches are painted: a rectangle from y 130 to 200 gives
    // rows 2 and 3. With no rows, last is -1 and the loop does nothing.
    const int first = std::max(0, e->rect().top() / kRowHeight);
    const int last = std::min(tray_.review().size() - 1, e->rect().bottom() / kRowHeight);
    if (tray_.review().size() == 0) p.fillRect(rect(), look::kRowB);
    for (int i = first; i <= last; ++i) paintRow(p, i);
}

void ResultsTable::paintRow(QPainter& p, int i) {
    const review::Row& row = tray_.review().row(i);
    const results::PlaceResult& place = tray_.place(i);
    const QRect r = rowRect(i);
    // The control standard's row keeps its own colour; the other rows alternate by index.
    p.fillRect(r, row.control ? look::kControlRow : (i % 2 ? look::kRowB : look::kRowA));
    p.setPen(QColor(50, 60, 70));
    p.drawLine(r.bottomLeft(), r.bottomRight());

    // The fonts are made once and shared by every row.
    static const QFont body = designFont(QStringLiteral("Arial"), 15, false);
    static const QFont bold = designFont(QStringLiteral("Arial"), 16, true);
    static const QFont code = designFont(QStringLiteral("Arial"), 19, true);
    const auto text = [&](Col c, const QString& s, const QFont& f, const QColor& colour) {
        const Column& col = columns().at(static_cast<std::size_t>(c));
        p.setFont(f);
        p.setPen(colour);
        // Each text keeps 8 px from both edges of its cell and uses the column's alignment, so it
        // lines up with the header title.
        look::drawText(p, cell(i, c).adjusted(8, 0, -8, 0), static_cast<int>(col.align), s);
    };
    text(Pos, QString::number(row.position), bold, look::kText);
    text(Sample, row.sampleId, bold, look::kText);
    text(Code, tray_.code(i), code, look::kAmber);
    // A place without a code leaves its seven count cells empty.
    if (place.hasCode)
        for (int k = 0; k < 7; ++k)
            text(static_cast<Col>(C2 + k), countText(place.perMl[static_cast<std::size_t>(k)]),
                 body, look::kText);

    // Flags: the signs, then the words. The control standard's row says where it lies.
    if (row.control) {
        const bool open = tray_.gate().open;
        const QRect c = cell(i, Flags);
        // The same 32 px gate sign as the control line, 8 px into the Flags cell. The seven
        // leading spaces of the text below keep the words clear of it.
        look::paintGateSign(p, QRect(c.left() + 8, c.center().y() - 16, 32, 32), open);
        const ResultProfile& profile = tray_.profile();
        const QString certified = QStringLiteral("%1 \u00b1%2")
                                      .arg(certifiedCodeText(profile.controlCode))
                                      .arg(profile.controlTolerance);
        //: the control standard's row; %1 its certified code with its tolerance
        text(Flags,
             QStringLiteral("       ") +
                 (open ? tr("Within %1") : tr("Not within %1")).arg(certified),
             bold, open ? look::kText : look::kBad);
    } else if (!row.flags.empty()) {
        for (std::size_t k = 0; k < row.flags.size(); ++k)
            look::paintFlagSign(p, flagSign(i, static_cast<int>(k)), row.flags[k]);
        const QRect c = cell(i, Flags);
        // The words start 8 px past the last sign. With two signs the last one ends at cell left +
        // 71 (QRect's right is left + width - 1), so the words start at cell left + 79 and run to
        // 6 px before the cell's end.
        const int textLeft = flagSign(i, static_cast<int>(row.flags.size()) - 1).right() + 8;
        QFont f = body;
        const QString words = review::flagWords(row.flags);
        const QRect room(textLeft, c.top(), c.right() - textLeft - 6, c.height());
        // From 15 points down to 10; at 10 the words may wrap onto two lines.
        f.setPointSize(look::fittingSize(f, words, room, 15, 10));
        p.setFont(f);
        p.setPen(look::kFlag);
        look::drawText(p, room, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, words);
    }

    // State: the sign and the words.
    look::paintStateSign(p, stateSign(i), row.state);
    const QRect s = cell(i, StateCol);
    const QString words =
        row.control ? tr("Control standard") : review::stateWord(row.state, row.status);
    QFont f = bold;
    // A state the smallest size still cannot hold on a line (a long answer of the LIMS) wraps.
    const QRect room = s.adjusted(kStateSign + 16, 0, -8, 0);
    f.setPointSize(look::fittingSize(f, words, room, 16, 10));
    p.setFont(f);
    p.setPen(look::stateColour(row.state));
    look::drawText(p, room, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, words);
}

ResultsHeader::ResultsHeader(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("hdr_Results"));
    setFixedSize(ResultsTable::kWidth, 40);
}

void ResultsHeader::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), look::kPanel);
    p.setPen(look::kAmber);
    // A title a language makes longer is drawn smaller, as far as it stays readable.
    QFont f = designFont(QStringLiteral("Arial"), 13, true);
    for (const ResultsTable::Column& c : ResultsTable::columns()) {
        const QString title = c.title();
        // Each title is sized again from 13 points, so a shrunk title does not make the next one
        // smaller. The 16 px taken from the width is the same 8 px inset on each side as the cells
        // below.
        f.setPointSize(fittingPointSize(f, title, c.width - 16, 13, 9));
        p.setFont(f);
        look::drawText(p, QRect(c.left + 8, 0, c.width - 16, height()), static_cast<int>(c.align),
                       title);
    }
}

GateLine::GateLine(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("lbl_Gate"));
}

void GateLine::setGate(bool open, const QString& line) {
    open_ = open;
    line_ = line;
    // The accessible name follows the line, so it reads the same as the painted text.
    setAccessibleName(line);
    update();
}

void GateLine::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), open_ ? QColor(18, 44, 28) : QColor(60, 14, 14));
    p.setPen(open_ ? look::kGood : look::kBad);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    look::paintGateSign(p, sign(), open_);
    QFont f = designFont(QStringLiteral("Arial"), 17, true);
    // The text starts at 60 px, right of the 40 px sign at x 8, and is shrunk from 17 down to 11
    // points to fit.
    f.setPointSize(fittingPointSize(f, line_, width() - 72, 17, 11));
    p.setFont(f);
    p.setPen(look::kText);
    look::drawText(p, rect().adjusted(60, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter, line_);
}

}  // namespace pcb::ui
