// One log line from a text that came from outside (a statement, a name from the LIMS): it
// cannot break the line, forge another one, or change how a terminal or viewer shows it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace logtext {

// The UTF-8 text on one line. Written escaped:
// - backslash, newline, carriage return and tab as \\, \n, \r and \t;
// - the other control characters (U+0000..U+001F, U+007F) and bytes that are not UTF-8 as
//   \xHH;
// - the C1 controls (U+0080..U+009F), the line and paragraph separators (U+2028, U+2029) and
//   the bidirectional marks, embeddings, overrides and isolates (U+061C, U+200E, U+200F,
//   U+202A..U+202E, U+2066..U+2069) as \uHHHH.
// Every other character is written as it is. A line that would be longer than maxBytes is cut
// at a character (never inside an escape) and ends in " [... N bytes cut]", N counted in the
// text as given.
std::string escapeLine(std::string_view text, std::size_t maxBytes = std::string::npos);

}  // namespace logtext
