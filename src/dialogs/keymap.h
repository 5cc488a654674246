// The on-screen keyboard's key map: every key's tag, place and size in twips. The keypad
// picture is drawn from this table and the touch areas are placed from it, so the two always
// agree.
#pragma once

#include <QString>
#include <array>

namespace pcb::keys {

struct Key {
    int index;                     // lbl_Key(index)
    const char* tag;               // the key's meaning: one character, or a command "CMD_..."
    int left, top, width, height;  // twips
};

inline constexpr int kKeyCount = 53;
inline constexpr int kKeySize = 855;  // twips, every key unless its width is given
// The keypad picture and the keyboard window: 13500 x 8475 twips, 900 x 565 pixels.
inline constexpr int kPadWidthTwips = 13500;
inline constexpr int kPadHeightTwips = 8475;
inline constexpr int kPadWidthPx = 900;
inline constexpr int kPadHeightPx = 565;

const std::array<Key, kKeyCount>& keyMap();

QString keyTag(const Key& k);
bool isCommand(const QString& tag);  // a tag that holds "CMD" anywhere
// What the keypad picture shows on the key ("Q", "DEL", "CAPS", ...).
QString keyCaption(const Key& k);
// What a person reads for the touch area ("Key Q", "Delete", "Caps lock", "Enter"), in the
// station's language.
QString keyAccessibleName(const Key& k);

// The keypad picture as SVG text, 900 x 565 pixels, the keys at the places of the key map.
QString keypadSvg();

}  // namespace pcb::keys
