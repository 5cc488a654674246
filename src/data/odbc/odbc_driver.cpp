#include "data/odbc/odbc_driver.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace pcb::odbc {

namespace {

// unixODBC's SQLWCHAR is a 16-bit unsigned short, which is what QString holds.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "SQLWCHAR must be UTF-16");

QString fromWide(const SQLWCHAR* text, qsizetype length) {
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(text), length);
}

SQLWCHAR* wide(const QString& s) {
    // ODBC's W functions take non-const pointers for input strings; they do not write them.
    return const_cast<SQLWCHAR*>(reinterpret_cast<const SQLWCHAR*>(s.utf16()));
}

// ---- the one checked call ----

// Appends the diagnostic records that the last call left on the handle.
void readDiagnostics(SQLSMALLINT type, SQLHANDLE handle, std::vector<DbDiag>& out) {
    if (handle == SQL_NULL_HANDLE) return;
    for (SQLSMALLINT record = 1; record <= 64; ++record) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        std::vector<SQLWCHAR> text(1024);
        SQLSMALLINT length = 0;
        SQLRETURN rc = SQLGetDiagRecW(type, handle, record, state, &native, text.data(),
                                      static_cast<SQLSMALLINT>(text.size()), &length);
        if (rc == SQL_SUCCESS_WITH_INFO && length >= static_cast<SQLSMALLINT>(text.size())) {
            text.resize(static_cast<std::size_t>(length) + 1);
            rc = SQLGetDiagRecW(type, handle, record, state, &native, text.data(),
                                static_cast<SQLSMALLINT>(text.size()), &length);
        }
        if (!SQL_SUCCEEDED(rc)) break;  // SQL_NO_DATA: no more records
        const qsizetype n =
            std::min<qsizetype>(std::max<SQLSMALLINT>(length, 0), qsizetype(text.size()) - 1);
        out.push_back({fromWide(state, 5), static_cast<long>(native), fromWide(text.data(), n)});
    }
}

// Runs one ODBC call on a handle and collects what it reported. Every call of this file
// goes through here, so no diagnostic is ever dropped on the floor.
template <typename Call>
SQLRETURN checked(SQLSMALLINT type, SQLHANDLE handle, std::vector<DbDiag>& diags, Call&& call) {
    const SQLRETURN rc = call();
    if (rc == SQL_INVALID_HANDLE) {
        diags.push_back({QStringLiteral("HY000"), 0, QStringLiteral("Invalid ODBC handle")});
    } else if (rc != SQL_SUCCESS && rc != SQL_NO_DATA && rc != SQL_NEED_DATA) {
        const std::size_t before = diags.size();
        readDiagnostics(type, handle, diags);
        if (rc == SQL_ERROR && diags.size() == before)
            diags.push_back(
                {QStringLiteral("HY000"), 0,
                 QStringLiteral("The ODBC driver reported an error without a message")});
    }
    return rc;
}

// ---- one owner per handle kind ----

template <SQLSMALLINT Type>
class Handle {
public:
    Handle() = default;
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Handle(Handle&& other) noexcept : h_(std::exchange(other.h_, SQLHANDLE{})) {}
    Handle& operator=(Handle&& other) noexcept {
        if (this != &other) {
            reset();
            h_ = std::exchange(other.h_, SQLHANDLE{});
        }
        return *this;
    }
    ~Handle() { reset(); }

    // Allocates under `parent` (SQL_NULL_HANDLE for the environment).
    bool allocate(SQLHANDLE parent, std::vector<DbDiag>& diags) {
        reset();
        const SQLSMALLINT parentType = Type == SQL_HANDLE_STMT ? SQL_HANDLE_DBC : SQL_HANDLE_ENV;
        const SQLRETURN rc =
            checked(parentType, parent, diags, [&] { return SQLAllocHandle(Type, parent, &h_); });
        if (!SQL_SUCCEEDED(rc)) h_ = SQL_NULL_HANDLE;
        return h_ != SQL_NULL_HANDLE;
    }
    void reset() noexcept {
        if (h_ != SQL_NULL_HANDLE) SQLFreeHandle(Type, std::exchange(h_, SQLHANDLE{}));
    }
    SQLHANDLE get() const { return h_; }
    template <typename Call>
    SQLRETURN call(std::vector<DbDiag>& diags, Call&& c) const {
        return checked(Type, h_, diags, std::forward<Call>(c));
    }

private:
    SQLHANDLE h_ = SQL_NULL_HANDLE;
};

