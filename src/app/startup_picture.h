// The station's first picture, drawn once at build time (pcbench-startup-art) from the splash
// picture and the quiet line under it, so that showing it needs neither the SVG renderer nor
// the font database: both cost more than a bare window takes to appear.
#pragma once

namespace pcb::startup {

// The splash picture at its own size, as the login window shows it.
constexpr int kSplashWidth = 640;
constexpr int kSplashHeight = 400;
// The line under it: 24 pixels below the picture, 40 high, centred.
constexpr int kLineGap = 24;
constexpr int kLineHeight = 40;
constexpr int kPictureWidth = kSplashWidth;
constexpr int kPictureHeight = kSplashHeight + kLineGap + kLineHeight;
// The line's words and look: Arial (Liberation Sans on Linux) 14 pt, grey on black.
constexpr char kLineText[] = "Connecting to the LIMS \u2026";
constexpr int kLinePointSize = 14;
constexpr int kLineGrey = 150;
// The picture in the program's resources: its pixels (32-bit 0xffRRGGBB, row after row,
// kPictureWidth by kPictureHeight) compressed with qCompress, so that reading it needs no
// image plugin (looking one up loads every image plugin installed).
// In English; in another language the picture with its words, when the station has one:
// ":/art/startup_<language>.pixels".
constexpr char kResource[] = ":/art/startup.pixels";

}  // namespace pcb::startup
