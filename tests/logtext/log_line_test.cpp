// A text from outside becomes one log line that cannot break, forge or disguise another.
#include <gtest/gtest.h>

#include <string>

#include "logtext/log_line.h"

namespace {

TEST(EscapeLine, WritesEveryCharacterThatCouldBreakOrDisguiseTheLineEscaped) {
    const std::pair<std::string, std::string> cases[] = {
        // The escapes the statement log has always written, and tab.
        {"a\nb\r\\c\td", "a\\nb\\r\\\\c\\td"},
        // Terminal controls: ESC (colours, titles), BEL, NUL, DEL.
        {"\x1b[31mred\x07", "\\x1b[31mred\\x07"},
        {std::string("a\0b\x7f", 4), "a\\x00b\\x7f"},
        // C1 controls, line and paragraph separators, bidirectional controls and marks.
        {"\xc2\x85\xc2\x9b", "\\u0085\\u009b"},
        {"one\xe2\x80\xa8two\xe2\x80\xa9", "one\\u2028two\\u2029"},
        {"\xe2\x80\xaegpj.exe", "\\u202egpj.exe"},
        {"\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad", "\\u202a\\u202b\\u202c\\u202d"},
        {"\xe2\x81\xa6x\xe2\x81\xa9\xe2\x80\x8e\xe2\x80\x8f\xd8\x9c",
         "\\u2066x\\u2069\\u200e\\u200f\\u061c"},
        // Bytes that are not UTF-8: stray continuation, overlong, surrogate, cut sequence.
        {"a\x80z", "a\\x80z"},
        {"\xc0\xaf", "\\xc0\\xaf"},
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"\xe2\x80", "\\xe2\\x80"},
        // Written as they are: letters of any script, symbols, emoji, the apostrophe.
        {"Öl-Probe ✓ O'Neill 🛢 שלום", "Öl-Probe ✓ O'Neill 🛢 שלום"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(logtext::escapeLine(in), out) << in;
}

TEST(EscapeLine, CutsALongLineAtACharacterAndSaysHowMuchWasCut) {
    EXPECT_EQ(logtext::escapeLine(std::string(2'600'000, 'x'), 100),
              std::string(100, 'x') + " [... 2599900 bytes cut]");
    // Never inside a character or an escape: the cut falls before it.
    EXPECT_EQ(logtext::escapeLine("abcé", 4), "abc [... 2 bytes cut]");
    EXPECT_EQ(logtext::escapeLine("abc\n", 4), "abc [... 1 byte cut]");
    EXPECT_EQ(logtext::escapeLine("abc\xe2\x80\xae", 8), "abc [... 3 bytes cut]");
    EXPECT_EQ(logtext::escapeLine("abcd", 4), "abcd");
}

}  // namespace
