#include "batches/scan_line.h"

#include <array>

namespace pcb {

namespace {

// The names of the ASCII control characters, as a scanner's manual gives them.
constexpr std::array<const char*, 32> kControlNames = {
    "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "Tab", "LF",
    "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
    "SYN", "ETB", "CAN", "EM",  "SUB", "Esc", "FS",  "GS",  "RS",  "US"};

}  // namespace

bool ScanLine::labelCharacter(QChar c) {
    switch (c.category()) {
        case QChar::Other_Control:
        case QChar::Other_Format:  // invisible: a zero-width space, a direction mark
        case QChar::Other_Surrogate:
        case QChar::Other_PrivateUse:
        case QChar::Other_NotAssigned:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            return false;
        default:
            return true;
    }
}

QString ScanLine::visible(QChar c) {
    if (labelCharacter(c)) return QString(c);
    const ushort u = c.unicode();
    if (u < kControlNames.size())
        return QLatin1Char('<') + QLatin1String(kControlNames[u]) + QLatin1Char('>');
    if (u == 0x7F) return QStringLiteral("<DEL>");
    return QStringLiteral("<U+%1>").arg(
        QString::number(u, 16).toUpper().rightJustified(4, QLatin1Char('0')));
}

void ScanLine::addText(const QString& text) {
    for (const QChar c : text) {
        ++length_;
        const bool fits = labelCharacter(c);
        if (!fits) refused_ = true;
        if (shown_.size() < kKept) shown_ += visible(c);
        if (fits && label_.size() <= kLongestLabel) label_ += c;
    }
    if (length_ > kLongestLabel) refused_ = true;
}

void ScanLine::addKey(const QString& name) {
    ++length_;
    refused_ = true;
    if (shown_.size() < kKept) shown_ += QLatin1Char('<') + name + QLatin1Char('>');
}

void ScanLine::takeBack() {
    // Only a line of plain characters can be taken back character by character; a refused one
    // stays refused (what it held is still shown when it ends).
    if (refused_ || label_.isEmpty()) return;
    label_.chop(1);
    shown_.chop(1);
    --length_;
}

ScanLine::Read ScanLine::finish() {
    Read r;
    r.length = length_;
    r.refused = refused_;
    r.shown = shown_;
    if (r.shown.size() >= kKept) r.shown += QChar(0x2026);  // an ellipsis: there was more
    if (!refused_) r.label = label_;
    *this = ScanLine();
    return r;
}

}  // namespace pcb
