/*
 * Drawing helpers for the results screens: fitting text into labels and buttons, the state, flag
 * and gate signs, and the colour for each review state. drawText paints and, while a list is
 * registered through notePaintedTexts, also records each non-empty text with its room and bounding
 * rect; registering nullptr stops the recording. fittingSize and setCaption build on
 * fittingPointSize, first trying one line and then wrapping or splitting. paintGateSign reuses the
 * Sent sign for an open gate, so an open gate and a sent vial look the same.
 */
#include "results/ui/results_look.h"

#include <QPainterPath>
#include <QPolygonF>
#include <cmath>

#include "common/ui/controls.h"
#include "common/ui/fonts.h"

namespace pcb::ui::results_look {

using review::State;

namespace {
// Sized in pixels from size, never below 8 px, so that very small signs keep a legible letter.
void letterIn(QPainter& p, const QRectF& r, const QString& letter, const QColor& c, double size) {
    QFont f = designFont(QStringLiteral("Arial"), 10, true);
    f.setPixelSize(std::max(8, static_cast<int>(size)));
    p.setFont(f);
    p.setPen(c);
    p.drawText(r, Qt::AlignCenter, letter);
}
}  // namespace

namespace {
// One pointer for the whole file, shared by every drawText call. The caller owns the list, which
// must outlive the recording.
std::vector<PaintedText>* noted = nullptr;
}

void notePaintedTexts(std::vector<PaintedText>* list) {
    noted = list;
}

void drawText(QPainter& p, const QRect& room, int flags, const QString& text) {
    p.drawText(room, flags, text);
    // Empty text is painted but not recorded.
    if (noted && !text.isEmpty()) noted->push_back({text, room, p.boundingRect(room, flags, text)});
}

// Returns the one-line size when the text fits the width at that size. Otherwise it tries
// word-wrapped sizes from points down, returning the first whose wrapped height fits the room. The
// floor itself is never measured and is returned when nothing larger fits.
int fittingSize(QFont font, const QString& text, const QRect& room, int points, int floorPoints) {
    const int oneLine = fittingPointSize(font, text, room.width(), points, floorPoints);
    font.setPointSize(oneLine);
    if (QFontMetrics(font).horizontalAdvance(text) <= room.width()) return oneLine;
    for (int size = points; size > floorPoints; --size) {
        font.setPointSize(size);
        if (QFontMetrics(font).boundingRect(room, Qt::TextWordWrap, text).height() <= room.height())
            return size;
    }
    return floorPoints;
}

// A split is tried when one line is still too wide or has shrunk by more than 3 points. For
// example, with points 17 and a one-line fit of 13, 13 < 14 leads to trying two lines.
void setCaption(FlatButton* b, const QString& text, int points, int floorPoints) {
    const int room = b->width() - 16;
    QFont f = b->font();
    f.setPointSize(fittingPointSize(f, text, room, points, floorPoints));
    QString shown = text;
    if (QFontMetrics(f).horizontalAdvance(text) > room || f.pointSize() < points - 3) {
        // Two lines, split at the space nearest the middle, each as large as the room allows.
        qsizetype cut = -1;
        // Picks the space nearest the middle, with ties going to the earlier space because the
        // comparison is strict. For "Hold the test" (13 chars, middle 6), the spaces at 4 and 8
        // both lie 2 away, so the cut is at 4. A cut at index 0 is not used.
        for (qsizetype i = 0; i < text.size(); ++i)
            if (text[i] == QLatin1Char(' ') &&
                (cut < 0 || std::abs(i - text.size() / 2) < std::abs(cut - text.size() / 2)))
                cut = i;
        if (cut > 0) {
            const QString first = text.left(cut), second = text.mid(cut + 1);
            const QString wider = QFontMetrics(f).horizontalAdvance(first) >=
                                          QFontMetrics(f).horizontalAdvance(second)
                                      ? first
                                      : second;
            QFont two = f;
            // Both lines share one font, so the size is fitted to the wider half.
            two.setPointSize(fittingPointSize(two, wider, room, points, floorPoints));
            // Two lines only where they are larger than one, and where they fit the height.
            if (two.pointSize() > f.pointSize() &&
                QFontMetrics(two).lineSpacing() * 2 <= b->height()) {
                f = two;
                shown = first + QLatin1Char('\n') + second;
            }
        }
    }
    b->setFont(f);
    b->setText(shown);
    // The touch name gets the unsplit text, so lookups by caption do not depend on where a line
    // was split.
    setTouchName(b, text);
}

// A flag-coloured triangle inset by 1 px, with the flag's letter in its lower part: it starts 28%
// down and is half the box height.
void paintFlagSign(QPainter& p, const QRect& box, review::Flag f) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(box);
    QPolygonF tri;
    tri << QPointF(r.center().x(), r.top() + 1) << QPointF(r.right() - 1, r.bottom() - 1)
        << QPointF(r.left() + 1, r.bottom() - 1);
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(kFlag);
    p.drawPolygon(tri);
    letterIn(p, r.adjusted(0, r.height() * 0.28, 0, 0), review::flagMark(f), Qt::black,
             r.height() * 0.5);
    p.restore();
}