using EnvHandle = Handle<SQL_HANDLE_ENV>;
using StmtHandle = Handle<SQL_HANDLE_STMT>;

// A connection handle that is disconnected before it is freed.
class DbcHandle {
public:
    DbcHandle() = default;
    DbcHandle(DbcHandle&& other) noexcept
        : h_(std::move(other.h_)), connected_(std::exchange(other.connected_, false)) {}
    DbcHandle& operator=(DbcHandle&& other) noexcept {
        if (this != &other) {
            disconnect();
            h_ = std::move(other.h_);
            connected_ = std::exchange(other.connected_, false);
        }
        return *this;
    }
    ~DbcHandle() { disconnect(); }

    Handle<SQL_HANDLE_DBC>& handle() { return h_; }
    SQLHDBC get() const { return h_.get(); }
    void setConnected() { connected_ = true; }
    void disconnect() noexcept {
        if (connected_) SQLDisconnect(h_.get());
        connected_ = false;
    }

private:
    Handle<SQL_HANDLE_DBC> h_;
    bool connected_ = false;
};

// ---- reading values ----

enum class ColumnKind { Integer, Real, Text, Date, Time, Timestamp };

ColumnKind kindOf(SQLSMALLINT sqlType) {
    switch (sqlType) {
        case SQL_BIT:
        case SQL_TINYINT:
        case SQL_SMALLINT:
        case SQL_INTEGER:
        case SQL_BIGINT:
            return ColumnKind::Integer;
        case SQL_REAL:
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_DECIMAL:
        case SQL_NUMERIC:
            return ColumnKind::Real;
        case SQL_TYPE_DATE:
        case SQL_DATE:
            return ColumnKind::Date;
        case SQL_TYPE_TIME:
        case SQL_TIME:
        case -154:  // SQL_SS_TIME2
            return ColumnKind::Time;
        case SQL_TYPE_TIMESTAMP:
        case SQL_TIMESTAMP:
        case -155:  // SQL_SS_TIMESTAMPOFFSET
            return ColumnKind::Timestamp;
        default:
            // char, varchar, wchar, nvarchar, long text, guid, binary (as hex text)...
            return ColumnKind::Text;
    }
}

struct Column {
    QString name;
    ColumnKind kind = ColumnKind::Text;
};

// Reads a text column piece by piece (SQLGetData returns 01004 while more is left), through a
// buffer that the caller keeps for the whole result.
std::optional<Value> readText(const StmtHandle& st, SQLUSMALLINT col, std::vector<DbDiag>& errs,
                              std::vector<SQLWCHAR>& buffer) {
    const SQLLEN bufferBytes = static_cast<SQLLEN>(buffer.size() * sizeof(SQLWCHAR));
    QString text;
    for (;;) {
        SQLLEN indicator = 0;
        std::vector<DbDiag> diags;
        const SQLRETURN rc = st.call(diags, [&] {
            return SQLGetData(st.get(), col, SQL_C_WCHAR, buffer.data(), bufferBytes, &indicator);
        });
        if (rc == SQL_NO_DATA) break;  // everything was read by the earlier pieces
        if (!SQL_SUCCEEDED(rc)) {
            errs.insert(errs.end(), diags.begin(), diags.end());
            return std::nullopt;
        }
        if (indicator == SQL_NULL_DATA) return Value::null();
        // The indicator counts the bytes left before this piece; a full buffer holds one
        // character less than its size (the terminator).
        const bool more = indicator == SQL_NO_TOTAL || indicator >= bufferBytes;
        const qsizetype chars = more ? qsizetype(buffer.size()) - 1
                                     : qsizetype(indicator / qsizetype(sizeof(SQLWCHAR)));
        text.append(fromWide(buffer.data(), chars));
        if (rc == SQL_SUCCESS || !more) break;
    }
    return Value(text);
}

