/*
 * Turns outside text into one log line. escapeLine walks the input one UTF-8 sequence at a time:
 * decode finds each code point or reports bytes that form none, and escaped picks the escape for
 * it. The loop then appends the character or its escape until the next one would pass the byte
 * budget, and notes how many input bytes were left out.
 */
#include "logtext/log_line.h"

#include <algorithm>
#include <cstdint>

namespace logtext {

namespace {

constexpr char kHex[] = "0123456789abcdef";

// The code point of the UTF-8 sequence at `at` and its length, or length 0 when the bytes
// there are not one (overlong forms, surrogates and values above U+10FFFF included).
struct Decoded {
    std::uint32_t code = 0;
    std::size_t length = 0;
};

// The first byte gives the length and its payload bits. For example, C3 A9 gives (0x03 << 6) |
// 0x29 = U+00E9 with length 2, while C0 80 decodes to 0, below its least of 0x80, and is refused
// as overlong.
Decoded decode(std::string_view s, std::size_t at) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[at + k]); };
    const unsigned char c = b(0);
    if (c < 0x80) return {c, 1};
    std::size_t n = 0;
    std::uint32_t code = 0, least = 0;
    if ((c & 0xe0) == 0xc0) {
        n = 2, code = c & 0x1f, least = 0x80;
    } else if ((c & 0xf0) == 0xe0) {
        n = 3, code = c & 0x0f, least = 0x800;
    } else if ((c & 0xf8) == 0xf0) {
        n = 4, code = c & 0x07, least = 0x10000;
    } else {
        return {};
    }
    // Checked before any continuation byte is read, so a sequence cut off at the end of the text
    // is refused without reading past it.
    if (at + n > s.size()) return {};
    for (std::size_t k = 1; k < n; ++k) {
        if ((b(k) & 0xc0) != 0x80) return {};
        code = (code << 6) | (b(k) & 0x3f);
    }
    if (code < least || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return {};
    return {code, n};
}

bool isMarkOrSeparator(std::uint32_t c) {
    return (c >= 0x80 && c <= 0x9f) || c == 0x2028 || c == 0x2029 || c == 0x061c || c == 0x200e ||
           c == 0x200f || (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
}

// The escaped form of the character at `at` ("" when it is written as it is).
std::string escaped(const Decoded& d, unsigned char first) {
    // A byte that starts no valid sequence is written by its own value, so it costs four output
    // bytes for one input byte.
    if (d.length == 0) return std::string("\\x") + kHex[first >> 4] + kHex[first & 15];
    switch (d.code) {
        case '\\':
            return "\\\\";
        case '\n':
            return "\\n";
        case '\r':
            return "\\r";
        case '\t':
            return "\\t";
        default:
            break;
    }
    if (d.code < 0x20 || d.code == 0x7f)
        return std::string("\\x") + kHex[d.code >> 4] + kHex[d.code & 15];
    if (isMarkOrSeparator(d.code)) {
        std::string out = "\\u";
        for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kHex[(d.code >> shift) & 15]);
        return out;
    }
    return {};
}

}  // namespace

std::string escapeLine(std::string_view text, std::size_t maxBytes) {
    std::string out;
    out.reserve(std::min(text.size(), maxBytes) + 16);
    std::size_t at = 0;
    while (at < text.size()) {
        const Decoded d = decode(text, at);
        const std::string esc = escaped(d, static_cast<unsigned char>(text[at]));
        const std::size_t length = d.length ? d.length : 1;
        const std::size_t adds = esc.empty() ? length : esc.size();
        // A character or escape is added whole or not at all. With maxBytes 5, "abc\ndef" keeps
        // abc plus the two-byte \n, stops before d and ends with " [... 3 bytes cut]"; that suffix
        // is not counted in maxBytes.
        if (out.size() + adds > maxBytes) break;
        if (esc.empty())
            out.append(text.substr(at, length));
        else
            out += esc;
        at += length;
    }
    if (at < text.size()) {
        const std::size_t cut = text.size() - at;
        out += " [... " + std::to_string(cut) + (cut == 1 ? " byte cut]" : " bytes cut]");
    }
    return out;
}

}  // namespace logtext
