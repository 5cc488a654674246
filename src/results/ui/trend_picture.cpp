/*
 * Draws the trend of a component as three lines, one for each particle size, with this vial's
 * result at the end of each line, ringed and labelled. setPoints stores the points, finds the
 * earliest and latest dates and the range of scale numbers, then asks for a repaint. pointAt turns
 * a point into widget coordinates through xOf and yOf and is shared by paintEvent and outside
 * callers. A message set with setMessage replaces the whole picture until setPoints is called
 * again.
 */
#include "results/ui/trend_picture.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "common/language.h"
#include "common/ui/fonts.h"
#include "results/ui/results_look.h"

namespace pcb::ui {

namespace look = results_look;

namespace {
// Legend names in the same order as the sizes 0..2 of a Scale.
const std::array<const char*, 3> kNames = {"\u22652 \u00b5m", "\u22655 \u00b5m",
                                           "\u226515 \u00b5m"};

// The point's own shape per size: circle, square, triangle.
void shapeAt(QPainter& p, const QPointF& c, int size, double r) {
    // Any size above 1 draws a triangle.
    switch (size) {
        case 0:
            p.drawEllipse(c, r, r);
            return;
        case 1:
            p.drawRect(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r));
            return;
        default: {
            QPolygonF t;
            t << QPointF(c.x(), c.y() - r * 1.2) << QPointF(c.x() + r * 1.1, c.y() + r * 0.9)
              << QPointF(c.x() - r * 1.1, c.y() + r * 0.9);
            p.drawPolygon(t);
        }
    }
}
}  // namespace

const std::array<QColor, 3>& TrendPicture::sizeColours() {
    static const std::array<QColor, 3> c = {QColor(80, 170, 255), QColor(255, 128, 0),
                                            QColor(230, 230, 230)};
    return c;
}

TrendPicture::TrendPicture(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pic_Trend"));
    setAccessibleName(tr("Trend of the component's results"));
}

// Setting points clears a message, so the picture shows again.
void TrendPicture::setPoints(std::vector<Point> history, const Point& thisResult, bool hasThis) {
    history_ = std::move(history);
    this_ = thisResult;
    hasThis_ = hasThis;
    message_.clear();
    std::vector<int> all;
    first_ = last_ = QDateTime();
    // Gathers every scale number that is present, and the earliest and latest valid dates, from
    // both the history and this result.
    const auto take = [&](const Point& pt) {
        for (const auto& n : pt.scale)
            if (n) all.push_back(*n);
        if (pt.when.isValid()) {
            if (!first_.isValid() || pt.when < first_) first_ = pt.when;
            if (!last_.isValid() || pt.when > last_) last_ = pt.when;
        }
    };
    for (const Point& pt : history_) take(pt);
    if (hasThis_) take(this_);
    // The range is one wider than the values on each side, never below 0, and at least 4 wide:
    // 12..17 gives 11..18, while a single 14 gives 13..15, widened to 13..17. With no values, the
    // previous range (at first 0..28) stays.
    if (!all.empty()) {
        low_ = std::max(0, *std::min_element(all.begin(), all.end()) - 1);
        high_ = *std::max_element(all.begin(), all.end()) + 1;
        if (high_ - low_ < 4) high_ = low_ + 4;
    }
    update();
}

void TrendPicture::setMessage(const QString& text) {
    message_ = text;
    update();
}

QRectF TrendPicture::plot() const {
    // 56 px on the left for the scale labels, 16 px at the top, 24 px on the right, and 70 px
    // below for the dates and the legend.
    return QRectF(56, 16, width() - 56 - 24, height() - 16 - 70);
}

double TrendPicture::xOf(const QDateTime& t) const {
    const QRectF pl = plot();
    // Points in time order, evenly spaced when the dates are missing or all the same.
    if (!first_.isValid() || !last_.isValid() || first_ == last_ || !t.isValid())
        return pl.center().x();
    // The time's fraction of the span from first to last, placed inside a 20 px inset on each
    // side: halfway in time on a 440 px plot gives left + 20 + 0.5 * 400 = left + 220.
    const double f = static_cast<double>(first_.secsTo(t)) / first_.secsTo(last_);
    return pl.left() + 20 + f * (pl.width() - 40);
}

double TrendPicture::yOf(int scale) const {
    const QRectF pl = plot();
    // low_ sits on the plot's bottom edge and high_ on its top edge; the divisor is kept at least
    // 1.
    return pl.bottom() - (scale - low_) * pl.height() / std::max(1, high_ - low_);
}

QPointF TrendPicture::pointAt(int k, int size) const {
    const Point& pt = k < 0 ? this_ : history_.at(static_cast<std::size_t>(k));
    const auto& n = pt.scale[static_cast<std::size_t>(size)];
    double x = xOf(pt.when);
    // Without a spread of dates, points are spaced by index instead. count includes this result,
    // so it takes the last slot: 3 history points plus this result give fractions 0, 1/3, 2/3 and
    // 1.
    if (!first_.isValid() || first_ == last_) {
        // No dates to go by: the history evenly, this result at the right.
        const QRectF pl = plot();
        const int count = static_cast<int>(history_.size()) + (hasThis_ ? 1 : 0);
        const int index = k < 0 ? count - 1 : k;
        x = pl.left() + 20 + (count <= 1 ? 0.5 : double(index) / (count - 1)) * (pl.width() - 40);
    }
    // A missing size gives y = -1. Every value present lies inside the range, so a real point is
    // never above the plot; paintEvent uses the negative y to skip the point.
    return QPointF(x, n ? yOf(*n) : -1);
}

void TrendPicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), look::kPanel);
    const QRectF pl = plot();
    p.setFont(designFont(QStringLiteral("Arial"), 11, false));
    if (!message_.isEmpty()) {
        p.setPen(look::kDim);
        p.setFont(designFont(QStringLiteral("Arial"), 15, true));
        look::drawText(p, rect(), Qt::AlignCenter | Qt::TextWordWrap, message_);
        return;
    }
    // Grid: a line per scale number, labelled.
    for (int n = low_; n <= high_; ++n) {
        const double y = yOf(n);
        p.setPen(QColor(50, 62, 74));
        p.drawLine(QPointF(pl.left(), y), QPointF(pl.right(), y));
        p.setPen(look::kDim);
        p.drawText(QRectF(0, y - 10, pl.left() - 8, 20), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(n));
    }
    p.setPen(look::kDim);
    if (first_.isValid())
        p.drawText(QRectF(pl.left(), pl.bottom() + 4, 200, 20), Qt::AlignLeft,
                   i18n::dateText(first_.date()));
    // The end date is shown only when it differs from the start date, so a single day is not
    // labelled twice.
    if (last_.isValid() && last_ != first_)
        p.drawText(QRectF(pl.right() - 200, pl.bottom() + 4, 200, 20), Qt::AlignRight,
                   i18n::dateText(last_.date()));

    const int count = static_cast<int>(history_.size());
    for (int s = 0; s < 3; ++s) {
        const QColor c = sizeColours()[static_cast<std::size_t>(s)];
        QPainterPath line;
        bool started = false;
        // Runs through the history oldest first; the extra last step (k == count) stands for this
        // result, so the line ends on it. Missing values are skipped, which joins the line across
        // the gap.
        for (int k = -1 + 1; k <= count; ++k) {
            const int index = k < count ? k : -1;
            if (index < 0 && !hasThis_) break;
            const QPointF pt = pointAt(index, s);
            if (pt.y() < 0) continue;
            if (!started)
                line.moveTo(pt);
            else
                line.lineTo(pt);
            started = true;
        }
        p.setPen(QPen(c, 2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(line);
        p.setBrush(c);
        p.setPen(QPen(Qt::black, 1));
        // Only the history points are drawn here; this result is drawn after all three lines, so
        // it lies on top of them.
        for (int k = 0; k < count; ++k) {
            const QPointF pt = pointAt(k, s);
            if (pt.y() >= 0) shapeAt(p, pt, s, kPointRadius);
        }
    }
    // This result: larger points, ringed, named.
    if (hasThis_) {
        for (int s = 0; s < 3; ++s) {
            const QPointF pt = pointAt(-1, s);
            if (pt.y() < 0) continue;
            p.setBrush(sizeColours()[static_cast<std::size_t>(s)]);
            p.setPen(QPen(Qt::black, 1));
            shapeAt(p, pt, s, kPointRadius + 2);
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(look::kAmber, 3));
            p.drawEllipse(pt, kPointRadius + 8, kPointRadius + 8);
        }
        // The label goes above and to the left of the ≥2 point. If that value is missing, y is -1
        // and the label is kept at the top edge.
        const QPointF top = pointAt(-1, 0);
        p.setPen(look::kAmber);
        p.setFont(designFont(QStringLiteral("Arial"), 11, true));
        look::drawText(p, QRect(int(top.x()) - 248, int(std::max(0.0, top.y() - 40)), 240, 20),
                       Qt::AlignRight | Qt::AlignVCenter, tr("this vial"));
    }
    // Legend: shape, colour and the size in words.
    double x = pl.left();
    const double y = height() - 24;
    p.setFont(designFont(QStringLiteral("Arial"), 12, true));
    // Each legend entry takes 130 px, and the ring that marks this vial follows the three entries.
    for (int s = 0; s < 3; ++s) {
        p.setBrush(sizeColours()[static_cast<std::size_t>(s)]);
        p.setPen(QPen(Qt::black, 1));
        shapeAt(p, QPointF(x + 8, y), s, kPointRadius);
        p.setPen(look::kText);
        p.drawText(QRectF(x + 22, y - 12, 110, 24), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromUtf8(kNames[static_cast<std::size_t>(s)]));
        x += 130;
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(look::kAmber, 3));
    p.drawEllipse(QPointF(x + 10, y), 10, 10);
    p.setPen(look::kText);
    look::drawText(p, QRect(int(x) + 28, int(y) - 12, width() - int(x) - 32, 24),
                   Qt::AlignLeft | Qt::AlignVCenter, tr("this vial"));
}

}  // namespace pcb::ui