std::optional<Value> readValue(const StmtHandle& st, SQLUSMALLINT col, ColumnKind kind,
                               std::vector<DbDiag>& errs, std::vector<SQLWCHAR>& textBuffer) {
    SQLLEN indicator = 0;
    std::vector<DbDiag> diags;
    const auto get = [&](SQLSMALLINT cType, SQLPOINTER target, SQLLEN size) {
        const SQLRETURN rc = st.call(
            diags, [&] { return SQLGetData(st.get(), col, cType, target, size, &indicator); });
        if (!SQL_SUCCEEDED(rc)) {
            errs.insert(errs.end(), diags.begin(), diags.end());
            return false;
        }
        return true;
    };
    switch (kind) {
        case ColumnKind::Text:
            return readText(st, col, errs, textBuffer);
        case ColumnKind::Integer: {
            SQLBIGINT v = 0;
            if (!get(SQL_C_SBIGINT, &v, sizeof v)) return std::nullopt;
            if (indicator == SQL_NULL_DATA) return Value::null();
            return Value(static_cast<std::int64_t>(v));
        }
        case ColumnKind::Real: {
            SQLDOUBLE v = 0;
            if (!get(SQL_C_DOUBLE, &v, sizeof v)) return std::nullopt;
            if (indicator == SQL_NULL_DATA) return Value::null();
            return Value(static_cast<double>(v));
        }
        case ColumnKind::Date: {
            SQL_DATE_STRUCT d{};
            if (!get(SQL_C_TYPE_DATE, &d, sizeof d)) return std::nullopt;
            if (indicator == SQL_NULL_DATA) return Value::null();
            return Value(conv::wallClock(QDate(d.year, d.month, d.day), QTime(0, 0)));
        }
        case ColumnKind::Time: {
            // A time of day alone sits on the variant's day zero, 1899-12-30.
            SQL_TIME_STRUCT t{};
            if (!get(SQL_C_TYPE_TIME, &t, sizeof t)) return std::nullopt;
            if (indicator == SQL_NULL_DATA) return Value::null();
            return Value(conv::wallClock(QDate(1899, 12, 30), QTime(t.hour, t.minute, t.second)));
        }
        case ColumnKind::Timestamp: {
            SQL_TIMESTAMP_STRUCT ts{};
            if (!get(SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts)) return std::nullopt;
            if (indicator == SQL_NULL_DATA) return Value::null();
            // fraction is in nanoseconds; datetime's 1/300 s ticks come through rounded.
            const int ms = static_cast<int>((ts.fraction + 500000) / 1000000);
            const QDateTime t = conv::wallClock(QDate(ts.year, ts.month, ts.day),
                                                QTime(ts.hour, ts.minute, ts.second));
            return Value(t.addMSecs(ms));
        }
    }
    return std::nullopt;
}

}  // namespace

struct OdbcDriver::Environment {
    EnvHandle env;
};

namespace {

class OdbcConnection : public DbConnection {
public:
    OdbcConnection(std::shared_ptr<OdbcDriver::Environment> env, DbcHandle dbc, int queryTimeout)
        : env_(std::move(env)), dbc_(std::move(dbc)), queryTimeout_(queryTimeout) {}

    ExecResult execute(const QString& statement) override {
        ExecResult r;
        StmtHandle st;
        if (!st.allocate(dbc_.get(), r.errors)) return r;
        Running running(*this, st.get());
        if (running.cancelled()) {
            r.errors.push_back(
                {QStringLiteral("HY008"), 0, QStringLiteral("Operation canceled before it began")});
            return r;
        }
        // Errors in setting the attributes are not fatal (the driver keeps its defaults);
        // they are collected and dropped.
        std::vector<DbDiag> ignored;
        st.call(ignored, [&] {
            return SQLSetStmtAttrW(
                st.get(), SQL_ATTR_QUERY_TIMEOUT,
                reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(queryTimeout_)), 0);
        });
        st.call(ignored, [&] {
            return SQLSetStmtAttrW(st.get(), SQL_ATTR_CURSOR_TYPE,
                                   reinterpret_cast<SQLPOINTER>(SQL_CURSOR_FORWARD_ONLY), 0);
        });

