// Checking a loaded tray against the open batch, one scanned vial at a time. The technician
// scans each vial's label (a scanner types the work-order number, or the standard's name, and
// Enter) as it goes into the tray; a vial of the batch confirms its place, anything else is
// refused with what is wrong and changes nothing. The check belongs to one batch and lives as
// long as the station keeps that batch open; it never reaches the LIMS.
#pragma once

#include <QString>
#include <QStringList>
#include <map>
#include <vector>

#include "common/said.h"

namespace pcb {

class TrayCheck {
public:
    // The order in which the technician fills the tray: place by place from the lowest
    // position (the counter's own order), or any order.
    enum class Order { ByPlace, Any };

    enum class Outcome {
        Confirmed,   // the vial's place is confirmed and lit
        NotInBatch,  // no filled place holds the vial
        Twice,       // every place of the vial is confirmed already
        OutOfOrder,  // by place: a lower filled place is still waiting
        Ignored,     // no check running, or nothing but blanks scanned
    };

    struct Scan {
        Outcome outcome = Outcome::Ignored;
        QString vial;      // the scanned vial as compared
        int position = 0;  // the place confirmed, or where the vial belongs / was confirmed
        int waiting = 0;   // out of order: the place that comes first
        QString waitingVial;
    };

    // A vial's identifier as scanned or as a place holds it: blanks trimmed, a work-order
    // number of up to 8 digits padded with leading zeros to 8 (as the work-order search
    // takes it), letters in upper case.
    static QString vialId(const QString& text);

    // Starts a check of the batch (any text that names it) over its filled places, position
    // to sample id: nothing confirmed yet.
    void start(const QString& batch, const std::map<int, QString>& filled,
               Order order = Order::ByPlace);
    // The places of a batch as just loaded. A check of another batch ends; in the same batch
    // a place stays confirmed only while it still holds the vial it was confirmed with.
    void follow(const QString& batch, const std::map<int, QString>& filled);
    void stop();

    bool active() const { return active_; }
    Order order() const { return order_; }
    void setOrder(Order o) { order_ = o; }

    // One scanned label. Only Confirmed changes the check.
    Scan scan(const QString& typed);

    bool confirmed(int position) const { return confirmed_.count(position) != 0; }
    int confirmedCount() const { return static_cast<int>(confirmed_.size()); }
    int filledCount() const { return static_cast<int>(filled_.size()); }
    // The place the last good scan lit; 0 when none is lit.
    int lit() const { return lit_; }
    // The lowest filled place not yet confirmed; 0 when every one is.
    int next() const;

    // What the technician is told of a scan that changed nothing (which vial, what is wrong);
    // "" for a confirmed or ignored scan.
    static Said alertText(const Scan& s);
    // What the technician is told of a scan refused whole (a character or key no label holds,
    // or longer than a label can be): what was read, shown.
    static Said refusedText(const QString& shown, int length, bool tooLong);
    // A place in words: "position 17 (column 3, row 1)" on the tray's 13 columns of 8.
    static Said placeWords(int position);

    // The wrong scans of one open alert: the first one's text, then how many more came while
    // it was open and the last few of them.
    struct WrongScans {
        static constexpr int kLastShown = 3;
        Said first;
        int more = 0;
        QStringList last;  // the labels as shown, the latest at the end
        void add(const QString& label);
        Said text() const;
    };

private:
    std::vector<int> placesOf(const QString& vial) const;

    bool active_ = false;
    QString batch_;
    Order order_ = Order::ByPlace;
    std::map<int, QString> filled_;     // position -> vial id
    std::map<int, QString> confirmed_;  // position -> the vial id it was confirmed with
    int lit_ = 0;
};

}  // namespace pcb
