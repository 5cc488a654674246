// The rows of the results window, painted by one widget (one row per place of the batch, the
// control standard first): position, sample id, code, the seven counts per mL, the flags as
// signs and words, the state as a sign and words. A touch on a row reports it. The table is as
// tall as its rows and stands in a scroll area with a scroll bar a finger can use.
#pragma once

#include <QWidget>
#include <functional>

namespace pcb {
class TrayReview;
}

namespace pcb::ui {

class ResultsTable : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 64;
    static constexpr int kWidth = 1835;

    ResultsTable(TrayReview& tray, QWidget* parent);

    // Column edges (x) and titles, for the header above the rows.
    struct Column {
        int left, width;
        QString title() const;  // in the station's language
        const char* source;     // the title in English
        Qt::Alignment align;
    };
    static const std::vector<Column>& columns();
    enum Col { Pos, Sample, Code, C2, C5, C15, C25, C50, C100, C200, Flags, StateCol };

    // Where row i and one of its cells lie in the table.
    QRect rowRect(int i) const;
    QRect cell(int i, Col c) const;
    // The flag signs of row i lie here, one after another (for tests and for the detail).
    QRect flagSign(int i, int k) const;
    QRect stateSign(int i) const;
    int rowAt(int y) const;

    void rowChanged(int i) { update(rowRect(i)); }
    std::function<void(int)> onTouch;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    void paintRow(QPainter& p, int i);
    TrayReview& tray_;
};

// The header of the table: the columns' titles.
class ResultsHeader : public QWidget {
    Q_OBJECT
public:
    explicit ResultsHeader(QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override;
};

// The control line: the gate's sign and its one line.
class GateLine : public QWidget {
    Q_OBJECT
public:
    explicit GateLine(QWidget* parent);
    void setGate(bool open, const QString& line);
    bool isOpen() const { return open_; }
    QString text() const { return line_; }
    QRect sign() const { return QRect(8, (height() - 40) / 2, 40, 40); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool open_ = false;
    QString line_;
};

}  // namespace pcb::ui
