// The variant that carries every value to and from the LIMS and between windows:
// empty, null, boolean, integer, floating point, text, date-time and object reference are
// all told apart. Conversions follow the rules the station relies on (see conv::).
#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <variant>

namespace pcb {

struct EmptyTag {
    bool operator==(const EmptyTag&) const = default;
};
struct NullTag {
    bool operator==(const NullTag&) const = default;
};
using ObjectRef = std::shared_ptr<void>;

class Value {
public:
    enum class Kind { Empty, Null, Bool, Int, Double, Text, DateTime, Object };

    Value() = default;  // empty
    static Value null() {
        Value v;
        v.data_ = NullTag{};
        return v;
    }
    Value(const char*) = delete;  // say QStringLiteral: a bare literal would become a bool
    Value(bool b) : data_(b) {}
    Value(int i) : data_(std::int64_t{i}) {}
    Value(std::int64_t i) : data_(i) {}
    Value(double d) : data_(d) {}
    Value(const QString& s) : data_(s) {}
    Value(const QDateTime& t);  // kept as a wall-clock reading (conv::wallClock)
    static Value object(ObjectRef ref) {
        Value v;
        v.data_ = std::move(ref);
        return v;
    }

    Kind kind() const { return static_cast<Kind>(data_.index()); }
    bool isEmpty() const { return kind() == Kind::Empty; }
    bool isNull() const { return kind() == Kind::Null; }
    bool isText() const { return kind() == Kind::Text; }
    bool isObject() const { return kind() == Kind::Object; }

    // Text form: empty and null give "", booleans "True"/"False", numbers their number
    // text (period as decimal separator), date-times the fixed default text.
    QString toText() const;
    // Numeric test: numbers, booleans and texts that read as a number (blanks around allowed).
    bool isNumeric() const;
    std::optional<double> toDouble() const;
    // 16-bit conversion: nearest, halves to even; nullopt when not numeric or out of range.
    std::optional<std::int16_t> toInt16() const;
    std::optional<std::int32_t> toInt32() const;
    bool toBool() const;  // true for true, non-zero numbers and "True"/"1"
    std::optional<QDateTime> toDateTime() const;
    ObjectRef toObject() const;

    bool operator==(const Value& other) const { return data_ == other.data_; }

private:
    std::variant<EmptyTag, NullTag, bool, std::int64_t, double, QString, QDateTime, ObjectRef>
        data_;
};

namespace conv {
// The nearest whole number, halves to the even neighbour (219.5 -> 220, 68.5 -> 68).
double wholeNumber(double v);
// 16-bit integer conversion with overflow detected.
std::optional<std::int16_t> toInt16(double v);
std::optional<std::int16_t> toInt16(const QString& text);
// Does the text read as a number (blanks at both ends allowed, period as decimal point)?
bool isNumeric(const QString& text);
std::optional<double> toDouble(const QString& text);
// Removes blanks (spaces) at both ends, or only at the right.
QString trim(const QString& s);
QString trimRight(const QString& s);
// Number text with a period whatever the locale; whole numbers without a fraction.
QString numberText(double v);
QString numberText(std::int64_t v);
// The one default date-and-time text: "yyyy-MM-dd HH:mm:ss".
QString dateTimeText(const QDateTime& t);
// Date-times are wall-clock readings without a zone, as the LIMS keeps them. They are held
// as Qt::UTC times, so no local-time rule touches them: a LIMS time that falls in the
// hour skipped by daylight saving stays as it is, and reading thousands of rows does not
// consult the zone files once a value. wallClock keeps the date and time that t shows.
QDateTime wallClock(const QDateTime& t);
QDateTime wallClock(const QDate& d, const QTime& t);
QString upper(const QString& s);
QString lower(const QString& s);
}  // namespace conv

}  // namespace pcb
