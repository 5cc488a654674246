// The batch window's tray without the window: the 104 places of the open batch (grid index i
// is position i + 1; places 0 and 1 are never shown), what each place shows (kind word,
// caption, colour, the sample id the LIMS gave for it), the rows of get_batch_samples decoded
// into places, the free place, the placement marker, and the sample line of a position. The
// batch window shows what this holds and forwards touches to it.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>

#include "common/app_state.h"
#include "common/value.h"

namespace pcb {

class Batch;
class ResultSet;

class BatchTray {
public:
    static constexpr int kPlaces = 104;
    static constexpr std::uint32_t kDarkGrey = rgb(64, 64, 64);
    static constexpr std::uint32_t kOrange = rgb(255, 128, 0);
    static constexpr std::uint32_t kRed = rgb(192, 0, 0);
    static constexpr std::uint32_t kLightGrey = rgb(224, 224, 224);

    struct Place {
        QString kind = QStringLiteral("EMPTY");  // "EMPTY", "SAMPLE", "STANDARD", "BLANK", ...
        QString caption;                         // "" or a CR LF followed by the sample id
        QString sampleId;  // the id the LIMS last gave for the place (kept when a row has none)
        std::uint32_t colour = kDarkGrey;
    };

    // The item being placed, as the window had it when it loaded.
    struct Item {
        QString sampleId;  // lab number or "PRCCTRL"
        QString kind;      // "SAMPLE" or "STANDARD"
        Value weight;
        Value batchId;
    };

    // What a touch on a place leads to: nothing, or the pre-dilution dialog for the place.
    struct Touch {
        bool opensDialog = false;
        Value batchPosition = Value::null();  // the 1-based position chosen, or null
    };

    explicit BatchTray(Batch& batch) : batch_(batch) {}

    // Called with a grid index that may not be coloured (below 0, or above 103 / 102 under
    // test group "KF"); the colour is left as it is and the marker step goes on.
    std::function<void(int)> onInvalidPlace;

    const Place& place(int i) const { return places_.at(static_cast<std::size_t>(i)); }
    int marked() const { return marked_; }
    // The caption of the Append/Undo button: "Undo" while a marker was set last.
    QString appendCaption() const {
        return undo_ ? QStringLiteral("Undo") : QStringLiteral("Append");
    }
    static bool shown(int i) { return i > 1; }

    // ---- loading ----
    // A fresh load: the item in hand, the test group, every place dark grey, no marker, then
    // the places cleared.
    void reset(const Item& item, const QString& testGroup);
    // Every place "EMPTY" with no caption; under "KF" place 0 is the orange "BLANK". Colours
    // (but that one) and the places' sample ids are left.
    void clear();
    // Clears, loads the batch's rows from the LIMS, completes the records to 104 and paints.
    void reload(const Value& batchId, const QString& instrumentId);
    // The last reload had the LIMS's answer (a statement that failed gives none).
    bool loaded() const { return loaded_; }
    // Paints the rows of get_batch_samples from the first; a row whose POSITION is not 1 to
    // 104 ends the painting. Closes the rows.
    void paint(ResultSet& rows);
    // Records of the open batch with a sample line (records 1 and 2 included).
    int sampleLineCount() const;
    // The shown places that show a sample id: position -> the id.
    std::map<int, QString> filledPlaces() const;

    // ---- placing ----
    // Lowest shown place whose kind, trimmed, is "EMPTY"; -1 when none is.
    int firstFree() const;
    void setMarker(int a);
    void clearMarker();
    // "APPEND" (any case): when a is not -1, moves the marker to a. Any other word: removes
    // the marker.
    void markerAction(int a, const QString& word);
    // A touch on place i in the window's mode ("DEFAULT" or "EDIT").
    Touch touch(int i, const QString& mode);
    // "Append": marks the first free place (-1 when there is none). The caller first checks
    // appendCaption(): "Undo" is markerAction(-1, "UNDO").
    int append();

    // The sample line of a position, composed only here: "" until a viscosity class and a
    // volume ("15" for the standard dilution) are chosen.
    static QString sampleLine(const QString& position, const QString& sampleId,
                              std::optional<int> viscosityClass, std::optional<QString> volume);

private:
    Place& at(int i) { return places_.at(static_cast<std::size_t>(i)); }
    void colour(int a, bool marked);

    Batch& batch_;
    Item item_;
    QString testGroup_;
    bool kf_ = false;
    int marked_ = -1;
    bool loaded_ = false;
    bool undo_ = false;
    std::array<Place, kPlaces> places_{};
};

}  // namespace pcb