        std::vector<DbDiag> diags;
        SQLRETURN rc = st.call(diags, [&] {
            return SQLExecDirectW(st.get(), wide(statement),
                                  static_cast<SQLINTEGER>(statement.size()));
        });
        // FreeTDS answers a statement that ends with a bare DONE (SET and the like) with
        // SQL_NO_DATA: it ran, and has no result.
        if (rc == SQL_NO_DATA) {
            r.ok = true;
            r.messages = std::move(diags);
            return r;
        }
        if (!SQL_SUCCEEDED(rc)) {
            // An expired query timeout comes as HYT00 "Timeout expired" plus HY008; the
            // gateway decides on a retry from the SQLSTATE.
            r.errors = std::move(diags);
            return r;
        }
        // Provider messages (PRINT, RAISERROR below 11) arrive as SQL_SUCCESS_WITH_INFO,
        // SQLSTATE 01000, native = message number, text prefixed "[FreeTDS][SQL Server]".
        // Their order is the driver's (FreeTDS ranks them by class; messages of one class
        // come as sent) and is kept. A message sent between the last row and DONE is lost.
        r.messages = std::move(diags);

        // The first result with columns is the statement's result; results without columns
        // (row counts of a procedure's inner statements) are passed over.
        for (;;) {
            SQLSMALLINT columns = 0;
            std::vector<DbDiag> colDiags;
            rc = st.call(colDiags, [&] { return SQLNumResultCols(st.get(), &columns); });
            if (!SQL_SUCCEEDED(rc)) {
                r.errors = std::move(colDiags);
                return r;
            }
            if (columns > 0) return readResult(st, columns, std::move(r));
            std::vector<DbDiag> moreDiags;
            rc = st.call(moreDiags, [&] { return SQLMoreResults(st.get()); });
            if (rc == SQL_NO_DATA) {
                r.ok = true;  // it ran and returned no result set
                return r;
            }
            if (!SQL_SUCCEEDED(rc)) {
                r.errors = std::move(moreDiags);
                return r;
            }
            r.messages.insert(r.messages.end(), moreDiags.begin(), moreDiags.end());
        }
    }

    // The driver's own view after a failed execution (SQL_ATTR_CONNECTION_DEAD, ODBC 3.5). A
    // driver that cannot tell counts as alive: the gateway then goes by the SQLSTATE alone.
    bool linkLost() override {
        SQLUINTEGER dead = SQL_CD_FALSE;
        std::vector<DbDiag> ignored;
        const SQLRETURN rc = dbc_.handle().call(ignored, [&] {
            return SQLGetConnectAttrW(dbc_.get(), SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr);
        });
        return SQL_SUCCEEDED(rc) && dead == SQL_CD_TRUE;
    }

    // SQLCancel on the running statement, from the waiting thread: the driver sends the server
    // an attention, the server drops a statement it has not run yet, and the execution on the
    // connection's own thread fails with HY008.
    void cancel() override {
        std::lock_guard lock(cancelMutex_);
        cancelRequested_ = true;
        if (running_ != SQL_NULL_HANDLE) SQLCancel(running_);
    }

private:
    // The statement handle that cancel() may reach, for the length of one execute().
    class Running {
    public:
        Running(OdbcConnection& c, SQLHSTMT st) : c_(c) {
            std::lock_guard lock(c_.cancelMutex_);
            cancelled_ = c_.cancelRequested_;
            if (!cancelled_) c_.running_ = st;
        }
        ~Running() {
            std::lock_guard lock(c_.cancelMutex_);
            c_.running_ = SQL_NULL_HANDLE;
        }
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;
        bool cancelled() const { return cancelled_; }

    private:
        OdbcConnection& c_;
        bool cancelled_ = false;
    };

