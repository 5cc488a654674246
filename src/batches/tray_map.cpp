/*
 * Builds the tray map of a batch from its sample records, draws it as one A4 landscape page, turns
 * that page into PDF bytes and saves those bytes beside the run file. fromRecords fills the 104
 * places, and the caller then sets the batch name, id, time and technician. pdf() hands a painter
 * to paint(), which draws the header, then each place through paintPlace at the rectangle cellRect
 * gives it, then the footer. The local Page class scales every length from points to device units,
 * so the same drawing serves any resolution.
 */
#include "batches/tray_map.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "batches/batch.h"
#include "batches/run_file.h"
#include "batches/sample_line.h"
#include "common/app_state.h"
#include "common/language.h"
#include "common/station_log.h"

namespace pcb {

namespace {

// Indexed by what sampleline::classOfPair returns, so that result must stay within these four
// entries. The names are only marked for translation here and are translated where fromRecords
// uses them.
const char* const kClassNames[] = {
    QT_TRANSLATE_NOOP("TrayMap", "LOW"), QT_TRANSLATE_NOOP("TrayMap", "MEDIUM"),
    QT_TRANSLATE_NOOP("TrayMap", "HIGH"), QT_TRANSLATE_NOOP("TrayMap", "VERY HIGH")};

// The page, in points.
constexpr double kMargin = 28;
// The grid starts just below the header's rule, which paint draws at 76 pt.
constexpr double kGridTop = 80;
// Room kept at the bottom for the signature line, which paint draws at height - kMargin - 10.
constexpr double kFooterHeight = 16;
constexpr double kGap = 4;  // between two places
// 13 columns of 8 rows give the 104 places of TrayMap::kPlaces.
constexpr int kColumns = 13;
constexpr int kRows = 8;

}  // namespace

// kind is compared in upper case because fromRecords upper-cases it. An id is also needed, so a
// STANDARD type with no id is not a standard.
bool TrayMap::Place::standard() const {
    return kind == QLatin1String("STANDARD") && !sampleId.isEmpty();
}

// Every one of the 104 places gets its position, even past the end of records, so places without a
// record stay empty at their right number.
TrayMap TrayMap::fromRecords(const std::vector<Samples>& records) {
    TrayMap map;
    for (int k = 1; k <= kPlaces; ++k) {
        Place& p = map.places.at(static_cast<std::size_t>(k - 1));
        p.position = k;
        if (k > static_cast<int>(records.size())) continue;
        const Samples& s = records[static_cast<std::size_t>(k - 1)];
        // A null Sample_ID gives an empty id rather than the text of a null value.
        const QString id = s.Sample_ID.isNull() ? QString() : conv::trim(s.Sample_ID.toText());
        const QString kind = conv::trim(s.Sample_Type).toUpper();
        // As the batch window paints it: a place without a sample type or id is empty.
        if (id.isEmpty() || kind.isEmpty()) continue;
        p.sampleId = id;
        p.kind = kind;
        const QString& line = s.Extra_1;
        // lineMissing is set only for places that hold an id and a type, and it leaves viscosity
        // and dilution empty.
        if (line.isEmpty()) {
            p.lineMissing = true;
            continue;
        }
        // Fields used: f[1] is compared with the record's id, f[2] and f[3] are joined by a comma
        // into the viscosity pair, and f[4] is the volume.
        const QStringList f = line.split(QLatin1Char(','));
        // The counter counts what the line says: a line that is not this place's, or names
        // another sample, is no line for this place.
        if (!runfile::lineProblem(line, k).isEmpty() || f[1] != id) {
            p.lineMissing = true;
            continue;
        }
        p.viscosity = QCoreApplication::translate(
            "TrayMap", kClassNames[sampleline::classOfPair(f[2] + QLatin1Char(',') + f[3])]);
        // A volume other than kStandardVolume, say "10", is shown as "NON-STD 10 mls".
        p.dilution = f[4] == sampleline::kStandardVolume
                         ? QCoreApplication::translate("TrayMap", "STANDARD")
                         : QCoreApplication::translate("TrayMap", "NON-STD %1 mls").arg(f[4]);
    }
    return map;
}

// Places 1 and 2 are never counted, even when records fill them. Any kind other than a standard,
// BLANK included, counts as a sample.
int TrayMap::sampleCount() const {
    int n = 0;
    for (const Place& p : places)
        if (p.used() && !p.sampleId.isEmpty() && !p.standard()) ++n;
    return n;
}

int TrayMap::standardCount() const {
    int n = 0;
    for (const Place& p : places)
        if (p.used() && p.standard()) ++n;
    return n;
}

namespace traymap {

QSizeF pageSize() {
    // A4 portrait (about 595 × 842 pt), turned to landscape.
    return QPageSize(QPageSize::A4).size(QPageSize::Point).transposed();
}

// Worked example: the pitch is about (841.9 - 56) / 13 ≈ 60.5 pt across and (595.3 - 124) / 8 ≈
// 58.9 pt down. Position 9 gives i = 8, c = 1, r = 0, the top of the second column. Each cell is
// inset by half a gap on every side, so position 1 is at (30, 82), about 56.5 × 54.9 pt.
QRectF cellRect(int position) {
    const QSizeF page = pageSize();
    const double pitchX = (page.width() - 2 * kMargin) / kColumns;
    const double pitchY = (page.height() - kMargin - kFooterHeight - kGridTop) / kRows;
    const int i = position - 1;  // numbered down each column, as on the batch window
    const int c = i / kRows;
    const int r = i % kRows;
    return {kMargin + pitchX * c + kGap / 2, kGridTop + pitchY * r + kGap / 2, pitchX - kGap,
            pitchY - kGap};
}

namespace {

// Draws in points whatever the device's resolution: every length goes through pt(), fonts
// are sized in points by the device itself.
class Page {
public:
    // k_ is device units per point, taken from the horizontal DPI alone and used for both axes. At
    // the PDF's 1200 dpi it is about 16.67.
    Page(QPainter& p, QStringList* overflowing)
        : p_(p), k_(p.device()->logicalDpiX() / 72.0), overflowing_(overflowing) {}

