/*
 * Stateless rules of the rack window: each function takes everything it needs as arguments and
 * returns a value. The window and its tests therefore share one colour choice, one wrap-around
 * search for a READY position, one description cut, one work-order font size and one tray geometry
 * in twips.
 */
#include "racks/rack_rules.h"

#include <cmath>

#include "common/twips.h"

namespace pcb::rackrules {

std::uint32_t positionColour(bool fill, const QString& status, const QString& priority,
                             const Value& runNumber, bool doneBorderVanishes) {
    // A non-numeric run number becomes nullopt, so neither first-run green nor retest yellow can
    // match: READY, NORMAL and run "" fall through to slate.
    const std::optional<double> run = runNumber.isNumeric() ? runNumber.toDouble() : std::nullopt;
    if (status == QLatin1String("READY")) {
        if (fill) return kSlate;
        // The tests run in this order, so a NORMAL retest (run 2) skips the priority colours and
        // gets yellow, while a RUSH retest stays pink.
        if (priority == QLatin1String("NORMAL") && run && *run == 1) return kGreen;
        if (priority == QLatin1String("RUSH")) return kPink;
        if (priority == QLatin1String("CRITICAL")) return kOrange;
        if (priority == QLatin1String("URGENT")) return kRed;
        if (run && *run > 1) return kYellow;
        return kSlate;
    }
    if (status == QLatin1String("DONE")) {
        if (fill) return kSlate;
        return doneBorderVanishes ? kPanelBlue : kLightGrey;
    }
    return fill ? kEmptyFill : kSlate;
}

std::int16_t nextReadyPosition(std::int16_t lastPos, const std::vector<QString>& tags) {
    if (lastPos < 0) return lastPos;
    const int n = static_cast<int>(tags.size());
    auto ready = [&](int i) { return tags[static_cast<std::size_t>(i)] == QLatin1String("READY"); };
    // For lastPos 3 with READY only at 1, the forward scan finds nothing and the wrap-around scan
    // returns 1.
    for (int i = lastPos + 1; i < n; ++i)
        if (ready(i)) return static_cast<std::int16_t>(i);
    for (int i = 0; i <= lastPos && i < n; ++i)
        if (ready(i)) return static_cast<std::int16_t>(i);
    return lastPos;
}

QString shortDescription(const QString& description) {
    // The length is tested on the trimmed text, but the cut keeps 15 characters of the untrimmed
    // one, leading spaces included.
    if (conv::trim(description).size() > 15) return description.left(15) + QStringLiteral("...");
    return description;
}

int workOrderPointSize(int rackWidthTwips) {
    // The whole points of the size (1725 twips, 11.5, gives the window's 11 points).
    return static_cast<int>(std::floor(double(rackWidthTwips) / kTwipsPerPixelX / 10.0));
}

TrayLayout trayLayout(int W, int H, int offsetX, int offsetY, int navButtonHeight,
                      int holderWidth) {
    const int px = kTwipsPerPixelX, py = kTwipsPerPixelY;
    TrayLayout t;
    t.panel.top = offsetY;
    t.panel.left = kPanelLeft;
    // Each of the five rows has 15 pixels above it, plus 15 below the last: 6 × 15 = 90.
    t.holder.height = 5 * H + 90 * py;
    t.holder.width = holderWidth;
    t.holder.top = offsetY + navButtonHeight + 10 * py;
    t.holder.left = t.panel.left + 5 * px;
    t.panel.width = t.holder.width + 10 * px;
    t.panel.height = t.holder.height + 83 * py;
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 4; ++c) {
            Box& b = t.positions[static_cast<std::size_t>(4 * r + c)];
            b.top = t.holder.top + 15 * py * (r + 1) + H * r;
            b.left = t.holder.left + 15 * px + (W + 15 * px) * c + offsetX;
            b.width = W;
            b.height = H;
        }
    return t;
}

}  // namespace pcb::rackrules
