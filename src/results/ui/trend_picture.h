// The trend of a vial's component: its earlier results' three scale numbers (>=2, >=5, >=15 um)
// over time, each size a line with its own point shape (circle, square, triangle) and name in
// the legend, and this vial's result at the right end, ringed and named. Drawn with QPainter.
#pragma once

#include <QDateTime>
#include <QWidget>
#include <vector>

#include "results/review.h"

namespace pcb::ui {

class TrendPicture : public QWidget {
    Q_OBJECT
public:
    struct Point {
        QDateTime when;
        review::Scale scale;
    };
    explicit TrendPicture(QWidget* parent);

    // The history (oldest first) and this vial's result.
    void setPoints(std::vector<Point> history, const Point& thisResult, bool hasThis);
    void setMessage(const QString& text);  // instead of the picture: "No earlier result"

    // Where a point is drawn: history index k (or -1 for this result), size 0..2.
    QPointF pointAt(int k, int size) const;
    QRectF plot() const;
    static constexpr int kPointRadius = 7;
    static const std::array<QColor, 3>& sizeColours();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double xOf(const QDateTime& t) const;
    double yOf(int scale) const;
    std::vector<Point> history_;
    Point this_;
    bool hasThis_ = false;
    QString message_;
    int low_ = 0, high_ = 28;
    QDateTime first_, last_;
};

}  // namespace pcb::ui
