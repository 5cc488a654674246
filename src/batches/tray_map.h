// The tray map on paper: one A4 landscape page with the batch's name, when the map was made
// and by whom, and the counter's tray as the batch window shows it (13 columns of 8 places,
// numbered down each column) with each place's number, sample id, viscosity class and
// dilution (read from its sample line), the control standard marked, and an empty tick box
// per place for checking the vials on paper. Positions 1 and 2 are drawn as kept free: the
// batch never uses them.
//
// The page is drawn with QPainter on any paint device (the PDF here, a printer in the batch
// window); no widget is involved. Sizes are in points (1/72 inch) of the page.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

#include "common/said.h"

class QPainter;

namespace pcb {

class AppState;
class Samples;

struct TrayMap {
    static constexpr int kPlaces = 104;

    struct Place {
        int position = 0;  // 1 to 104
        QString sampleId;  // "" for an empty place
        QString kind;      // "SAMPLE", "STANDARD", "BLANK" or "" (empty)
        // As the page says them, in the station's language: the viscosity class ("LOW",
        // "MEDIUM", "HIGH", "VERY HIGH") and the dilution ("STANDARD" or "NON-STD 10 mls");
        // "" without a sample line.
        QString viscosity;
        QString dilution;
        bool lineMissing = false;  // a placed item whose sample line is absent or unreadable
        bool standard() const;     // the control standard
        bool used() const { return position > 2; }
    };

    QString batchName;
    QString batchId;
    QDateTime made;
    QString technician;  // "" leaves a line to write the name on
    std::array<Place, kPlaces> places{};

    // The map of a batch's records (record k is position k), as loaded by get_batch_samples.
    // Records past 104 are left out; a missing record is an empty place.
    static TrayMap fromRecords(const std::vector<Samples>& records);

    int sampleCount() const;    // placed samples (positions 3 to 104, standards excluded)
    int standardCount() const;  // placed control standards
};

namespace traymap {

// A4 landscape in points.
QSizeF pageSize();
// Where place `position` (1 to 104) is drawn on the page, in points from the top left.
QRectF cellRect(int position);

// Draws the page on the painter's device, which must hold a whole A4 landscape page from its
// top left corner (a PDF writer or a printer set to A4 landscape without margins). A text
// wider than its box is drawn smaller, down to 4 pt; any text that runs past its box even
// then is added to overflowing (when given).
void paint(QPainter& painter, const TrayMap& map, QStringList* overflowing = nullptr);

// The map's title: the PDF's and the print job's.
QString title(const TrayMap& map);
// The whole PDF file of the map.
QByteArray pdf(const TrayMap& map);

}  // namespace traymap

// "Tray map" in the batch window: the PDF goes into the run file's folder beside the run
// file, under the same base name with ".pdf": the folder the LIMS names now (kept in
// exportFolder as Save to File keeps it), the trimmed batch name. Written like the run file
// (temporary file, then one rename; a link at the name is replaced, never followed).
struct TrayMapSaved {
    enum class Kind { FolderMissing, BadName, WriteFailed, Written };
    Kind kind = Kind::FolderMissing;
    QString path;
    Said error;  // BadName, WriteFailed: why
};
TrayMapSaved saveTrayMapBesideRunFile(AppState& app, QString& exportFolder, const QByteArray& pdf);

}  // namespace pcb
