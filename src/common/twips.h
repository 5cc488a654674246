// Twips and pixels: the screen is pinned at 96 DPI and scale 1, so 15 twips make a pixel in
// each direction. Layout arithmetic stays in twips; widgets are placed in pixels.
#pragma once

#include <cmath>

namespace pcb {

inline constexpr int kTwipsPerPixelX = 15;
inline constexpr int kTwipsPerPixelY = 15;

// Twips to pixels: nearest pixel, halves to even, as the layout arithmetic rounds.
inline int twipsToPxX(double twips) {
    return static_cast<int>(std::nearbyint(twips / kTwipsPerPixelX));
}
inline int twipsToPxY(double twips) {
    return static_cast<int>(std::nearbyint(twips / kTwipsPerPixelY));
}
inline int pxToTwipsX(double px) {
    return static_cast<int>(std::nearbyint(px * kTwipsPerPixelX));
}
inline int pxToTwipsY(double px) {
    return static_cast<int>(std::nearbyint(px * kTwipsPerPixelY));
}

}  // namespace pcb
