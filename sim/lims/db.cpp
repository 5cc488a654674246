#include "lims/db.h"

#include <algorithm>

namespace lims {

Database::~Database() {
    for (auto& entry : cache_) sqlite3_finalize(entry.second.stmt);
    sqlite3_close(db_);
}

namespace {

sqlite3_stmt* compile(sqlite3* db, const std::string& sql, unsigned flags) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db, sql.c_str(), static_cast<int>(sql.size()), flags, &stmt, nullptr) !=
        SQLITE_OK) {
        std::string msg = sqlite3_errmsg(db);
        sqlite3_finalize(stmt);
        throw StoreError("prepare failed: " + msg);
    }
    return stmt;
}

}  // namespace

Stmt::Stmt(Database& db, const std::string& sql) : db_(db.db_) {
    auto it = db.cache_.find(sql);
    if (it == db.cache_.end() && db.cache_.size() < Database::kMaxCached) {
        sqlite3_stmt* stmt = compile(db_, sql, SQLITE_PREPARE_PERSISTENT);
        it = db.cache_.emplace(sql, Database::Cached{stmt, false}).first;
    }
    if (it != db.cache_.end() && !it->second.inUse) {
        stmt_ = it->second.stmt;
        inUse_ = &it->second.inUse;
        *inUse_ = true;
    } else {
        stmt_ = compile(db_, sql, 0);
    }
}

Stmt::~Stmt() {
    if (inUse_) {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        *inUse_ = false;
    } else {
        sqlite3_finalize(stmt_);
    }
}

void Stmt::bindAll(const std::vector<Param>& params) {
    // Parameters beyond those the statement uses are ignored (optional query parts).
    const std::size_t used = static_cast<std::size_t>(sqlite3_bind_parameter_count(stmt_));
    for (std::size_t i = 0; i < params.size() && i < used; ++i) {
        const int idx = static_cast<int>(i) + 1;
        const Param& p = params[i];
        int rc = SQLITE_OK;
        if (std::holds_alternative<std::monostate>(p)) {
            rc = sqlite3_bind_null(stmt_, idx);
        } else if (auto* iv = std::get_if<std::int64_t>(&p)) {
            rc = sqlite3_bind_int64(stmt_, idx, *iv);
        } else if (auto* dv = std::get_if<double>(&p)) {
            rc = sqlite3_bind_double(stmt_, idx, *dv);
        } else {
            const std::string& s = std::get<std::string>(p);
            rc = sqlite3_bind_text(stmt_, idx, s.data(), static_cast<int>(s.size()),
                                   SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK) throw StoreError(std::string("bind failed: ") + sqlite3_errmsg(db_));
    }
}

bool Stmt::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw StoreError(std::string("step failed: ") + sqlite3_errmsg(db_));
}

bool Stmt::isNull(int col) const {
    return sqlite3_column_type(stmt_, col) == SQLITE_NULL;
}
std::int64_t Stmt::integer(int col) const {
    return sqlite3_column_int64(stmt_, col);
}
double Stmt::real(int col) const {
    return sqlite3_column_double(stmt_, col);
}
int Stmt::columnType(int col) const {
    return sqlite3_column_type(stmt_, col);
}
sqlite3_value* Stmt::value(int col) const {
    return sqlite3_column_value(stmt_, col);
}
void Stmt::bindValue(int index, const sqlite3_value* value) {
    if (sqlite3_bind_value(stmt_, index, value) != SQLITE_OK)
        throw StoreError(std::string("bind failed: ") + sqlite3_errmsg(db_));
}
std::string Stmt::text(int col) const {
    return std::string(view(col));
}
std::string_view Stmt::view(int col) const {
    const unsigned char* p = sqlite3_column_text(stmt_, col);
    if (!p) return {};
    return {reinterpret_cast<const char*>(p),
            static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col))};
}

std::int64_t run(Database& db, const std::string& sql, const std::vector<Param>& params) {
    Stmt st(db, sql);
    st.bindAll(params);
    while (st.step()) {
    }
    return sqlite3_changes(db);
}

std::optional<std::int64_t> scalarInt(Database& db, const std::string& sql,
                                      const std::vector<Param>& params) {
    Stmt st(db, sql);
    st.bindAll(params);
    if (!st.step() || st.isNull(0)) return std::nullopt;
    return st.integer(0);
}

std::optional<std::string> scalarText(Database& db, const std::string& sql,
                                      const std::vector<Param>& params) {
    Stmt st(db, sql);
    st.bindAll(params);
    if (!st.step() || st.isNull(0)) return std::nullopt;
    return st.text(0);
}

