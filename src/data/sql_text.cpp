#include "data/sql_text.h"

#include <QRegularExpression>
#include <cmath>

namespace pcb {

std::optional<QString> sqlNumber(const Value& value) {
    switch (value.kind()) {
        case Value::Kind::Int:
            return value.toText();
        case Value::Kind::Double: {
            const auto d = value.toDouble();
            if (d && std::isfinite(*d) && *d == std::trunc(*d) && std::fabs(*d) < 1e15)
                return conv::numberText(*d);
            return std::nullopt;
        }
        case Value::Kind::Text: {
            static const QRegularExpression re(QStringLiteral("^-?[0-9]{1,18}$"));
            const QString t = conv::trim(value.toText());
            if (re.match(t).hasMatch()) return t;
            return std::nullopt;
        }
        default:
            return std::nullopt;
    }
}

}  // namespace pcb
