// What of a statement text must not be written anywhere: the password given to
// validate_password, found by the parameter it is bound to rather than by the text's shape.
#pragma once

#include <string>
#include <string_view>

namespace lims {

// The statement with every password value replaced by '*****': the argument bound to
// @UserPassword (named, in any procedure) and the second positional argument of
// validate_password, however blanks and comments surround them. A text that does not parse
// as one call but names the procedure or the parameter has every value after that name
// masked.
std::string maskSecrets(std::string_view statement);

}  // namespace lims
