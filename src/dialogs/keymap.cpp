#include "dialogs/keymap.h"

#include <QCoreApplication>
#include <QStringList>

namespace pcb::keys {

namespace {
constexpr int S = kKeySize;
// Rows top to bottom, keys left to right; the index runs on from row to row.
constexpr std::array<Key, kKeyCount> kMap{{
    {0, "`", 480, 2920, S, S},
    {1, "1", 1560, 2920, S, S},
    {2, "2", 2580, 2920, S, S},
    {3, "3", 3630, 2920, S, S},
    {4, "4", 4710, 2920, S, S},
    {5, "5", 5760, 2920, S, S},
    {6, "6", 6810, 2920, S, S},
    {7, "7", 7860, 2920, S, S},
    {8, "8", 8940, 2920, S, S},
    {9, "9", 10020, 2920, S, S},
    {10, "0", 11070, 2920, S, S},
    {11, "+", 12150, 2920, S, S},

    {12, "Q", 480, 3990, 1365, S},
    {13, "W", 2070, 3990, S, S},
    {14, "E", 3150, 3990, S, S},
    {15, "R", 4200, 3990, S, S},
    {16, "T", 5250, 3990, S, S},
    {17, "Y", 6300, 3990, S, S},
    {18, "U", 7350, 3990, S, S},
    {19, "I", 8430, 3990, S, S},
    {20, "O", 9480, 3990, S, S},
    {21, "P", 10530, 3990, S, S},
    {22, "CMD_DELETE", 11610, 3990, 1365, S},

    {23, "-", 480, 5040, S, S},
    {24, "A", 1560, 5040, S, S},
    {25, "S", 2610, 5040, S, S},
    {26, "D", 3690, 5040, S, S},
    {27, "F", 4710, 5040, S, S},
    {28, "G", 5790, 5040, S, S},
    {29, "H", 6840, 5040, S, S},
    {30, "J", 7890, 5040, S, S},
    {31, "K", 8940, 5040, S, S},
    {32, "L", 10020, 5040, S, S},
    {33, ":", 11070, 5040, S, S},
    {34, "'", 12150, 5040, S, S},

    {35, "Z", 480, 6090, 1365, S},
    {36, "X", 2100, 6090, S, S},
    {37, "C", 3150, 6090, S, S},
    {38, "V", 4200, 6090, S, S},
    {39, "B", 5250, 6090, S, S},
    {40, "N", 6330, 6090, S, S},
    {41, "M", 7350, 6090, S, S},
    {42, ",", 8430, 6090, S, S},
    {43, ".", 9510, 6090, S, S},
    {44, "?", 10560, 6090, S, S},
    {45, "CMD_CAPS", 11640, 6090, 1335, S},

    {46, "CMD_CANCEL", 480, 7150, 1935, S},
    {47, "CMD_ALT", 2610, 7150, S, S},
    {48, "CMD_SPACE", 3645, 7150, 4035, S},
    {49, "(", 7890, 7150, S, S},
    {50, ")", 8970, 7150, S, S},
    {51, "@", 10040, 7150, S, S},
    {52, "CMD_ENTER", 11080, 7150, 1935, S},
}};

struct CommandLook {
    const char* tag;
    const char* caption;
    const char* spoken;
    const char* fill;
    const char* text;
};
// The captions are words of the picture (translated with the artwork's); the spoken names are
// translated where they are read (context "pcb::keys").
constexpr CommandLook kCommands[] = {
    {"CMD_DELETE", "DEL", QT_TRANSLATE_NOOP("pcb::keys", "Delete"), "#e0a526", "#141a21"},
    {"CMD_CAPS", "CAPS", QT_TRANSLATE_NOOP("pcb::keys", "Caps lock"), "#3d74b3", "#ffffff"},
    //: What a screen reader says for the key that closes the keyboard without the input.
    {"CMD_CANCEL", "CANCEL", QT_TRANSLATE_NOOP("pcb::keys", "Cancel"), "#c23a2e", "#ffffff"},
    {"CMD_ALT", "ALT", QT_TRANSLATE_NOOP("pcb::keys", "Alt"), "#5f6b78", "#ffffff"},
    {"CMD_SPACE", "SPACE", QT_TRANSLATE_NOOP("pcb::keys", "Space"), "#e8ecf1", "#141a21"},
    //: What a screen reader says for the key that takes the input.
    {"CMD_ENTER", "ENTER", QT_TRANSLATE_NOOP("pcb::keys", "Enter"), "#2e8b3e", "#ffffff"},
};
QString spoken(const char* source) {
    return QCoreApplication::translate("pcb::keys", source);
}
const CommandLook* commandLook(const QString& tag) {
    for (const auto& c : kCommands)
        if (tag == QLatin1String(c.tag)) return &c;
    return nullptr;
}

QString px(int twips) {
    return QString::number(twips / 15.0, 'f', 2);
}

QString xmlEscape(const QString& s) {
    return s.toHtmlEscaped();
}
}  // namespace

const std::array<Key, kKeyCount>& keyMap() {
    return kMap;
}

QString keyTag(const Key& k) {
    return QString::fromLatin1(k.tag);
}

bool isCommand(const QString& tag) {
    return tag.contains(QLatin1String("CMD"));
}

QString keyCaption(const Key& k) {
    const QString tag = keyTag(k);
    if (const CommandLook* c = commandLook(tag)) return QString::fromLatin1(c->caption);
    return tag;
}

QString keyAccessibleName(const Key& k) {
    const QString tag = keyTag(k);
    if (const CommandLook* c = commandLook(tag)) return spoken(c->spoken);
    static const struct {
        const char* tag;
        const char* name;
    } kSpoken[] = {{"`", QT_TRANSLATE_NOOP("pcb::keys", "Key grave accent")},
                   {"'", QT_TRANSLATE_NOOP("pcb::keys", "Key apostrophe")},
                   {",", QT_TRANSLATE_NOOP("pcb::keys", "Key comma")},
                   {".", QT_TRANSLATE_NOOP("pcb::keys", "Key period")},
                   {"-", QT_TRANSLATE_NOOP("pcb::keys", "Key minus")},
                   {":", QT_TRANSLATE_NOOP("pcb::keys", "Key colon")},
                   {"?", QT_TRANSLATE_NOOP("pcb::keys", "Key question mark")},
                   {"+", QT_TRANSLATE_NOOP("pcb::keys", "Key plus")},
                   {"(", QT_TRANSLATE_NOOP("pcb::keys", "Key open bracket")},
                   {")", QT_TRANSLATE_NOOP("pcb::keys", "Key close bracket")},
                   {"@", QT_TRANSLATE_NOOP("pcb::keys", "Key at sign")}};
    for (const auto& s : kSpoken)
        if (tag == QLatin1String(s.tag)) return spoken(s.name);
    //: What a screen reader says for a letter or digit key; %1 is the key's character.
    return QCoreApplication::translate("pcb::keys", "Key %1").arg(tag);
}

QString keypadSvg() {
    QStringList out;
    const QString font = QStringLiteral("font-family=\"Arial\"");
    out << QStringLiteral(
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" "
               "viewBox=\"0 0 %1 %2\">")
               .arg(kPadWidthPx)
               .arg(kPadHeightPx);
    out << QStringLiteral(
        "<!-- Generated from the key map (src/dialogs/keymap.cpp); do not edit. -->");
    out << QStringLiteral(
        "<defs><linearGradient id=\"bg\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">"
        "<stop offset=\"0\" stop-color=\"#1f2b38\"/><stop offset=\"1\" stop-color=\"#0e141b\"/>"
        "</linearGradient></defs>");
    out << QStringLiteral(
               "<rect x=\"0\" y=\"0\" width=\"%1\" height=\"%2\" rx=\"14\" fill=\"url(#bg)\" "
               "stroke=\"#5b6b7c\" stroke-width=\"3\"/>")
               .arg(kPadWidthPx)
               .arg(kPadHeightPx);
    // The prompt band and the input well (the input box of the window lies in it).
    out << QStringLiteral(
        "<rect x=\"8\" y=\"8\" width=\"884\" height=\"88\" rx=\"10\" fill=\"#16202a\" "
        "stroke=\"#394857\" stroke-width=\"2\"/>");
    out << QStringLiteral(
        "<rect x=\"58\" y=\"106\" width=\"789\" height=\"53\" rx=\"8\" fill=\"#2a2f34\" "
        "stroke=\"#8fa3b8\" stroke-width=\"3\"/>");
    // The keys.
    for (const Key& k : kMap) {
        const QString tag = keyTag(k);
        const CommandLook* c = commandLook(tag);
        const QString fill = QString::fromLatin1(c ? c->fill : "#e8ecf1");
        const QString ink = QString::fromLatin1(c ? c->text : "#141a21");
        const double x = k.left / 15.0, y = k.top / 15.0, w = k.width / 15.0, h = k.height / 15.0;
        out << QStringLiteral(
                   "<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"7\" fill=\"#000000\" "
                   "fill-opacity=\"0.45\"/>")
                   .arg(QString::number(x + 2, 'f', 2), QString::number(y + 3, 'f', 2), px(k.width),
                        px(k.height));
        out << QStringLiteral(
                   "<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"7\" fill=\"%5\" "
                   "stroke=\"#ffffff\" stroke-opacity=\"0.55\" stroke-width=\"1.5\"/>")
                   .arg(px(k.left), px(k.top), px(k.width), px(k.height), fill);
        const QString caption = keyCaption(k);
        const int size = caption.size() == 1 ? 28 : 17;
        out << QStringLiteral(
                   "<text x=\"%1\" y=\"%2\" %3 font-size=\"%4\" font-weight=\"bold\" "
                   "text-anchor=\"middle\" fill=\"%5\">%6</text>")
                   .arg(QString::number(x + w / 2, 'f', 2),
                        QString::number(y + h / 2 + size * 0.36, 'f', 2), font,
                        QString::number(size), ink, xmlEscape(caption));
    }
    out << QStringLiteral("</svg>");
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

}  // namespace pcb::keys
