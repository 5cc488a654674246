// What of a statement text must not be written to a log: the technicians' passwords. Both the
// station's log and lims-sim's statement log write statements through maskSecrets.
#pragma once

#include <string>
#include <string_view>

namespace logtext {

// The statement as a log may show it. A text that does not name the password procedure
// (validate_password) or its parameter (@UserPassword) anywhere, in a name, a string, a
// comment or an unclosed rest, is returned as it is.
//
// A batch that is one plain call ([exec] name, arguments "[@name =] value", no comment, no
// string that names them, nothing after it) has the value bound to @UserPassword and the
// second positional argument of validate_password replaced by '*****' (null and default
// aside); its other arguments stay readable (the lab, the station's name).
//
// Any other batch that names them has
// - every string literal replaced by '*****': a password bound to a variable first, given in
//   a preceding select or passed as SQL text to run is a string somewhere in the batch;
// - every comment replaced by "-- *****" or "/* ***** */";
// - an unclosed string or comment, or whatever follows a character that starts no token,
//   replaced by '*****' up to the end;
// - every number given with '=' (declare @p int = 1234), the value bound to @UserPassword and
//   every value after the procedure's name up to the next ';' (a bare word or a number, signed
//   or not) replaced by '*****'. null and default are left as written.
std::string maskSecrets(std::string_view statement);

}  // namespace logtext
