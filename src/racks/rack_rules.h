// The rules of the rack window that need no window: the colours of a position, the next
// position ready for work, the shortened rack description, the work-order font size and the
// layout arithmetic of the tray (all in twips).
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "common/app_state.h"
#include "common/value.h"

namespace pcb::rackrules {

inline constexpr std::uint32_t kSlate = rgb(44, 61, 77);  // default of every case
inline constexpr std::uint32_t kEmptyFill = rgb(91, 101, 110);
inline constexpr std::uint32_t kGreen = rgb(65, 203, 81);
inline constexpr std::uint32_t kPink = rgb(250, 79, 176);
inline constexpr std::uint32_t kOrange = rgb(255, 165, 0);
inline constexpr std::uint32_t kRed = rgb(230, 0, 0);
inline constexpr std::uint32_t kYellow = rgb(249, 254, 101);
inline constexpr std::uint32_t kLightGrey = rgb(187, 187, 187);
inline constexpr std::uint32_t kPanelBlue = rgb(23, 49, 74);

// Fill (fill true) or border colour of a position. doneBorderVanishes: the position is a
// loaded-as-done record while some position is selected (its border takes the panel colour).
std::uint32_t positionColour(bool fill, const QString& status, const QString& priority,
                             const Value& runNumber, bool doneBorderVanishes);

// The next position after lastPos (wrapping round) whose tag is "READY"; lastPos itself when
// none is, or when lastPos is negative.
std::int16_t nextReadyPosition(std::int16_t lastPos, const std::vector<QString>& tags);

// At most 15 characters of the description, then "..." (when the trimmed text is longer).
QString shortDescription(const QString& description);

// Work-order font size in points for a position width in twips: the whole points of a tenth
// of the width in pixels.
int workOrderPointSize(int rackWidthTwips);

struct Box {
    int left = 0, top = 0, width = 0, height = 0;
    int right() const { return left + width; }
    int bottom() const { return top + height; }
};

// The tray's layout for position size W x H (twips) and the offsets of Resize_Rack.
struct TrayLayout {
    Box panel;
    Box holder;
    std::array<Box, 20> positions;
};
inline constexpr int kPanelLeft = 150;  // twips: the rack panel's left edge on the window
TrayLayout trayLayout(int W, int H, int offsetX, int offsetY, int navButtonHeight, int holderWidth);
// Holder width when the positions already stand at their places (or will): the margin to the
// first column mirrored behind the fourth.
inline int holderWidthFor(int W, int offsetX) {
    return 4 * W + 75 * 15 + 2 * offsetX;
}

}  // namespace pcb::rackrules
