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

Said TrayCheck::placeWords(int position) {
    const int column = (position - 1) / 8 + 1;
    const int row = (position - 1) % 8 + 1;
    return Said(QT_TRANSLATE_NOOP("TrayCheck", "position %1 (column %2, row %3)"), "TrayCheck")
        .arg(position)
        .arg(column)
        .arg(row);
}

Said TrayCheck::refusedText(const QString& shown, int length, bool tooLong) {
    if (tooLong)
        return Said(QT_TRANSLATE_NOOP("TrayCheck",
                                      "A scan of %1 characters was refused: a label has %2 "
                                      "at most. Nothing was confirmed; scan the vial "
                                      "again.\r\n\r\nRead: %3"),
                    "TrayCheck")
            .arg(QString::number(length), QString::number(ScanLine::kLongestLabel))
            .arg(shown);
    return Said(QT_TRANSLATE_NOOP("TrayCheck",
                                  "A scan was refused: it holds what no label holds. "
                                  "Nothing was confirmed; check the scanner's set-up and "
                                  "scan the vial again.\r\n\r\nRead: %1"),
                "TrayCheck")
        .arg(shown);
}

void TrayCheck::WrongScans::add(const QString& label) {
    ++more;
    last.append(label);
    while (last.size() > kLastShown) last.removeFirst();
}

Said TrayCheck::WrongScans::text() const {
    if (more == 0) return first;
    const Said tail =
        more == 1 ? Said(QT_TRANSLATE_NOOP("TrayCheck",
                                           "%1 more wrong scan while this message was open; the "
                                           "last: %2"),
                         "TrayCheck")
                  : Said(QT_TRANSLATE_NOOP("TrayCheck",
                                           "%1 more wrong scans while this message was open; the "
                                           "last: %2"),
                         "TrayCheck");
    return first + Said::plain(QStringLiteral("\r\n\r\n")) +
           tail.arg(QString::number(more), last.join(QStringLiteral(", ")));
}

Said TrayCheck::alertText(const Scan& s) {
    switch (s.outcome) {
        case Outcome::NotInBatch:
            return Said(QT_TRANSLATE_NOOP("TrayCheck",
                                          "Vial %1 is not in this batch. Keep it out of the tray."),
                        "TrayCheck")
                .arg(s.vial);
        case Outcome::Twice:
            return Said(QT_TRANSLATE_NOOP(
                            "TrayCheck",
                            "Vial %1 was scanned twice: it is already confirmed in %2."),
                        "TrayCheck")
                .args({Said::plain(s.vial), placeWords(s.position)});
        case Outcome::OutOfOrder:
            return Said(QT_TRANSLATE_NOOP("TrayCheck",
                                          "Vial %1 is out of order: it goes in %2, but "
                                          "position %3 (vial %4) comes first."),
                        "TrayCheck")
                .args({Said::plain(s.vial), placeWords(s.position),
                       Said::plain(QString::number(s.waiting)), Said::plain(s.waitingVial)});
        case Outcome::Confirmed:
        case Outcome::Ignored:
            break;
    }
    return Said();
}

}  // namespace pcb
