#include "common/result_profile.h"

#include <QStringList>

namespace pcb {

std::optional<std::array<int, 3>> parseCertifiedCode(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('/'));
    if (parts.size() != 3) return std::nullopt;
    std::array<int, 3> out{};
    for (int i = 0; i < 3; ++i) {
        const QString p = parts.at(i).trimmed();
        bool ok = false;
        const int n = p.toInt(&ok);
        // Digits only: no sign, no '≥' or '>'.
        if (!ok || p.isEmpty() || !p.at(0).isDigit() || n < 0 || n > 28) return std::nullopt;
        out[static_cast<std::size_t>(i)] = n;
    }
    return out;
}

QString certifiedCodeText(const std::array<int, 3>& numbers) {
    return QStringLiteral("%1/%2/%3").arg(numbers[0]).arg(numbers[1]).arg(numbers[2]);
}

}  // namespace pcb