    QRectF pt(const QRectF& r) const {
        return {r.x() * k_, r.y() * k_, r.width() * k_, r.height() * k_};
    }
    double pt(double v) const { return v * k_; }

    static QFont font(double size, bool bold = false, bool italic = false) {
        // The SansSerif style hint lets another sans-serif face stand in when Liberation Sans is
        // not installed.
        QFont f(QStringLiteral("Liberation Sans"));
        f.setStyleHint(QFont::SansSerif);
        f.setPointSizeF(size);
        f.setBold(bold);
        f.setItalic(italic);
        return f;
    }

    // The text in the box, its font made smaller (to 4 pt at least) until it fits the width.
    void text(const QRectF& box, int flags, const QString& text, QFont f,
              const QColor& colour = Qt::black) {
        const QRectF dev = pt(box);
        // The font shrinks a quarter point at a time. An 11 pt id that is too wide is tried at
        // 10.75, then 10.5, and so on, stopping once the text fits or the size is 4 pt.
        while (f.pointSizeF() > 4.0 &&
               QFontMetricsF(f, p_.device()).horizontalAdvance(text) > dev.width())
            f.setPointSizeF(f.pointSizeF() - 0.25);
        // Measured again at the last size: only text still too wide is reported.
        if (overflowing_ && QFontMetricsF(f, p_.device()).horizontalAdvance(text) > dev.width())
            overflowing_->append(text);
        p_.setFont(f);
        p_.setPen(colour);
        // TextSingleLine keeps any newline from wrapping the text. The box's height is never
        // checked.
        p_.drawText(dev, flags | Qt::TextSingleLine, text);
    }

    void box(const QRectF& r, const QColor& fill, const QColor& line, double width) {
        // A width of 0 draws no outline, and an invalid fill colour draws no fill.
        p_.setPen(width > 0 ? QPen(line, pt(width)) : QPen(Qt::NoPen));
        p_.setBrush(fill.isValid() ? QBrush(fill) : QBrush(Qt::NoBrush));
        p_.drawRect(pt(r));
    }