QColor stateColour(State s) {
    switch (s) {
        case State::Sent:
            return kGood;
        case State::Refused:
        case State::Unconfirmed:
            return kBad;
        case State::ToReview:
            return kAmber;
        case State::Retest:
        case State::Removed:
        case State::NotAwaited:
            return QColor(90, 160, 230);
        case State::NotSendable:
            return kDim;
        case State::ToSend:
        case State::Sending:
            return kText;
    }
    // Reached only for a value outside the listed states.
    return kText;
}

// Each state has its own shape in its stateColour: a filled disc with a tick, a filled square with
// a cross, a ring with "?", an empty or filled ring, an open arc with "R", or a flat line.
void paintStateSign(QPainter& p, const QRect& box, State s) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(box).adjusted(2, 2, -2, -2);
    const QColor c = stateColour(s);
    QPen pen(c, 3);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (s) {
        case State::Sent: {
            p.setBrush(c);
            p.setPen(Qt::NoPen);
            p.drawEllipse(r);
            QPen tick(Qt::white, 3);
            tick.setCapStyle(Qt::RoundCap);
            p.setPen(tick);
            p.drawPolyline(
                QPolygonF{QPointF(r.left() + r.width() * 0.25, r.center().y()),
                          QPointF(r.left() + r.width() * 0.45, r.bottom() - r.height() * 0.25),
                          QPointF(r.right() - r.width() * 0.22, r.top() + r.height() * 0.28)});
            break;
        }
        case State::Refused:
        case State::Unconfirmed: {
            p.setBrush(c);
            p.setPen(Qt::NoPen);
            p.drawRect(r);
            QPen x(Qt::white, 3);
            p.setPen(x);
            const QRectF in = r.adjusted(r.width() * 0.25, r.height() * 0.25, -r.width() * 0.25,
                                         -r.height() * 0.25);
            p.drawLine(in.topLeft(), in.bottomRight());
            p.drawLine(in.topRight(), in.bottomLeft());
            break;
        }
        case State::ToReview:
            p.drawEllipse(r);
            letterIn(p, r, QStringLiteral("?"), c, r.height() * 0.75);
            break;
        case State::ToSend:
        case State::Sending:
            p.drawEllipse(r);
            if (s == State::Sending) {
                p.setBrush(c);
                p.drawEllipse(r.adjusted(r.width() * 0.3, r.height() * 0.3, -r.width() * 0.3,
                                         -r.height() * 0.3));
            }
            break;
        case State::Retest:
            // Qt angles are in sixteenths of a degree: the arc starts at 30° and spans 300°, which
            // leaves a 60° gap on the right.
            p.drawArc(r, 30 * 16, 300 * 16);
            letterIn(p, r, QStringLiteral("R"), c, r.height() * 0.55);
            break;
        case State::Removed:
        case State::NotAwaited:
        case State::NotSendable:
            p.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
            break;
    }
    p.restore();
}

// Closed gate: an octagon with vertices at 22.5°+45°k, which puts its flat sides at the top,
// bottom and sides, with a white cross inset by 30%.
void paintGateSign(QPainter& p, const QRect& box, bool open) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(box).adjusted(2, 2, -2, -2);
    if (open) {
        paintStateSign(p, box, State::Sent);
    } else {
        QPolygonF oct;
        for (int k = 0; k < 8; ++k) {
            const double a = (22.5 + 45.0 * k) * M_PI / 180.0;
            oct << QPointF(r.center().x() + r.width() / 2 * std::cos(a),
                           r.center().y() + r.height() / 2 * std::sin(a));
        }
        p.setPen(Qt::NoPen);
        p.setBrush(kBad);
        p.drawPolygon(oct);
        QPen x(Qt::white, 4);
        x.setCapStyle(Qt::RoundCap);
        p.setPen(x);
        const QRectF in =
            r.adjusted(r.width() * 0.3, r.height() * 0.3, -r.width() * 0.3, -r.height() * 0.3);
        p.drawLine(in.topLeft(), in.bottomRight());
        p.drawLine(in.topRight(), in.bottomLeft());
    }
    p.restore();
}

}  // namespace pcb::ui::results_look
