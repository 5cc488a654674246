// The boundary between the wire (sim/tds) and the LIMS behaviour (sim/sql + sim/lims).
// The TDS side turns one SQL batch text into a call of Engine::execute and encodes the
// Outcome it gets back; it knows nothing of procedures or tables.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace lims {

// A cell value. monostate is SQL NULL. DateTime is seconds since 1970-01-01 UTC plus
// milliseconds, encoded by the wire as DATETIME.
struct DateTime {
    std::int64_t epochSeconds = 0;
    int millis = 0;
    bool operator==(const DateTime&) const = default;
};
using Cell = std::variant<std::monostate, std::int64_t, double, std::string /*UTF-8*/, DateTime>;

enum class ColumnType { Int, Float, Text, DateTime };

struct Column {
    std::string name;  // sent as given; the engine gives names in upper case
    ColumnType type = ColumnType::Text;
    int maxChars = 0;  // for Text: declared length (>= longest value, at least 1)
};

// A provider message (INFO, class < 11) or error (ERROR, class 11..20).
struct Message {
    std::int32_t number = 0;
    std::uint8_t state = 1;
    std::uint8_t severity = 0;  // "class"
    std::string text;           // UTF-8
    std::string procedure;      // may be empty
    std::int32_t line = 1;
};

struct ResultSet {
    std::vector<Column> columns;
    std::vector<std::vector<Cell>> rows;
};

// What one statement produced. When error is set the wire sends the messages, then the
// ERROR token and a DONE with the error bit; otherwise messages (INFO) first, then each
// result set (or a DONE with a row count when resultSets is empty).
struct Outcome {
    std::vector<Message> messages;
    std::vector<ResultSet> resultSets;
    std::optional<Message> error;
    std::int64_t rowsAffected = 0;
};

class Engine {
public:
    virtual ~Engine() = default;
    // Runs one batch text exactly as received. Thread-safe: connections may run in parallel
    // (an implementation may serialise internally). Never throws.
    virtual Outcome execute(const std::string& sqlUtf8) = 0;
};

}  // namespace lims

namespace lims {

struct StoreOptions {
    std::string dbPath;       // SQLite file; created with the schema when new
    std::string seedSqlPath;  // optional SQL fixture run after the schema ("" = none)
    bool demoData = true;     // load the built-in demo data set into a new, unseeded store
    std::string runFolder;    // run-file folder answered by get_batchfile_directory
};

// Opens (creating when needed) the SQLite store and returns the engine over it.
// On failure returns nullptr and writes a one-line reason into *error.
std::unique_ptr<Engine> openSqliteEngine(const StoreOptions& options, std::string* error);

}  // namespace lims