    void line(QPointF a, QPointF b, const QColor& colour, double width) {
        p_.setPen(QPen(colour, pt(width)));
        p_.drawLine(QPointF(a.x() * k_, a.y() * k_), QPointF(b.x() * k_, b.y() * k_));
    }

private:
    QPainter& p_;
    double k_;
    QStringList* overflowing_;
};

// Places 1 and 2 (used() false) are drawn grey with "kept free" and nothing else. For the others,
// the border weight tells them apart: 2.2 for a standard, 0.9 for a filled place, 0.5 for an empty
// one.
void paintPlace(Page& page, const TrayMap::Place& place) {
    const QRectF r = cellRect(place.position);
    const double x = r.x(), y = r.y(), w = r.width(), h = r.height();
    const QString number = QString::number(place.position);
    if (!place.used()) {
        page.box(r, QColor(235, 235, 235), QColor(170, 170, 170), 0.5);
        page.text({x + 3, y + 2, w - 6, 12}, Qt::AlignLeft | Qt::AlignVCenter, number,
                  Page::font(9, true), QColor(140, 140, 140));
        page.text({x + 3, y + h / 2 - 5, w - 6, 10}, Qt::AlignCenter,
                  QCoreApplication::translate("TrayMap", "kept free"), Page::font(6.5, false, true),
                  QColor(110, 110, 110));
        return;
    }
    const bool standard = place.standard();
    const bool filled = !place.sampleId.isEmpty();
    page.box(r, Qt::white, filled ? Qt::black : QColor(150, 150, 150),
             standard ? 2.2 : (filled ? 0.9 : 0.5));

    // Row 1: the place number and the tick box.
    page.text({x + 3, y + 2, w - 20, 12}, Qt::AlignLeft | Qt::AlignVCenter, number,
              Page::font(9, true));
    // The tick box takes the top right corner, which is why the number's box above stops 20 pt
    // short of the cell's width.
    page.box({x + w - 13, y + 3, 10, 10}, Qt::white, Qt::black, 0.8);
    // An empty place shows only its number and its tick box.
    if (!filled) return;

    // Row 2: the sample id; rows 3 and 4: viscosity class and dilution.
    page.text({x + 3, y + 14, w - 6, 13}, Qt::AlignCenter, place.sampleId, Page::font(11, true));
    if (place.lineMissing) {
        page.text({x + 2, y + 27.5, w - 4, 8}, Qt::AlignCenter,
                  QCoreApplication::translate("TrayMap", "no sample line"),
                  Page::font(7, false, true));
    } else {
        page.text({x + 2, y + 27.5, w - 4, 8}, Qt::AlignCenter, place.viscosity, Page::font(7));
        page.text({x + 2, y + 35.5, w - 4, 8}, Qt::AlignCenter, place.dilution, Page::font(7));
    }
    // Row 5: the control standard's band.
    if (standard) {
        // The band fills the cell's bottom 9 pt. With a cell about 54.9 pt high, it starts near y
        // + 45.9, below the dilution row, which ends at y + 43.5.
        const QRectF band{x, y + h - 9, w, 9};
        page.box(band, Qt::black, Qt::black, 0);
        //: The band that marks the control standard's place; the legend names it too.
        page.text(band, Qt::AlignCenter, QCoreApplication::translate("TrayMap", "CONTROL"),
                  Page::font(6.5, true), Qt::white);
    }
}

}  // namespace

void paint(QPainter& painter, const TrayMap& map, QStringList* overflowing) {
    // save and restore leave the caller's painter as it was, render hints included.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    Page page(painter, overflowing);
    const QSizeF size = pageSize();
    const double right = size.width() - kMargin;
    const double width = right - kMargin;

    // Header: the title takes 70% of the width on the left and the batch id 30% on the right. The
    // next line splits 60/40 between the time and technician and the counts.
    page.text({kMargin, kMargin - 4, width * 0.7, 22}, Qt::AlignLeft | Qt::AlignVCenter,
              QCoreApplication::translate("TrayMap", "Tray map  %1").arg(map.batchName),
              Page::font(16, true));
    page.text(
        {kMargin + width * 0.7, kMargin - 4, width * 0.3, 22}, Qt::AlignRight | Qt::AlignVCenter,
        QCoreApplication::translate("TrayMap", "Batch id %1").arg(map.batchId), Page::font(10));
    const QString technician =
        map.technician.isEmpty() ? QStringLiteral("______________________") : map.technician;
    page.text({kMargin, 50, width * 0.6, 12}, Qt::AlignLeft | Qt::AlignVCenter,
              QCoreApplication::translate("TrayMap", "Made %1     Technician: %2")
                  .arg(i18n::dateTimeText(map.made), technician),
              Page::font(9));
    const int samples = map.sampleCount();
    const int standards = map.standardCount();
    // The singular text is chosen only for exactly one.
    const QString sampleWords =
        (samples == 1 ? QCoreApplication::translate("TrayMap", "%1 sample")
                      : QCoreApplication::translate("TrayMap", "%1 samples"))
            .arg(samples);
    const QString standardWords =
        (standards == 1 ? QCoreApplication::translate("TrayMap", "%1 control standard")
                        : QCoreApplication::translate("TrayMap", "%1 control standards"))
            .arg(standards);
    page.text({kMargin + width * 0.6, 50, width * 0.4, 12}, Qt::AlignRight | Qt::AlignVCenter,
              QCoreApplication::translate("TrayMap", "Instrument PC002     %1, %2")
                  .arg(sampleWords, standardWords),
              Page::font(9));
    page.text(
        {kMargin, 63, width, 11}, Qt::AlignLeft | Qt::AlignVCenter,
        QCoreApplication::translate("TrayMap",
                                    "Tick a place's box once its vial is checked in the tray. "
                                    "CONTROL marks the control standard. Positions 1 and 2 "
                                    "stay free."),
        Page::font(7.5, false, true));
    // The rule at 76 pt sits just above kGridTop.
    page.line({kMargin, 76}, {right, 76}, Qt::black, 0.6);

    for (const TrayMap::Place& place : map.places) paintPlace(page, place);

    page.text({kMargin, size.height() - kMargin - 10, width, 12}, Qt::AlignLeft | Qt::AlignVCenter,
              QCoreApplication::translate("TrayMap",
                                          "Checked by: ______________________     Signature: "
                                          "______________________     Date and time: "
                                          "________________"),
              Page::font(9));
    painter.restore();
}

QString title(const TrayMap& map) {
    return QCoreApplication::translate("TrayMap", "Tray map %1").arg(map.batchName);
}

QByteArray pdf(const TrayMap& map) {
    // The writer and the painter live in the inner scope. The painter is destroyed first and ends
    // the painting, then the writer, so the PDF is complete before the buffer is closed and read.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        // Zero margins put the device's origin at the page's top left, as paint requires.
        writer.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(0, 0, 0, 0)));
        // At 1200 dpi, Page draws about 16.67 device units per point.
        writer.setResolution(1200);
        writer.setTitle(title(map));
        writer.setCreator(QStringLiteral("pcbench"));
        QPainter painter(&writer);
        paint(painter, map);
    }
    buffer.close();
    return buffer.data();
}

}  // namespace traymap

