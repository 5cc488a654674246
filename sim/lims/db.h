// Small RAII helpers over the SQLite C interface for the simulated LIMS.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "lims/engine.h"

namespace lims {

// A failure of the store itself (not a refusal of a procedure).
struct StoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

using Param = std::variant<std::monostate, std::int64_t, double, std::string>;

class Stmt {
public:
    Stmt(sqlite3* db, const std::string& sql);
    ~Stmt();
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    void bindAll(const std::vector<Param>& params);
    bool step();  // true while a row is available
    bool isNull(int col) const;
    std::int64_t integer(int col) const;
    double real(int col) const;
    std::string text(int col) const;
    int columnType(int col) const;

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// Runs a statement that returns no rows; returns the number of changed rows.
std::int64_t run(sqlite3* db, const std::string& sql, const std::vector<Param>& params = {});
// First column of the first row, if any.
std::optional<std::int64_t> scalarInt(sqlite3* db, const std::string& sql,
                                      const std::vector<Param>& params = {});
std::optional<std::string> scalarText(sqlite3* db, const std::string& sql,
                                      const std::vector<Param>& params = {});

struct ColumnSpec {
    const char* name;
    ColumnType type;
};

// Runs a query whose select list matches `columns` in order and builds the result set.
// DateTime columns are read from a select item that yields epoch seconds (or NULL); Text
// lengths are declared from the data.
ResultSet query(sqlite3* db, const std::vector<ColumnSpec>& columns, const std::string& sql,
                const std::vector<Param>& params = {});

// Declares every Text column at least as long as its longest value (in characters), at least 1.
void fitTextLengths(ResultSet& rs);
ResultSet emptyResult(const std::vector<ColumnSpec>& columns);

}  // namespace lims
