// Small RAII helpers over the SQLite C interface for the simulated LIMS.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "lims/engine.h"

namespace lims {

// A failure of the store itself (not a refusal of a procedure).
struct StoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

using Param = std::variant<std::monostate, std::int64_t, double, std::string>;

// One SQLite connection and the statements prepared on it, kept for reuse: the simulator
// runs a small fixed set of statement texts, so each is compiled once per store rather than
// once per call. Not thread-safe; the engine serialises every use.
class Database {
public:
    explicit Database(sqlite3* db) : db_(db) {}
    ~Database();  // finalizes the kept statements, then closes the connection
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    operator sqlite3*() const { return db_; }

private:
    friend class Stmt;
    struct Cached {
        sqlite3_stmt* stmt = nullptr;
        bool inUse = false;
    };
    static constexpr std::size_t kMaxCached = 256;
    sqlite3* db_;
    std::unordered_map<std::string, Cached> cache_;
};

class Stmt {
public:
    // Takes the statement from the connection's cache (compiling it on first use); a text
    // already in use further up the call stack gets a private statement.
    Stmt(Database& db, const std::string& sql);
    ~Stmt();
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    void bindAll(const std::vector<Param>& params);
    bool step();  // true while a row is available
    bool isNull(int col) const;
    std::int64_t integer(int col) const;
    double real(int col) const;
    std::string text(int col) const;
    // Valid until the next step.
    std::string_view view(int col) const;
    int columnType(int col) const;
    sqlite3_value* value(int col) const;
    void bindValue(int index, const sqlite3_value* value);

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    bool* inUse_ = nullptr;  // the cache entry's flag, when the statement is a kept one
};

// Runs a statement that returns no rows; returns the number of changed rows.
std::int64_t run(Database& db, const std::string& sql, const std::vector<Param>& params = {});
// First column of the first row, if any.
std::optional<std::int64_t> scalarInt(Database& db, const std::string& sql,
                                      const std::vector<Param>& params = {});
std::optional<std::string> scalarText(Database& db, const std::string& sql,
                                      const std::vector<Param>& params = {});

struct ColumnSpec {
    const char* name;
    ColumnType type;
    // DateTime only: the select item is a date text as SQLite reads it (what the statement
    // would otherwise pass through strftime('%s', ...)), converted while the rows are read.
    bool fromDateText = false;
};

// Runs a query whose select list matches `columns` in order and builds the result set.
// DateTime columns are read from a select item that yields epoch seconds (or NULL), or from
// a date text when its ColumnSpec says so; Text lengths are declared from the data.
ResultSet query(Database& db, const std::vector<ColumnSpec>& columns, const std::string& sql,
                const std::vector<Param>& params = {});

// Declares every Text column at least as long as its longest value (in characters), at least 1.
void fitTextLengths(ResultSet& rs);
ResultSet emptyResult(const std::vector<ColumnSpec>& columns);

}  // namespace lims