TrayMapSaved saveTrayMapBesideRunFile(AppState& app, QString& exportFolder, const QByteArray& pdf) {
    TrayMapSaved out;
    const QString folder = runfile::locateFolder(app, exportFolder);
    const QString name = conv::trim(app.ActiveBatchName.toText());
    // The path is built before any check, so it is returned with every kind of result.
    out.path = folder + name + QStringLiteral(".pdf");
    // The folder is checked before the name, so a missing folder is reported even when the name is
    // also bad.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        out.kind = TrayMapSaved::Kind::FolderMissing;
        return out;
    }
    if (!runfile::isSafeBatchName(name)) {
        out.kind = TrayMapSaved::Kind::BadName;
        // The empty name and the unusable name get different messages. The name is escaped before
        // it goes into the text.
        out.error =
            name.isEmpty()
                ? Said(QT_TRANSLATE_NOOP("TrayMap",
                                         "The batch has no name: it cannot name the tray map."),
                       "TrayMap")
                : Said(QT_TRANSLATE_NOOP("TrayMap", "The batch name \"%1\" cannot name a file."),
                       "TrayMap")
                      .arg(stationlog::escaped(name));
        return out;
    }
    const runfile::WriteResult w = runfile::writePath(out.path, pdf);
    if (!w.ok) {
        // The failure is logged on one line, and the writer's error goes back to the caller as
        // plain text.
        qCWarning(lcRunFile).noquote() << QStringLiteral("tray map not written %1: %2")
                                              .arg(out.path, stationlog::oneLine(w.error));
        out.kind = TrayMapSaved::Kind::WriteFailed;
        out.error = Said::plain(w.error);
        return out;
    }
    // A written map is logged with its size in bytes.
    qCInfo(lcRunFile).noquote() << QStringLiteral("tray map written %1, %2 bytes")
                                       .arg(out.path, QString::number(pdf.size()));
    out.kind = TrayMapSaved::Kind::Written;
    return out;
}

}  // namespace pcb