    ExecResult readResult(const StmtHandle& st, SQLSMALLINT count, ExecResult r) {
        std::vector<Column> columns(static_cast<std::size_t>(count));
        QStringList names;
        for (SQLUSMALLINT i = 1; i <= static_cast<SQLUSMALLINT>(count); ++i) {
            SQLWCHAR name[256] = {};
            SQLSMALLINT nameLength = 0, sqlType = 0, digits = 0, nullable = 0;
            SQLULEN size = 0;
            std::vector<DbDiag> diags;
            const SQLRETURN rc = st.call(diags, [&] {
                return SQLDescribeColW(st.get(), i, name, 256, &nameLength, &sqlType, &size,
                                       &digits, &nullable);
            });
            if (!SQL_SUCCEEDED(rc)) {
                r.errors = std::move(diags);
                return r;
            }
            Column& c = columns[i - 1];
            c.name = fromWide(name, std::min<qsizetype>(std::max<SQLSMALLINT>(nameLength, 0), 255))
                         .toUpper();
            c.kind = kindOf(sqlType);
            names.append(c.name);
        }

        std::vector<std::vector<Value>> rows;
        std::vector<SQLWCHAR> textBuffer(2048);
        for (;;) {
            std::vector<DbDiag> diags;
            const SQLRETURN rc = st.call(diags, [&] { return SQLFetch(st.get()); });
            if (rc == SQL_NO_DATA) break;
            if (!SQL_SUCCEEDED(rc)) {
                // A connection lost in the middle of the rows (01000 native 20017, then
                // 08S01) fails the whole execution: half a result is no result.
                r.errors = std::move(diags);
                return r;
            }
            r.messages.insert(r.messages.end(), diags.begin(), diags.end());
            std::vector<Value> row;
            row.reserve(columns.size());
            for (std::size_t i = 0; i < columns.size(); ++i) {
                auto v = readValue(st, static_cast<SQLUSMALLINT>(i + 1), columns[i].kind, r.errors,
                                   textBuffer);
                if (!v) return r;
                row.push_back(std::move(*v));
            }
            rows.push_back(std::move(row));
        }
        r.ok = true;
        r.result = ResultSet(names, std::move(rows));
        return r;
    }

    std::shared_ptr<OdbcDriver::Environment> env_;  // outlives the connection handle
    DbcHandle dbc_;
    int queryTimeout_;
    std::mutex cancelMutex_;
    bool cancelRequested_ = false;
    SQLHSTMT running_ = SQL_NULL_HANDLE;
};

}  // namespace

OdbcDriver::OdbcDriver() = default;
OdbcDriver::~OdbcDriver() = default;

std::unique_ptr<DbConnection> OdbcDriver::open(const QString& connectionString,
                                               int loginTimeoutSeconds, int queryTimeoutSeconds,
                                               std::vector<DbDiag>* error) {
    std::vector<DbDiag> diags;
    const auto fail = [&]() -> std::unique_ptr<DbConnection> {
        if (error) *error = std::move(diags);
        return nullptr;
    };
    std::shared_ptr<Environment> environment;
    {
        // Attempts may open connections on several worker threads at once; the environment
        // handle itself is safe to share between them.
        std::lock_guard lock(envMutex_);
        if (!env_) {
            auto env = std::make_shared<Environment>();
            if (!env->env.allocate(SQL_NULL_HANDLE, diags)) {
                if (diags.empty())
                    diags.push_back({QStringLiteral("HY000"), 0,
                                     QStringLiteral("The ODBC driver manager could not start")});
                return fail();
            }
            const SQLRETURN rc = env->env.call(diags, [&] {
                return SQLSetEnvAttr(env->env.get(), SQL_ATTR_ODBC_VERSION,
                                     reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
            });
            if (!SQL_SUCCEEDED(rc)) return fail();
            env_ = std::move(env);
        }
        environment = env_;
    }

    DbcHandle dbc;
    if (!dbc.handle().allocate(environment->env.get(), diags)) return fail();
    std::vector<DbDiag> ignored;
    dbc.handle().call(ignored, [&] {
        return SQLSetConnectAttrW(
            dbc.get(), SQL_ATTR_LOGIN_TIMEOUT,
            reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(loginTimeoutSeconds)), 0);
    });
    dbc.handle().call(ignored, [&] {
        return SQLSetConnectAttrW(dbc.get(), SQL_ATTR_AUTOCOMMIT,
                                  reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    });
    SQLSMALLINT outLength = 0;
    // SQLDriverConnect with SUCCESS_WITH_INFO carries "Changed database context" and
    // "Changed language setting" (01000, 5701/5703): not messages of any statement.
    const SQLRETURN rc = dbc.handle().call(diags, [&] {
        return SQLDriverConnectW(dbc.get(), nullptr, wide(connectionString), SQL_NTS, nullptr, 0,
                                 &outLength, SQL_DRIVER_NOPROMPT);
    });
    if (!SQL_SUCCEEDED(rc)) return fail();
    dbc.setConnected();
    return std::make_unique<OdbcConnection>(std::move(environment), std::move(dbc),
                                            queryTimeoutSeconds);
}

}  // namespace pcb::odbc