ResultSet emptyResult(const std::vector<ColumnSpec>& columns) {
    ResultSet rs;
    for (const ColumnSpec& c : columns) rs.columns.push_back(Column{c.name, c.type, 1});
    return rs;
}

namespace {

int utf8Length(const std::string& s) {
    int n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Digits of text[at, at + n) as a number, or -1 when one of them is not a digit.
int digits(const unsigned char* text, int at, int n) {
    int v = 0;
    for (int i = at; i < at + n; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        v = v * 10 + (text[i] - '0');
    }
    return v;
}

// Seconds since 1970 of a plain 'YYYY-MM-DD HH:MM:SS' naming a real calendar day and time,
// which is what the store holds; anything else (other forms SQLite accepts, out-of-range
// fields) is left to SQLite.
std::optional<std::int64_t> plainDateSeconds(const unsigned char* text, int size) {
    if (size != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' ||
        text[16] != ':')
        return std::nullopt;
    const int y = digits(text, 0, 4), mo = digits(text, 5, 2), d = digits(text, 8, 2);
    const int h = digits(text, 11, 2), mi = digits(text, 14, 2), s = digits(text, 17, 2);
    if (y < 1 || mo < 1 || mo > 12 || d < 1 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 ||
        s > 59)
        return std::nullopt;
    static constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (d > kMonthDays[mo - 1] + (mo == 2 && leap ? 1 : 0)) return std::nullopt;
    // Days from 1970-01-01 of a proleptic Gregorian date (years counted from March).
    const int yy = mo <= 2 ? y - 1 : y;
    const int era = yy / 400;
    const int yoe = yy - era * 400;
    const int doy = (153 * (mo + (mo > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const std::int64_t days = static_cast<std::int64_t>(era) * 146097 + doe - 719468;
    return days * 86400 + h * 3600 + mi * 60 + s;
}

std::string_view textOf(sqlite3_value* v) {
    const unsigned char* p = sqlite3_value_text(v);
    if (!p) return {};
    return {reinterpret_cast<const char*>(p), static_cast<std::size_t>(sqlite3_value_bytes(v))};
}

// strftime('%s', value) of one non-NULL value, computed here for the plain form.
Cell dateCell(Database& db, sqlite3_value* v) {
    if (sqlite3_value_type(v) == SQLITE_TEXT) {
        const std::string_view t = textOf(v);
        if (auto secs = plainDateSeconds(reinterpret_cast<const unsigned char*>(t.data()),
                                         static_cast<int>(t.size())))
            return DateTime{*secs, 0};
    }
    Stmt conv(db, "SELECT strftime('%s', ?1)");
    conv.bindValue(1, v);
    if (!conv.step() || conv.isNull(0)) return {};
    return DateTime{conv.integer(0), 0};
}

}  // namespace

void fitTextLengths(ResultSet& rs) {
    for (std::size_t c = 0; c < rs.columns.size(); ++c) {
        if (rs.columns[c].type != ColumnType::Text) continue;
        int longest = 1;
        for (const auto& row : rs.rows) {
            const auto* s = std::get_if<std::string>(&row[c]);
            // Characters never outnumber bytes: count only a text that could be longer.
            if (s && static_cast<int>(s->size()) > longest)
                longest = std::max(longest, utf8Length(*s));
        }
        if (rs.columns[c].maxChars < longest) rs.columns[c].maxChars = longest;
    }
}

ResultSet query(Database& db, const std::vector<ColumnSpec>& columns, const std::string& sql,
                const std::vector<Param>& params) {
    ResultSet rs = emptyResult(columns);
    Stmt st(db, sql);
    st.bindAll(params);
    while (st.step()) {
        std::vector<Cell> row;
        row.reserve(columns.size());
        for (std::size_t c = 0; c < columns.size(); ++c) {
            // The column's value is read once (each sqlite3_column_* call repeats checks).
            sqlite3_value* v = st.value(static_cast<int>(c));
            if (sqlite3_value_type(v) == SQLITE_NULL) {
                row.emplace_back(std::monostate{});
                continue;
            }
            switch (columns[c].type) {
                case ColumnType::Int:
                    row.emplace_back(static_cast<std::int64_t>(sqlite3_value_int64(v)));
                    break;
                case ColumnType::Float:
                    row.emplace_back(sqlite3_value_double(v));
                    break;
                case ColumnType::Text:
                    row.emplace_back(std::string(textOf(v)));
                    break;
                case ColumnType::DateTime:
                    if (columns[c].fromDateText) {
                        row.push_back(dateCell(db, v));
                    } else {
                        row.emplace_back(DateTime{sqlite3_value_int64(v), 0});
                    }
                    break;
            }
        }
        rs.rows.push_back(std::move(row));
    }
    fitTextLengths(rs);
    return rs;
}

}  // namespace lims
