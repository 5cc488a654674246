// The two ways a value enters a statement text. Every quoted value passes sqlText, which
// doubles apostrophes (the T-SQL literal escape) so the value stays one literal whatever it
// holds; ordinary values come out byte for byte as given. Every unquoted number passes
// sqlNumber, which refuses anything that is not a number: the caller then sends nothing and
// fails as for an empty result.
#pragma once

#include <QString>
#include <optional>

#include "common/value.h"

namespace pcb {

inline QString sqlText(const QString& value) {
    QString s = value;
    return s.replace(QLatin1Char('\''), QStringLiteral("''"));
}
inline QString sqlText(const Value& value) {
    return sqlText(value.toText());
}

// Decimal text of a whole number (an integer value, or a text that is a plain integer after
// trimming blanks); nullopt for anything else.
std::optional<QString> sqlNumber(const Value& value);

}  // namespace pcb
