#include "common/value.h"

#include <cmath>
#include <limits>

namespace pcb {

namespace conv {

double wholeNumber(double v) {
    return std::nearbyint(v);
}  // default mode: halves to even

// Rounds before the range test, so 32767.4 gives 32767 but 32767.5 rounds to the even 32768 and
// gives nullopt, while -32768.5 rounds to -32768 and is kept.
std::optional<std::int16_t> toInt16(double v) {
    if (!std::isfinite(v)) return std::nullopt;
    const double r = wholeNumber(v);
    if (r < std::numeric_limits<std::int16_t>::min() ||
        r > std::numeric_limits<std::int16_t>::max())
        return std::nullopt;
    return static_cast<std::int16_t>(r);
}

// QString::trimmed strips any whitespace, not only the spaces conv::trim removes; a blank text, or
// one that parses to infinity or NaN, gives nullopt.
std::optional<double> toDouble(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    bool ok = false;
    const double d = t.toDouble(&ok);  // QString::toDouble is C-locale: period only
    if (!ok || !std::isfinite(d)) return std::nullopt;
    return d;
}

bool isNumeric(const QString& text) {
    return toDouble(text).has_value();
}

std::optional<std::int16_t> toInt16(const QString& text) {
    const auto d = toDouble(text);
    if (!d) return std::nullopt;
    return toInt16(*d);
}

// Only the space character is removed: tabs and line breaks stay, and a text of spaces alone gives
// an empty string.
QString trim(const QString& s) {
    qsizetype b = 0, e = s.size();
    while (b < e && s.at(b) == QLatin1Char(' ')) ++b;
    while (e > b && s.at(e - 1) == QLatin1Char(' ')) --e;
    return s.mid(b, e - b);
}

QString trimRight(const QString& s) {
    qsizetype e = s.size();
    while (e > 0 && s.at(e - 1) == QLatin1Char(' ')) --e;
    return s.left(e);
}

QString numberText(std::int64_t v) {
    return QString::number(v);
}

// Whole values below 1e15 in size print as integers (3.0 gives "3"); the rest use 15 significant
// digits, so 1e15 gives "1e+15".
QString numberText(double v) {
    if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e15)
        return QString::number(static_cast<std::int64_t>(v));
    return QString::number(v, 'g', 15);
}

QString dateTimeText(const QDateTime& t) {
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QDateTime wallClock(const QDate& d, const QTime& t) {
    return QDateTime(d, t, Qt::UTC);
}

QDateTime wallClock(const QDateTime& t) {
    // Invalid and UTC times come back unchanged; any other time is relabelled, not converted, so a
    // local 14:30 stays 14:30 under Qt::UTC.
    if (t.timeSpec() == Qt::UTC || !t.isValid()) return t;
    return wallClock(t.date(), t.time());
}

QString upper(const QString& s) {
    return s.toUpper();
}
QString lower(const QString& s) {
    return s.toLower();
}

}  // namespace conv

QString Value::toText() const {
    switch (kind()) {
        case Kind::Empty:
        case Kind::Null:
        case Kind::Object:
            return {};
        case Kind::Bool:
            return std::get<bool>(data_) ? QStringLiteral("True") : QStringLiteral("False");
        case Kind::Int:
            return conv::numberText(std::get<std::int64_t>(data_));
        case Kind::Double:
            return conv::numberText(std::get<double>(data_));
        case Kind::Text:
            return std::get<QString>(data_);
        case Kind::DateTime:
            return conv::dateTimeText(std::get<QDateTime>(data_));
    }
    return {};
}

// Empty, null, date-time and object values give nullopt.
std::optional<double> Value::toDouble() const {
    switch (kind()) {
        case Kind::Bool:
            return std::get<bool>(data_) ? -1.0 : 0.0;  // the variant's boolean is -1 / 0
        case Kind::Int:
            return static_cast<double>(std::get<std::int64_t>(data_));
        case Kind::Double:
            return std::get<double>(data_);
        case Kind::Text:
            return conv::toDouble(std::get<QString>(data_));
        default:
            return std::nullopt;
    }
}

bool Value::isNumeric() const {
    return toDouble().has_value();
}

std::optional<std::int16_t> Value::toInt16() const {
    const auto d = toDouble();
    if (!d) return std::nullopt;
    return conv::toInt16(*d);
}

// Same rounding and range rule as conv::toInt16, over the 32-bit range: 2.5 gives 2 and 3.5 gives
// 4.
std::optional<std::int32_t> Value::toInt32() const {
    const auto d = toDouble();
    if (!d || !std::isfinite(*d)) return std::nullopt;
    const double r = conv::wholeNumber(*d);
    if (r < std::numeric_limits<std::int32_t>::min() ||
        r > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(r);
}

// Text matching "True" in any case wins; anything else falls to the numeric reading, so "2" and
// "-1" are true and "False" and "" are false.
bool Value::toBool() const {
    if (kind() == Kind::Bool) return std::get<bool>(data_);
    if (kind() == Kind::Text) {
        const QString t = conv::trim(std::get<QString>(data_));
        if (t.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0) return true;
    }
    const auto d = toDouble();
    return d && *d != 0.0;
}

Value::Value(const QDateTime& t) : data_(conv::wallClock(t)) {}

std::optional<QDateTime> Value::toDateTime() const {
    if (kind() == Kind::DateTime) return std::get<QDateTime>(data_);
    if (kind() == Kind::Text) {
        // Date and time read apart: a local reading would move a time in the skipped hour.
        const QString text = conv::trim(std::get<QString>(data_));
        // Only the exact 19-character default text is read; any other form, or a date or time that
        // fails to parse, gives nullopt.
        if (text.size() == 19 && text.at(10) == QLatin1Char(' ')) {
            const QDate d = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
            const QTime t = QTime::fromString(text.mid(11), QStringLiteral("HH:mm:ss"));
            if (d.isValid() && t.isValid()) return conv::wallClock(d, t);
        }
    }
    return std::nullopt;
}

ObjectRef Value::toObject() const {
    if (kind() == Kind::Object) return std::get<ObjectRef>(data_);
    return {};
}

}  // namespace pcb
