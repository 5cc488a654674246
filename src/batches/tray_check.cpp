#include "batches/tray_check.h"

#include <QCoreApplication>
#include <QStringList>

#include "batches/scan_line.h"

namespace pcb {

namespace {

constexpr int kDigits = 8;

bool allDigits(const QString& s) {
    for (const QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return !s.isEmpty();
}

std::map<int, QString> normalised(const std::map<int, QString>& filled) {
    std::map<int, QString> out;
    for (const auto& [position, id] : filled) {
        const QString vial = TrayCheck::vialId(id);
        if (!vial.isEmpty()) out.emplace(position, vial);
    }
    return out;
}

}  // namespace

QString TrayCheck::vialId(const QString& text) {
    const QString t = text.trimmed();
    if (allDigits(t) && t.size() <= kDigits)
        return QString(kDigits - t.size(), QLatin1Char('0')) + t;
    return t.toUpper();
}

void TrayCheck::start(const QString& batch, const std::map<int, QString>& filled, Order order) {
    active_ = true;
    batch_ = batch;
    order_ = order;
    filled_ = normalised(filled);
    confirmed_.clear();
    lit_ = 0;
}

void TrayCheck::follow(const QString& batch, const std::map<int, QString>& filled) {
    if (!active_) return;
    if (batch != batch_) {
        stop();
        return;
    }
    filled_ = normalised(filled);
    for (auto it = confirmed_.begin(); it != confirmed_.end();) {
        const auto now = filled_.find(it->first);
        if (now == filled_.end() || now->second != it->second)
            it = confirmed_.erase(it);
        else
            ++it;
    }
    if (!confirmed(lit_)) lit_ = 0;
}

void TrayCheck::stop() {
    active_ = false;
    batch_.clear();
    filled_.clear();
    confirmed_.clear();
    lit_ = 0;
}

std::vector<int> TrayCheck::placesOf(const QString& vial) const {
    std::vector<int> out;
    for (const auto& [position, id] : filled_)
        if (id == vial) out.push_back(position);
    return out;
}

int TrayCheck::next() const {
    for (const auto& [position, id] : filled_)
        if (!confirmed(position)) return position;
    return 0;
}

TrayCheck::Scan TrayCheck::scan(const QString& typed) {
    Scan s;
    s.vial = vialId(typed);
    if (!active_ || s.vial.isEmpty()) return s;
    // A vial may stand in more than one place (the control standard): it fills its lowest
    // place still waiting.
    const std::vector<int> places = placesOf(s.vial);
    if (places.empty()) {
        s.outcome = Outcome::NotInBatch;
        return s;
    }
    int target = 0;
    for (int p : places) {
        if (!confirmed(p)) {
            target = p;
            break;
        }
    }
    if (target == 0) {
        s.outcome = Outcome::Twice;
        s.position = places.back();
        return s;
    }
    s.position = target;
    if (order_ == Order::ByPlace && next() != target) {
        s.outcome = Outcome::OutOfOrder;
        s.waiting = next();
        s.waitingVial = filled_.at(s.waiting);
        return s;
    }
    confirmed_[target] = s.vial;
    lit_ = target;
    s.outcome = Outcome::Confirmed;
    return s;
}

QString TrayCheck::placeWords(int position) {
    const int column = (position - 1) / 8 + 1;
    const int row = (position - 1) % 8 + 1;
    return QCoreApplication::translate("TrayCheck", "position %1 (column %2, row %3)")
        .arg(position)
        .arg(column)
        .arg(row);
}

QString TrayCheck::refusedText(const QString& shown, int length, bool tooLong) {
    if (tooLong)
        return QCoreApplication::translate("TrayCheck",
                                           "A scan of %1 characters was refused: a label has %2 "
                                           "at most. Nothing was confirmed; scan the vial "
                                           "again.\r\n\r\nRead: %3")
            .arg(QString::number(length), QString::number(ScanLine::kLongestLabel), shown);
    return QCoreApplication::translate("TrayCheck",
                                       "A scan was refused: it holds what no label holds. "
                                       "Nothing was confirmed; check the scanner's set-up and "
                                       "scan the vial again.\r\n\r\nRead: %1")
        .arg(shown);
}

void TrayCheck::WrongScans::add(const QString& label) {
    ++more;
    last.append(label);
    while (last.size() > kLastShown) last.removeFirst();
}

QString TrayCheck::WrongScans::text() const {
    if (more == 0) return first;
    const QString tail =
        more == 1
            ? QCoreApplication::translate(
                  "TrayCheck", "%1 more wrong scan while this message was open; the last: %2")
            : QCoreApplication::translate(
                  "TrayCheck", "%1 more wrong scans while this message was open; the last: %2");
    return first + QStringLiteral("\r\n\r\n") +
           tail.arg(QString::number(more), last.join(QStringLiteral(", ")));
}

QString TrayCheck::alertText(const Scan& s) {
    switch (s.outcome) {
        case Outcome::NotInBatch:
            return QCoreApplication::translate(
                       "TrayCheck", "Vial %1 is not in this batch. Keep it out of the tray.")
                .arg(s.vial);
        case Outcome::Twice:
            return QCoreApplication::translate(
                       "TrayCheck", "Vial %1 was scanned twice: it is already confirmed in %2.")
                .arg(s.vial, placeWords(s.position));
        case Outcome::OutOfOrder:
            return QCoreApplication::translate("TrayCheck",
                                               "Vial %1 is out of order: it goes in %2, but "
                                               "position %3 (vial %4) comes first.")
                .arg(s.vial, placeWords(s.position), QString::number(s.waiting), s.waitingVial);
        case Outcome::Confirmed:
        case Outcome::Ignored:
            break;
    }
    return QString();
}

}  // namespace pcb
