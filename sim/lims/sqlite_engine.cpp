// The simulated LIMS: procedures, functions and views over one SQLite store.
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <random>
#include <sstream>

#include "lims/db.h"
#include "lims/engine.h"
#include "lims/fixtures.h"
#include "lims/password.h"
#include "logtext/ascii.h"
#include "logtext/sql_lexer.h"
#include "sql/parser.h"

namespace lims {

namespace {

constexpr const char* kInstrument = "PC002";
constexpr const char* kBatchTestGroup = "PrtCount";
constexpr const char* kDefaultLab = "KESTRA";
constexpr int kFirstPlacePosition = 3;  // positions 1 and 2 of a tray are reserved
constexpr int kLastPosition = 104;
constexpr const char* kHoldExpiry = "-8 hours";  // a rack hold older than this counts as free

std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// ---------------------------------------------------------------------------------------------
// Procedure parameters.

enum class PType { Int, Float, Text };

struct Value {
    bool null = true;
    std::int64_t i = 0;
    double d = 0;
    std::string s;
};

struct ParamDef {
    const char* name;  // without '@'
    PType type;
    bool required;
};

struct Args {
    std::map<std::string, Value> values;  // by lower-case name

    const Value& get(const std::string& name) const {
        static const Value none;
        auto it = values.find(sql::toLower(name));
        return it == values.end() ? none : it->second;
    }
    std::optional<std::int64_t> integer(const std::string& name) const {
        const Value& v = get(name);
        if (v.null) return std::nullopt;
        return v.i;
    }
    std::int64_t integerOr(const std::string& name, std::int64_t fallback) const {
        return integer(name).value_or(fallback);
    }
    std::optional<std::string> text(const std::string& name) const {
        const Value& v = get(name);
        if (v.null) return std::nullopt;
        return v.s;
    }
    std::string textOr(const std::string& name, const std::string& fallback) const {
        return text(name).value_or(fallback);
    }
    std::optional<double> real(const std::string& name) const {
        const Value& v = get(name);
        if (v.null) return std::nullopt;
        return v.d;
    }
};

bool parseInteger(const std::string& in, std::int64_t* out) {
    std::string s = trim(in);
    if (s.empty()) {
        *out = 0;
        return true;
    }
    std::size_t k = 0;
    bool neg = false;
    if (s[0] == '+' || s[0] == '-') {
        neg = s[0] == '-';
        k = 1;
    }
    if (k == s.size() || s.size() - k > 18) return false;
    std::int64_t v = 0;
    for (; k < s.size(); ++k) {
        if (s[k] < '0' || s[k] > '9') return false;
        v = v * 10 + (s[k] - '0');
    }
    *out = neg ? -v : v;
    return true;
}

bool parseReal(const std::string& in, double* out) {
    std::string s = trim(in);
    if (s.empty()) {
        *out = 0;
        return true;
    }
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size() || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

const char* typeName(PType t) {
    switch (t) {
        case PType::Int:
            return "int";
        case PType::Float:
            return "float";
        default:
            return "varchar";
    }
}

// Converts one argument as SQL Server would for a parameter of the given type.
std::optional<Message> convert(const sql::Literal& lit, PType type, Value* out) {
    *out = Value{};
    if (lit.kind == sql::Literal::Kind::Null || lit.kind == sql::Literal::Kind::Default)
        return std::nullopt;
    out->null = false;
    out->s = lit.text;
    const char* from = lit.kind == sql::Literal::Kind::Number ? "numeric" : "varchar";
    switch (type) {
        case PType::Text:
            return std::nullopt;
        case PType::Int: {
            if (lit.kind == sql::Literal::Kind::Number) {
                double d = std::strtod(lit.text.c_str(), nullptr);
                if (!(std::fabs(d) < 9.2e18)) break;
                out->i = static_cast<std::int64_t>(d);
                std::int64_t exact = 0;
                if (parseInteger(lit.text, &exact)) out->i = exact;
                out->d = static_cast<double>(out->i);
                return std::nullopt;
            }
            if (parseInteger(lit.text, &out->i)) {
                out->d = static_cast<double>(out->i);
                return std::nullopt;
            }
            break;
        }
        case PType::Float:
            if (parseReal(lit.text, &out->d)) {
                out->i = static_cast<std::int64_t>(out->d);
                return std::nullopt;
            }
            break;
    }
    return Message{
        8114, 5,
        16,   std::string("Error converting data type ") + from + " to " + typeName(type) + ".",
        "",   1};
}

// ---------------------------------------------------------------------------------------------
// Result helpers.

ResultSet oneRow(const std::vector<ColumnSpec>& columns, std::vector<Cell> row) {
    ResultSet rs = emptyResult(columns);
    rs.rows.push_back(std::move(row));
    fitTextLengths(rs);
    return rs;
}

Outcome withResult(ResultSet rs) {
    Outcome o;
    o.rowsAffected = static_cast<std::int64_t>(rs.rows.size());
    o.resultSets.push_back(std::move(rs));
    return o;
}

Outcome failure(std::int32_t number, std::uint8_t severity, std::string text,
                std::string procedure = {}, std::uint8_t state = 1) {
    Outcome o;
    o.error = Message{number, state, severity, std::move(text), std::move(procedure), 1};
    return o;
}

// validate_password declares @UserPassword nvarchar(128), as long as the server's own login
// passwords may be.
constexpr std::size_t kMaxPasswordChars = 128;

// A UTF-8 text as a parameter of nvarchar(units) holds it: SQL Server silently cuts a longer
// value passed to a procedure parameter to the declared length, counted in UTF-16 code units.
// A cut inside a supplementary character leaves half of it, a text no password can equal: then
// *halfCharacter is set.
std::string asNvarchar(const std::string& utf8, std::size_t units, bool* halfCharacter) {
    *halfCharacter = false;
    std::size_t n = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if ((c & 0xC0) == 0x80) continue;
        const std::size_t width = c >= 0xF0 ? 2 : 1;  // a supplementary character takes two
        if (n + width > units) {
            *halfCharacter = n < units;
            return utf8.substr(0, i);
        }
        n += width;
    }
    return utf8;
}

Param paramOf(const std::optional<std::string>& s) {
    if (!s) return std::monostate{};
    return *s;
}

Param paramOf(const std::optional<std::int64_t>& v) {
    if (!v) return std::monostate{};
    return *v;
}

const std::vector<ColumnSpec> kOutcomeColumns = {{"ERROR", ColumnType::Int},
                                                 {"MESSAGE", ColumnType::Text}};

// ---------------------------------------------------------------------------------------------

class SqliteEngine;
using Handler = Outcome (SqliteEngine::*)(const Args&);

struct Procedure {
    const char* database;
    const char* name;
    std::vector<ParamDef> params;
    Handler handler;
    // The handler takes the store's lock only for the part that reads the store (see
    // SqliteEngine::inTransaction); otherwise the whole call runs under it.
    bool locksItself = false;
};

const std::vector<Procedure>& procedures();

class SqliteEngine : public Engine {
public:
    SqliteEngine(sqlite3* db, StoreOptions options) : db_(db), options_(std::move(options)) {}

    Outcome execute(const std::string& sqlUtf8) override;

private:
    friend const std::vector<Procedure>& procedures();
    Outcome dispatch(const sql::Statement& st);
    Outcome call(const sql::ExecCall& call);
    Outcome select(const sql::SelectQuery& q);
    // Runs `work` under the store's lock in one transaction, committed unless it failed.
    template <class Work>
    Outcome inTransaction(Work&& work);

    // Procedures.
    Outcome validatePassword(const Args& a);
    Outcome outstandingRacks(const Args& a);
    Outcome rackPriority(const Args& a);
    Outcome outstandingRackTests(const Args& a);
    Outcome rackSample(const Args& a);
    Outcome rackAcquisition(const Args& a);
    Outcome placeInBath(const Args& a);
    Outcome batchSamples(const Args& a);
    Outcome batchSampleDelete(const Args& a);
    Outcome batchClosed(const Args& a);
    Outcome batchRacksAvailable(const Args& a);
    Outcome saveBatchSamples(const Args& a);
    Outcome importCounts(const Args& a);
    Outcome insertTest(const Args& a);
    Outcome testAction(const Args& a);
    Outcome particleCountHistory(const Args& a);

    // Views and functions.
    Outcome documents(const sql::SelectQuery& q);
    Outcome openBatches(const sql::SelectQuery& q);
    Outcome batchLog(const std::string& where, const std::vector<Param>& params);
    Outcome batchFileDirectory(const sql::SelectQuery& q);
    Outcome softwareSettings(const sql::SelectQuery& q);
    Outcome testGroupCount(const sql::SelectQuery& q);
    Outcome employeeList(const sql::SelectQuery& q);

    // Shared rules.
    std::optional<std::int64_t> openBatch(const std::string& instrument,
                                          const std::string& testGroup,
                                          const std::optional<std::string>& labCode);
    std::int64_t createBatch(const std::string& instrument, const std::string& testGroup,
                             const std::string& labCode, std::optional<std::int64_t> empNum,
                             const std::optional<std::string>& name);
    // Finds the outstanding (READY, or PENDING in the given batch) test of a work order.
    // Returns the test id or a refusal text.
    std::variant<std::int64_t, std::string> placeableTest(const std::string& workOrder,
                                                          const std::string& testGroup,
                                                          std::int64_t batchId);
    void releaseTest(std::optional<std::int64_t> testId, std::optional<std::int64_t> empNum,
                     const char* action);
    void history(std::int64_t testId, const std::string& action, std::optional<std::int64_t> emp,
                 const std::optional<std::string>& comment = std::nullopt);
    std::string holderText(std::int64_t empNum, const std::string& station);

    Database db_;
    StoreOptions options_;
    std::mutex mutex_;
    bool rollback_ = false;  // set under the lock by a handler whose refusal undoes its work
};

const std::vector<Procedure>& procedures() {
    using P = PType;
    static const std::vector<Procedure> procs = {
        {"lab",
         "validate_password",
         {{"source", P::Text, false}, {"UserPassword", P::Text, true}, {"labcode", P::Text, true}},
         &SqliteEngine::validatePassword,
         true},
        {"labrack",
         "outstanding_racks",
         {{"lab_code", P::Text, true},
          {"test_group", P::Text, false},
          {"priority", P::Text, false},
          {"weight_required", P::Int, false},
          {"isWeighed", P::Int, false},
          {"spat", P::Int, false},
          {"visual", P::Int, false}},
         &SqliteEngine::outstandingRacks},
        {"labrack",
         "get_rack_priority",
         {{"lab_code", P::Text, true},
          {"test_group", P::Text, false},
          {"spat", P::Int, false},
          {"visual", P::Int, false},
          {"weight_required", P::Int, false},
          {"isWeighed", P::Int, false},
          {"test", P::Int, false}},
         &SqliteEngine::rackPriority},
        {"labrack",
         "outstanding_rackTests",
         {{"rack_desc", P::Text, true},
          {"test_group", P::Text, true},
          {"weight_required", P::Int, false},
          {"showWeighed", P::Int, false}},
         &SqliteEngine::outstandingRackTests},
        {"labrack",
         "Get_RackSample",
         {{"lab_number", P::Text, true},
          {"lab_code", P::Text, false},
          {"lab_id", P::Int, false},
          {"test_group", P::Text, false},
          {"weight_required", P::Int, false},
          {"showWeighed", P::Int, false},
          {"status", P::Text, false},
          {"test", P::Text, false}},
         &SqliteEngine::rackSample},
        {"labrack",
         "rack_acquisition_upd",
         {{"rack_id", P::Int, true},
          {"emp_num", P::Int, true},
          {"station", P::Text, true},
          {"action", P::Text, true}},
         &SqliteEngine::rackAcquisition},
        {"labrack",
         "set_PC_D76457_10_Bath",
         {{"sampleId", P::Text, true},
          {"extra", P::Text, false},
          {"extra1", P::Text, false},
          {"empNum", P::Int, true},
          {"position", P::Int, true},
          {"sampleType", P::Text, true},
          {"action", P::Text, true},
          {"test", P::Int, false}},
         &SqliteEngine::placeInBath},
        {"labrack",
         "get_batch_samples",
         {{"batch_id", P::Int, false},
          {"lab_code", P::Text, false},
          {"instrument_id", P::Text, false},
          {"test_group", P::Text, false}},
         &SqliteEngine::batchSamples},
        {"labrack",
         "set_Batch_Sample_del",
         {{"batch_id", P::Int, true}, {"position", P::Int, true}},
         &SqliteEngine::batchSampleDelete},
        {"labrack",
         "Set_Batch_Closed",
         {{"batch_id", P::Int, true},
          {"file_name", P::Text, true},
          {"completedBy", P::Text, false}},
         &SqliteEngine::batchClosed},
        {"labrack",
         "get_BatchRacks_Available",
         {{"instrument_id", P::Text, true}, {"test_group", P::Text, true}},
         &SqliteEngine::batchRacksAvailable},
        {"labrack",
         "set_batch_samples",
         {{"batch_id", P::Int, false},
          {"batch_name", P::Text, false},
          {"sample_id", P::Text, true},
          {"sample_type", P::Text, true},
          {"weight", P::Text, false},
          {"emp_num", P::Text, false},
          {"instrument_id", P::Text, true},
          {"test_group", P::Text, true},
          {"lab_code", P::Text, true}},
         &SqliteEngine::saveBatchSamples},
        {"lab",
         "import_PC002",
         {{"labnumber", P::Text, true},
          {"instrumentid", P::Text, false},
          {"filename", P::Text, false},
          {"labcode", P::Text, true},
          {"method", P::Text, false},
          {"sampleVolume", P::Text, false},
          {"factorVolume", P::Float, false},
          {"pc2m", P::Text, false},
          {"pc5m", P::Text, false},
          {"pc15m", P::Text, false},
          {"pc25m", P::Text, false},
          {"pc50m", P::Text, false},
          {"pc100m", P::Text, false},
          {"pc200m", P::Text, false},
          {"empnum", P::Int, false},
          {"test", P::Text, false}},
         &SqliteEngine::importCounts},
        {"lab",
         "labtrack_inserttest",
         {{"labnumber", P::Text, true},
          {"labcode", P::Text, true},
          {"testgrp", P::Text, true},
          {"class", P::Text, false},
          {"comments", P::Text, false},
          {"return_status", P::Text, false}},
         &SqliteEngine::insertTest},
        {"lab",
         "labtrack_testaction",
         {{"labnumber", P::Text, true},
          {"empnum", P::Int, false},
          {"labcode", P::Text, true},
          {"testgrp", P::Text, true},
          {"testaction", P::Text, true}},
         &SqliteEngine::testAction},
        {"labrack",
         "get_PC_History",
         {{"labCode", P::Text, true}, {"labNumber", P::Text, true}},
         &SqliteEngine::particleCountHistory},
    };
    return procs;
}

// ---------------------------------------------------------------------------------------------

namespace {

// Whether answering the statement reads or changes the store: syntax errors, SET options and
// the run-folder function are answered without taking the store's lock or a transaction.
bool usesStore(const sql::Statement& st) {
    if (std::holds_alternative<sql::ExecCall>(st)) return true;
    const auto* q = std::get_if<sql::SelectQuery>(&st);
    return q && q->kind != sql::SelectKind::BatchFileDirectory;
}

}  // namespace

Outcome SqliteEngine::execute(const std::string& sqlUtf8) {
    try {
        const sql::Statement st = sql::parse(sqlUtf8);
        if (auto* c = std::get_if<sql::ExecCall>(&st)) return call(*c);
        if (!usesStore(st)) return dispatch(st);
        return inTransaction([&] { return dispatch(st); });
    } catch (const std::exception& e) {
        return failure(50000, 16, std::string("LIMS store error: ") + e.what());
    } catch (...) {
        return failure(50000, 16, "LIMS store error.");
    }
}

template <class Work>
Outcome SqliteEngine::inTransaction(Work&& work) {
    std::lock_guard<std::mutex> lock(mutex_);
    try {
        run(db_, "BEGIN IMMEDIATE");
    } catch (const std::exception& e) {
        return failure(50000, 16, std::string("LIMS store unavailable: ") + e.what());
    }
    rollback_ = false;
    Outcome out;
    try {
        out = work();
    } catch (const std::exception& e) {
        rollback_ = true;
        out = failure(50000, 16, std::string("LIMS store error: ") + e.what());
    } catch (...) {
        rollback_ = true;
        out = failure(50000, 16, "LIMS store error.");
    }
    try {
        run(db_, rollback_ || out.error ? "ROLLBACK" : "COMMIT");
    } catch (const std::exception& e) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return failure(50000, 16, std::string("LIMS store error: ") + e.what());
    }
    return out;
}

Outcome SqliteEngine::dispatch(const sql::Statement& st) {
    if (auto* err = std::get_if<sql::SqlError>(&st)) {
        return failure(err->number, err->severity, err->text);
    }
    if (std::holds_alternative<sql::SetOption>(st)) return Outcome{};
    if (auto* c = std::get_if<sql::ExecCall>(&st)) return call(*c);
    return select(std::get<sql::SelectQuery>(st));
}

Outcome SqliteEngine::call(const sql::ExecCall& c) {
    // Resolve: [database.][schema.]name; the schema must be dbo (or empty) when given.
    const std::string name = c.nameParts.back();
    const Procedure* proc = nullptr;
    for (const Procedure& p : procedures()) {
        if (!ascii::iequals(p.name, name)) continue;
        bool ok = true;
        const std::size_t n = c.nameParts.size();
        if (n >= 2 && !c.nameParts[n - 2].empty() && !ascii::iequals(c.nameParts[n - 2], "dbo"))
            ok = false;
        if (n >= 3 && !ascii::iequals(c.nameParts[n - 3], p.database)) ok = false;
        if (ok) proc = &p;
    }
    if (!proc) {
        return failure(2812, 16, "Could not find stored procedure '" + c.writtenName + "'.", "",
                       62);
    }
    const std::string procName = proc->name;
    Args args;
    std::vector<bool> supplied(proc->params.size(), false);
    std::size_t positional = 0;
    for (const sql::Argument& arg : c.args) {
        std::size_t index = proc->params.size();
        if (arg.name.empty()) {
            index = positional++;
            if (index >= proc->params.size()) {
                return failure(
                    8144, 16,
                    "Procedure or function " + procName + " has too many arguments specified.",
                    procName, 2);
            }
        } else {
            for (std::size_t k = 0; k < proc->params.size(); ++k)
                if (ascii::iequals(proc->params[k].name, arg.name)) index = k;
            if (index == proc->params.size()) {
                return failure(
                    8145, 16,
                    "@" + arg.name + " is not a parameter for procedure " + procName + ".",
                    procName, 2);
            }
            if (supplied[index]) {
                return failure(8143, 16,
                               "Parameter '@" + arg.name + "' was supplied multiple times.",
                               procName, 1);
            }
        }
        const ParamDef& def = proc->params[index];
        if (arg.value.kind == sql::Literal::Kind::Default && def.required) {
            return failure(201, 16,
                           "Procedure or function '" + procName + "' expects parameter '@" +
                               def.name + "', which was not supplied.",
                           procName, 4);
        }
        Value v;
        if (auto err = convert(arg.value, def.type, &v)) {
            err->procedure = procName;
            Outcome o;
            o.error = *err;
            return o;
        }
        supplied[index] = true;
        args.values[sql::toLower(def.name)] = std::move(v);
    }
    for (std::size_t k = 0; k < proc->params.size(); ++k) {
        if (proc->params[k].required && !supplied[k]) {
            return failure(201, 16,
                           "Procedure or function '" + procName + "' expects parameter '@" +
                               proc->params[k].name + "', which was not supplied.",
                           procName, 4);
        }
    }
    if (proc->locksItself) return (this->*(proc->handler))(args);
    return inTransaction([&] { return (this->*(proc->handler))(args); });
}

Outcome SqliteEngine::select(const sql::SelectQuery& q) {
    switch (q.kind) {
        case sql::SelectKind::Documents:
            return documents(q);
        case sql::SelectKind::OpenBatches:
            return openBatches(q);
        case sql::SelectKind::BatchesByName: {
            auto lit = [&](const char* name) -> Param {
                const sql::Literal& l = q.values.at(name);
                if (l.kind == sql::Literal::Kind::Null) return std::monostate{};
                return l.text;
            };
            // As the LIMS's case-insensitive collation compares it.
            return batchLog("b.batch_name = ?1 AND b.test_group = ?2 AND b.lab_code = ?3",
                            {lit("batch"), lit("test_group"), lit("lab_code")});
        }
        case sql::SelectKind::BatchFileDirectory:
            return batchFileDirectory(q);
        case sql::SelectKind::SoftwareSettings:
            return softwareSettings(q);
        case sql::SelectKind::TestGroupCount:
            return testGroupCount(q);
        case sql::SelectKind::EmployeeList:
            return employeeList(q);
    }
    return failure(102, 15, "Incorrect syntax near 'select'.");
}

// ---------------------------------------------------------------------------------------------
// Employees.

Outcome SqliteEngine::validatePassword(const Args& a) {
    static const std::vector<ColumnSpec> cols = {
        {"EMP_NUM", ColumnType::Int},    {"ISADMIN", ColumnType::Int},
        {"FIRSTNAME", ColumnType::Text}, {"LASTNAME", ColumnType::Text},
        {"VAQ_FUNC", ColumnType::Text},  {"FULL_NAME", ColumnType::Text},
        {"LAB_CODE", ColumnType::Text},  {"JOB_DESC", ColumnType::Text}};
    ResultSet rs = emptyResult(cols);
    bool halfCharacter = false;
    std::optional<std::string> password = a.text("UserPassword");
    if (password) password = asNvarchar(*password, kMaxPasswordChars, &halfCharacter);
    const auto lab = a.text("labcode");
    // An empty password never matches, whether sent or stored: an employee whose stored
    // password is the empty text cannot log in.
    if (password && lab && !password->empty() && !halfCharacter) {
        struct Candidate {
            std::vector<Cell> row;
            std::string salt, hash;
            int iterations = 1;
        };
        std::vector<Candidate> candidates;
        // Only reading the employees holds the store's lock; the hashing (milliseconds per
        // employee) runs beside the other connections' statements.
        Outcome read = inTransaction([&] {
            Stmt st(db_,
                    "SELECT emp_num, is_admin, first_name, last_name, func_group, lab_code, "
                    "job_desc, pw_salt, pw_iterations, pw_hash FROM employees "
                    "WHERE lab_code = ?1 AND dismissed = 'N' ORDER BY emp_num");
            st.bindAll({*lab});
            while (st.step()) {
                const std::string first = st.text(2), last = st.text(3);
                candidates.push_back({{st.integer(0), st.integer(1), first, last,
                                       st.isNull(4) ? Cell{} : Cell{st.text(4)},
                                       trim(first) + " " + trim(last), st.text(5), st.text(6)},
                                      st.text(7),
                                      sql::toLower(st.text(9)),
                                      static_cast<int>(std::clamp<std::int64_t>(
                                          st.integer(8), 1, std::numeric_limits<int>::max()))});
            }
            return Outcome{};
        });
        if (read.error) return read;
        for (Candidate& c : candidates) {
            if (!constantTimeEquals(passwordHash(*password, c.salt, c.iterations), c.hash))
                continue;
            rs.rows.push_back(std::move(c.row));
            break;
        }
    }
    fitTextLengths(rs);
    return withResult(std::move(rs));
}

std::string SqliteEngine::holderText(std::int64_t empNum, const std::string& station) {
    auto name = scalarText(db_,
                           "SELECT trim(first_name) || ' ' || trim(last_name) FROM employees "
                           "WHERE emp_num = ?1",
                           {empNum});
    std::string who =
        name ? *name + " (" + std::to_string(empNum) + ")" : "employee " + std::to_string(empNum);
    return who + " at " + station;
}

Outcome SqliteEngine::employeeList(const sql::SelectQuery& q) {
    static const std::vector<ColumnSpec> cols = {
        {"EMP_NUM", ColumnType::Int},    {"FIRSTNAME", ColumnType::Text},
        {"LASTNAME", ColumnType::Text},  {"FULL_NAME", ColumnType::Text},
        {"LAB_CODE", ColumnType::Text},  {"FUNC_GROUP", ColumnType::Text},
        {"JOB_DESC", ColumnType::Text},  {"SUPERVISOR_ID", ColumnType::Int},
        {"DISMISSED", ColumnType::Text}, {"ISADMIN", ColumnType::Int}};
    auto lit = [&](const char* name) -> Param {
        auto it = q.values.find(name);
        if (it == q.values.end() || it->second.kind == sql::Literal::Kind::Null)
            return std::monostate{};
        return it->second.text;
    };
    const bool active = q.present.count("active") > 0;
    const bool dept = q.present.count("department") > 0;
    const bool active2 = q.present.count("active2") > 0;
    const std::string select =
        "SELECT emp_num, first_name, last_name, trim(first_name) || ' ' || trim(last_name), "
        "lab_code, func_group, job_desc, supervisor_id, dismissed, is_admin FROM employees ";
    std::string text = select + "WHERE lab_code = ?1" + (active ? " AND dismissed = ?2" : "");
    if (dept) {
        text += " AND func_group IS NOT NULL AND func_group = ?3 UNION " + select +
                "WHERE emp_num IN (SELECT DISTINCT supervisor_id FROM employees WHERE lab_code = "
                "?4 AND func_group IS NOT NULL AND func_group = ?5" +
                (active2 ? " AND dismissed = ?6" : "") + ")";
    }
    text += " ORDER BY 7, 4";
    return withResult(query(db_, cols, text,
                            {lit("lab_code"), lit("dismissed"), lit("func_group"), lit("lab_code2"),
                             lit("func_group2"), lit("dismissed2")}));
}

// ---------------------------------------------------------------------------------------------
// Racks.

// The priority filter on rack_outstanding: RETEST selects retests (run number above 1), the
// other words tests of that priority; NULL or '' selects every rack.
const char* kPriorityFilter =
    "(?3 IS NULL OR ?3 = '' OR (upper(?3) = 'RETEST' AND o.n_retest > 0) OR "
    "(upper(?3) = 'RUSH' AND o.n_rush > 0) OR (upper(?3) = 'URGENT' AND o.n_urgent > 0) OR "
    "(upper(?3) = 'CRITICAL' AND o.n_critical > 0))";

Outcome SqliteEngine::outstandingRacks(const Args& a) {
    static const std::vector<ColumnSpec> cols = {{"RACK_ID", ColumnType::Int},
                                                 {"RACK_DESC", ColumnType::Text},
                                                 {"SAMPLE_COUNT", ColumnType::Int},
                                                 {"PRIORITY", ColumnType::Text},
                                                 {"OLDEST_RECEIVED", ColumnType::DateTime, true},
                                                 {"CURR_USER", ColumnType::Int},
                                                 {"CURR_STATION", ColumnType::Text}};
    // OLDEST_RECEIVED is read from the stored date text (converted while reading, which costs
    // far less than strftime on thousands of rows). With a test group, rack_outstanding holds at
    // most one row per rack (its key is rack, group and lab), so the rack list is a plain join;
    // without one the groups of a rack are summed up first.
    static const std::string byGroup =
        std::string(
            "SELECT r.rack_id, r.rack_desc, o.n, "
            "CASE WHEN o.n_critical > 0 THEN 'CRITICAL' WHEN o.n_urgent > 0 THEN 'URGENT' "
            "WHEN o.n_rush > 0 THEN 'RUSH' WHEN o.n_retest > 0 THEN 'RETEST' ELSE 'NORMAL' END, "
            "o.oldest, r.curr_user, r.curr_station "
            "FROM rack_outstanding o JOIN racks r ON r.rack_id = o.rack_id "
            "WHERE o.lab_code = ?1 AND o.test_group = ?2 AND ") +
        kPriorityFilter + " ORDER BY r.rack_desc";
    static const std::string allGroups =
        std::string(
            "SELECT r.rack_id, r.rack_desc, x.n, "
            "CASE x.rank WHEN 4 THEN 'CRITICAL' WHEN 3 THEN 'URGENT' WHEN 2 THEN 'RUSH' "
            "WHEN 1 THEN 'RETEST' ELSE 'NORMAL' END, x.oldest, "
            "r.curr_user, r.curr_station FROM (SELECT o.rack_id AS rack_id, sum(o.n) AS n, "
            "max(CASE WHEN o.n_critical > 0 THEN 4 WHEN o.n_urgent > 0 THEN 3 WHEN o.n_rush > 0 "
            "THEN 2 WHEN o.n_retest > 0 THEN 1 ELSE 0 END) AS rank, min(o.oldest) AS oldest "
            "FROM rack_outstanding o WHERE o.lab_code = ?1 AND ") +
        kPriorityFilter +
        " GROUP BY o.rack_id) x JOIN racks r ON r.rack_id = x.rack_id ORDER BY r.rack_desc";
    const auto group = a.text("test_group");
    return withResult(
        query(db_, cols, group ? byGroup : allGroups,
              {a.textOr("lab_code", ""), paramOf(group), paramOf(a.text("priority"))}));
}

Outcome SqliteEngine::rackPriority(const Args& a) {
    static const std::vector<ColumnSpec> cols = {{"PRIORITY", ColumnType::Text},
                                                 {"RACK_COUNT", ColumnType::Int},
                                                 {"SAMPLE_COUNT", ColumnType::Int}};
    const std::string text =
        "WITH o AS (SELECT rack_id, sum(n_retest) AS retest, sum(n_rush) AS rush, "
        "sum(n_urgent) AS urgent, sum(n_critical) AS critical FROM rack_outstanding "
        "WHERE lab_code = ?1 AND (?2 IS NULL OR test_group = ?2) GROUP BY rack_id), "
        "p(word, ord, racks, tests) AS ("
        "SELECT 'RETEST', 1, sum(retest > 0), sum(retest) FROM o UNION ALL "
        "SELECT 'RUSH', 2, sum(rush > 0), sum(rush) FROM o UNION ALL "
        "SELECT 'URGENT', 3, sum(urgent > 0), sum(urgent) FROM o UNION ALL "
        "SELECT 'CRITICAL', 4, sum(critical > 0), sum(critical) FROM o) "
        "SELECT word, racks, tests FROM p WHERE racks > 0 ORDER BY ord";
    return withResult(
        query(db_, cols, text, {a.textOr("lab_code", ""), paramOf(a.text("test_group"))}));
}

Outcome SqliteEngine::outstandingRackTests(const Args& a) {
    static const std::vector<ColumnSpec> cols = {{"RACK_ID", ColumnType::Int},
                                                 {"RACK_DESC", ColumnType::Text},
                                                 {"CURRENT_RACK_STATUS", ColumnType::Text},
                                                 {"CURR_USER", ColumnType::Int},
                                                 {"CURR_STATION", ColumnType::Text},
                                                 {"POSITION", ColumnType::Int},
                                                 {"LAB_ID", ColumnType::Int},
                                                 {"WORK_ORDER_NO", ColumnType::Text},
                                                 {"SAMPLE_ID", ColumnType::Text},
                                                 {"LAB_CODE", ColumnType::Text},
                                                 {"TEST_GROUP", ColumnType::Text},
                                                 {"STATUS", ColumnType::Text},
                                                 {"PRIORITY", ColumnType::Text},
                                                 {"RUN_NO", ColumnType::Int},
                                                 {"KV40_ACTUAL", ColumnType::Float},
                                                 {"KV40_FLUID", ColumnType::Float},
                                                 {"DESIRED_WEIGHT", ColumnType::Float},
                                                 {"COMPONENT_CODE", ColumnType::Text},
                                                 {"DOPICTURE", ColumnType::Int},
                                                 {"RECEIVED_DATETIME", ColumnType::DateTime}};
    const std::string text =
        "SELECT r.rack_id, r.rack_desc, "
        "CASE WHEN r.curr_user IS NULL THEN 'AVAILABLE' ELSE 'IN USE' END, r.curr_user, "
        "r.curr_station, s.rack_position, s.lab_id, s.work_order_no, s.work_order_no, "
        "s.lab_code, t.test_group, t.status, t.priority, t.run_no, s.kv40_actual, s.kv40_fluid, "
        "t.desired_weight, s.component_code, s.do_picture, strftime('%s', s.received_datetime) "
        "FROM racks r CROSS JOIN samples s CROSS JOIN tests t "
        "WHERE s.rack_id = r.rack_id AND t.lab_id = s.lab_id AND r.rack_desc = ?1 AND t.test_group "
        "= ?2 AND t.status IN ('READY', 'PENDING') "
        "ORDER BY s.rack_position, t.run_no";
    return withResult(
        query(db_, cols, text, {a.textOr("rack_desc", ""), trim(a.textOr("test_group", ""))}));
}

Outcome SqliteEngine::rackSample(const Args& a) {
    static const std::vector<ColumnSpec> cols = {
        {"RACK_DESC", ColumnType::Text},  {"RACK_ID", ColumnType::Int},
        {"POSITION", ColumnType::Int},    {"WORK_ORDER_NO", ColumnType::Text},
        {"LAB_ID", ColumnType::Int},      {"LAB_CODE", ColumnType::Text},
        {"TEST_GROUP", ColumnType::Text}, {"STATUS", ColumnType::Text},
        {"RUN_NO", ColumnType::Int}};
    const std::string text =
        "SELECT r.rack_desc, r.rack_id, s.rack_position, s.work_order_no, s.lab_id, s.lab_code, "
        "t.test_group, t.status, t.run_no FROM samples s JOIN racks r ON r.rack_id = s.rack_id "
        "JOIN tests t ON t.lab_id = s.lab_id "
        "WHERE (s.work_order_no = ?1 OR s.lab_id = ?2) AND (?3 IS NULL OR ?3 = '' OR "
        "s.lab_code = ?3) AND (?4 IS NULL OR t.test_group = ?4) AND "
        "((?5 IS NULL AND t.status IN ('READY', 'PENDING')) OR t.status = ?5) "
        "ORDER BY t.run_no DESC LIMIT 1";
    return withResult(query(
        db_, cols, text,
        {trim(a.textOr("lab_number", "")), paramOf(a.integer("lab_id")),
         paramOf(a.text("lab_code")), paramOf(a.text("test_group")), paramOf(a.text("status"))}));
}

Outcome SqliteEngine::rackAcquisition(const Args& a) {
    static const std::vector<ColumnSpec> cols = {{"ERROR", ColumnType::Int},
                                                 {"MESSAGE", ColumnType::Text},
                                                 {"RACK_ID", ColumnType::Int},
                                                 {"CURR_USER", ColumnType::Int},
                                                 {"CURR_STATION", ColumnType::Text}};
    const std::int64_t rackId = a.integerOr("rack_id", -1);
    const std::int64_t emp = a.integerOr("emp_num", -1);
    const std::string station = trim(a.textOr("station", ""));
    const std::string action = sql::toUpper(trim(a.textOr("action", "")));
    auto answer = [&](std::int64_t error, const std::string& msg, Cell user, Cell st) {
        return withResult(oneRow(cols, {error, msg, rackId, std::move(user), std::move(st)}));
    };
    Stmt r(db_,
           "SELECT rack_desc, curr_user, curr_station, "
           "acquired_at IS NOT NULL AND acquired_at < datetime('now', ?2) FROM racks "
           "WHERE rack_id = ?1");
    r.bindAll({rackId, std::string(kHoldExpiry)});
    if (!r.step()) return answer(1, "Rack " + std::to_string(rackId) + " does not exist.", {}, {});
    const std::string desc = r.text(0);
    const bool held = !r.isNull(1) && r.integer(3) == 0;
    const std::int64_t holder = held ? r.integer(1) : 0;
    const std::string holderStation = held ? r.text(2) : "";
    if (action != "GET" && action != "PUT")
        return answer(4, "Unknown rack action '" + action + "'.", {}, {});
    if (!scalarInt(db_, "SELECT 1 FROM employees WHERE emp_num = ?1", {emp}))
        return answer(3, "Employee " + std::to_string(emp) + " is not known.", {}, {});
    if (station.empty()) return answer(5, "A station name is required.", {}, {});
    const bool mine = held && holder == emp && ascii::iequals(trim(holderStation), station);
    if (held && !mine) {
        return answer(2,
                      "Rack " + desc + " is in use by " + holderText(holder, holderStation) + ".",
                      holder, holderStation);
    }
    if (action == "GET") {
        run(db_,
            "UPDATE racks SET curr_user = ?2, curr_station = ?3, acquired_at = datetime('now') "
            "WHERE rack_id = ?1",
            {rackId, emp, station});
        return answer(0, "Rack " + desc + " in use by " + holderText(emp, station) + ".", emp,
                      station);
    }
    run(db_,
        "UPDATE racks SET curr_user = NULL, curr_station = NULL, acquired_at = NULL "
        "WHERE rack_id = ?1",
        {rackId});
    return answer(0, "Rack " + desc + " released.", {}, {});
}

// ---------------------------------------------------------------------------------------------
// Batches.

std::optional<std::int64_t> SqliteEngine::openBatch(const std::string& instrument,
                                                    const std::string& testGroup,
                                                    const std::optional<std::string>& labCode) {
    return scalarInt(db_,
                     "SELECT batch_id FROM batches WHERE instrument_id = ?1 AND test_group = ?2 "
                     "AND (?3 IS NULL OR lab_code = ?3) AND date_completed IS NULL "
                     "AND file_name IS NULL ORDER BY batch_id LIMIT 1",
                     {instrument, testGroup, paramOf(labCode)});
}

std::int64_t SqliteEngine::createBatch(const std::string& instrument, const std::string& testGroup,
                                       const std::string& labCode,
                                       std::optional<std::int64_t> empNum,
                                       const std::optional<std::string>& name) {
    std::string batchName;
    if (name && !trim(*name).empty()) {
        batchName = trim(*name);
    } else {
        // <instrument>_<YYYYMMDD>_<NNN>: letters, digits and underscores only, so the run file
        // named after the batch is a safe file name.
        std::string safe;
        for (char ch : instrument)
            safe.push_back(std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_');
        const std::string day = *scalarText(db_, "SELECT strftime('%Y%m%d', 'now')");
        for (int n = 1;; ++n) {
            char num[16];
            std::snprintf(num, sizeof num, "%03d", n);
            batchName = safe + "_" + day + "_" + num;
            if (!scalarInt(db_, "SELECT 1 FROM batches WHERE batch_name = ?1", {batchName})) break;
        }
    }
    run(db_,
        "INSERT INTO batches(batch_name, instrument_id, test_group, lab_code, date_created, "
        "emp_num) VALUES (?1, ?2, ?3, ?4, datetime('now'), ?5)",
        {batchName, instrument, testGroup, labCode, paramOf(empNum)});
    return sqlite3_last_insert_rowid(db_);
}

std::variant<std::int64_t, std::string> SqliteEngine::placeableTest(const std::string& workOrder,
                                                                    const std::string& testGroup,
                                                                    std::int64_t batchId) {
    if (!scalarInt(db_, "SELECT 1 FROM samples WHERE work_order_no = ?1", {workOrder}))
        return "Sample " + workOrder + " not found.";
    Stmt st(db_,
            "SELECT t.test_id, t.status, (SELECT bp.batch_id FROM batch_positions bp "
            "WHERE bp.test_id = t.test_id LIMIT 1) FROM tests t JOIN samples s "
            "ON s.lab_id = t.lab_id WHERE s.work_order_no = ?1 AND t.test_group = ?2 "
            "AND t.status IN ('READY', 'PENDING') ORDER BY t.run_no DESC LIMIT 1");
    st.bindAll({workOrder, testGroup});
    if (!st.step()) return "Sample " + workOrder + " has no outstanding " + testGroup + " test.";
    if (ascii::iequals(st.text(1), "PENDING") && (st.isNull(2) || st.integer(2) != batchId))
        return "Sample " + workOrder + " is already in another batch.";
    return st.integer(0);
}

void SqliteEngine::history(std::int64_t testId, const std::string& action,
                           std::optional<std::int64_t> emp,
                           const std::optional<std::string>& comment) {
    run(db_,
        "INSERT INTO test_history(test_id, action, emp_num, at, comment) "
        "VALUES (?1, ?2, ?3, datetime('now'), ?4)",
        {testId, action, paramOf(emp), paramOf(comment)});
}

void SqliteEngine::releaseTest(std::optional<std::int64_t> testId,
                               std::optional<std::int64_t> empNum, const char* action) {
    if (!testId) return;
    run(db_, "UPDATE tests SET status = 'READY' WHERE test_id = ?1 AND status = 'PENDING'",
        {*testId});
    history(*testId, action, empNum);
}

Outcome SqliteEngine::placeInBath(const Args& a) {
    static const std::vector<ColumnSpec> cols = {{"ERROR", ColumnType::Int},
                                                 {"MESSAGE", ColumnType::Text},
                                                 {"BATCH_ID", ColumnType::Int},
                                                 {"BATCH", ColumnType::Text},
                                                 {"POSITION", ColumnType::Int}};
    const std::string sampleId = trim(a.textOr("sampleId", ""));
    const std::string type = sql::toUpper(trim(a.textOr("sampleType", "")));
    const std::string action = sql::toUpper(trim(a.textOr("action", "")));
    const std::int64_t position = a.integerOr("position", -1);
    const std::int64_t emp = a.integerOr("empNum", -1);
    const bool dryRun = a.integerOr("test", 0) != 0;
    auto refuse = [&](std::int64_t error, const std::string& msg) {
        return withResult(oneRow(cols, {error, msg, Cell{}, Cell{}, position}));
    };
    if (action != "ADD") return refuse(1, "Unknown action '" + action + "'.");
    if (type != "SAMPLE" && type != "STANDARD" && type != "BLANK")
        return refuse(1, "Unknown sample type '" + type + "'.");
    if (sampleId.empty()) return refuse(1, "A sample id is required.");
    if (position < kFirstPlacePosition || position > kLastPosition) {
        return refuse(2, "Position " + std::to_string(position) + " cannot be used; positions " +
                             std::to_string(kFirstPlacePosition) + " to " +
                             std::to_string(kLastPosition) + " can.");
    }
    auto lab = scalarText(db_, "SELECT lab_code FROM employees WHERE emp_num = ?1", {emp});
    if (!lab) return refuse(3, "Employee " + std::to_string(emp) + " is not known.");

    std::optional<std::int64_t> batchId = openBatch(kInstrument, kBatchTestGroup, *lab);
    std::optional<std::int64_t> testId;
    if (type == "SAMPLE") {
        auto found = placeableTest(sampleId, kBatchTestGroup, batchId.value_or(-1));
        if (auto* why = std::get_if<std::string>(&found)) return refuse(4, *why);
        testId = std::get<std::int64_t>(found);
    }
    if (batchId) {
        Stmt held(db_,
                  "SELECT sample_id FROM batch_positions WHERE batch_id = ?1 AND position = ?2");
        held.bindAll({*batchId, position});
        if (held.step() && !ascii::iequals(held.text(0), sampleId)) {
            return refuse(5, "Position " + std::to_string(position) + " already holds sample " +
                                 held.text(0) + ".");
        }
        if (testId) {
            auto elsewhere = scalarInt(db_,
                                       "SELECT position FROM batch_positions WHERE batch_id = ?1 "
                                       "AND test_id = ?2 AND position <> ?3",
                                       {*batchId, *testId, position});
            if (elsewhere) {
                return refuse(6, "Sample " + sampleId + " is already at position " +
                                     std::to_string(*elsewhere) + ".");
            }
        }
    }
    if (dryRun) return refuse(0, "Sample " + sampleId + " can be placed.");
    if (!batchId) batchId = createBatch(kInstrument, kBatchTestGroup, *lab, emp, std::nullopt);
    const bool update =
        scalarInt(db_, "SELECT 1 FROM batch_positions WHERE batch_id = ?1 AND position = ?2",
                  {*batchId, position})
            .has_value();
    run(db_,
        "INSERT INTO batch_positions(batch_id, position, sample_id, sample_type, test_id, extra, "
        "extra_1, emp_num, placed_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, datetime('now')) "
        "ON CONFLICT(batch_id, position) DO UPDATE SET sample_type = ?4, extra = ?6, "
        "extra_1 = ?7, emp_num = ?8, placed_at = datetime('now')",
        {*batchId, position, sampleId, type, paramOf(testId), a.textOr("extra", ""),
         a.textOr("extra1", ""), emp});
    if (testId && !update) {
        run(db_, "UPDATE tests SET status = 'PENDING' WHERE test_id = ?1", {*testId});
        history(*testId, "PLACED", emp, "position " + std::to_string(position));
    }
    const std::string name =
        *scalarText(db_, "SELECT batch_name FROM batches WHERE batch_id = ?1", {*batchId});
    const std::string msg = update ? "Sample " + sampleId + " updated at position " +
                                         std::to_string(position) + " of batch " + name + "."
                                   : "Sample " + sampleId + " placed at position " +
                                         std::to_string(position) + " of batch " + name + ".";
    return withResult(oneRow(cols, {std::int64_t{0}, msg, *batchId, name, position}));
}

Outcome SqliteEngine::batchSamples(const Args& a) {
    static const std::vector<ColumnSpec> cols = {
        {"ERROR", ColumnType::Int},         {"MESSAGE", ColumnType::Text},
        {"BATCH_ID", ColumnType::Int},      {"BATCH", ColumnType::Text},
        {"POSITION", ColumnType::Int},      {"SAMPLE_ID", ColumnType::Text},
        {"SAMPLE_TYPE", ColumnType::Text},  {"WEIGHT", ColumnType::Float},
        {"KV40_ACTUAL", ColumnType::Float}, {"KV40_FLUID", ColumnType::Float},
        {"EXTRA", ColumnType::Text},        {"EXTRA_1", ColumnType::Text},
        {"EMP_NUM", ColumnType::Int}};
    std::optional<std::int64_t> batchId = a.integer("batch_id");
    if (!batchId) {
        batchId =
            openBatch(trim(a.textOr("instrument_id", kInstrument)),
                      trim(a.textOr("test_group", kBatchTestGroup)),
                      a.text("lab_code") ? std::optional(trim(*a.text("lab_code"))) : std::nullopt);
        if (!batchId) return withResult(emptyResult(cols));
    } else if (!scalarInt(db_, "SELECT 1 FROM batches WHERE batch_id = ?1", {*batchId})) {
        ResultSet rs = emptyResult(cols);
        std::vector<Cell> row(cols.size());
        row[0] = std::int64_t{1};
        row[1] = "Batch " + std::to_string(*batchId) + " does not exist.";
        rs.rows.push_back(std::move(row));
        fitTextLengths(rs);
        return withResult(std::move(rs));
    }
    // One row per position from 1 to the highest used one (at least the two reserved ones).
    const std::string text =
        "WITH RECURSIVE n(p) AS (SELECT 1 UNION ALL SELECT p + 1 FROM n WHERE p < "
        "(SELECT max(2, coalesce(max(position), 0)) FROM batch_positions WHERE batch_id = ?1)) "
        "SELECT 0, '', b.batch_id, b.batch_name, n.p, coalesce(bp.sample_id, ''), "
        "coalesce(bp.sample_type, ''), bp.weight, s.kv40_actual, s.kv40_fluid, "
        "coalesce(bp.extra, ''), coalesce(bp.extra_1, ''), bp.emp_num "
        "FROM n JOIN batches b ON b.batch_id = ?1 "
        "LEFT JOIN batch_positions bp ON bp.batch_id = ?1 AND bp.position = n.p "
        "LEFT JOIN tests t ON t.test_id = bp.test_id LEFT JOIN samples s ON s.lab_id = t.lab_id "
        "ORDER BY n.p";
    return withResult(query(db_, cols, text, {*batchId}));
}

Outcome SqliteEngine::batchSampleDelete(const Args& a) {
    const std::int64_t batchId = a.integerOr("batch_id", -1);
    const std::int64_t position = a.integerOr("position", -1);
    auto answer = [&](std::int64_t error, const std::string& msg) {
        return withResult(oneRow(kOutcomeColumns, {error, msg}));
    };
    Stmt b(db_,
           "SELECT batch_name, date_completed IS NOT NULL OR file_name IS NOT NULL "
           "FROM batches WHERE batch_id = ?1");
    b.bindAll({batchId});
    if (!b.step()) return answer(1, "Batch " + std::to_string(batchId) + " does not exist.");
    if (b.integer(1) != 0) return answer(2, "Batch " + b.text(0) + " is closed.");
    Stmt p(db_,
           "SELECT test_id, emp_num FROM batch_positions WHERE batch_id = ?1 AND position = ?2");
    p.bindAll({batchId, position});
    if (!p.step()) return answer(0, "Position " + std::to_string(position) + " was empty.");
    std::optional<std::int64_t> testId;
    if (!p.isNull(0)) testId = p.integer(0);
    run(db_, "DELETE FROM batch_positions WHERE batch_id = ?1 AND position = ?2",
        {batchId, position});
    releaseTest(testId, std::nullopt, "REMOVED");
    return answer(0, "Position " + std::to_string(position) + " emptied.");
}

Outcome SqliteEngine::batchClosed(const Args& a) {
    const std::int64_t batchId = a.integerOr("batch_id", -1);
    const std::string fileName = trim(a.textOr("file_name", ""));
    auto answer = [&](std::int64_t error, const std::string& msg) {
        return withResult(oneRow(kOutcomeColumns, {error, msg}));
    };
    Stmt b(db_,
           "SELECT batch_name, date_completed IS NOT NULL OR file_name IS NOT NULL "
           "FROM batches WHERE batch_id = ?1");
    b.bindAll({batchId});
    if (!b.step()) return answer(1, "Batch " + std::to_string(batchId) + " does not exist.");
    const std::string name = b.text(0);
    if (b.integer(1) != 0) return answer(2, "Batch " + name + " is already closed.");
    if (fileName.empty()) return answer(3, "A file name is required to close a batch.");
    run(db_,
        "UPDATE batches SET file_name = ?2, date_completed = datetime('now'), completed_by = ?3 "
        "WHERE batch_id = ?1",
        {batchId, fileName, a.textOr("completedBy", "")});
    return answer(0, "Batch " + name + " closed.");
}

Outcome SqliteEngine::openBatches(const sql::SelectQuery& q) {
    auto lit = [&](const char* name) -> Param {
        const sql::Literal& l = q.values.at(name);
        if (l.kind == sql::Literal::Kind::Null) return std::monostate{};
        return l.text;
    };
    return batchLog(
        "b.date_completed IS NULL AND b.file_name IS NULL AND b.test_group = ?1 AND "
        "b.lab_code = ?2",
        {lit("test_group"), lit("lab_code")});
}

// Rows of labrack.dbo.instrument_batch_log that meet a condition on the batches table.
Outcome SqliteEngine::batchLog(const std::string& where, const std::vector<Param>& params) {
    static const std::vector<ColumnSpec> cols = {{"BATCH_ID", ColumnType::Int},
                                                 {"BATCH", ColumnType::Text},
                                                 {"INSTRUMENT_ID", ColumnType::Text},
                                                 {"TEST_GROUP", ColumnType::Text},
                                                 {"LAB_CODE", ColumnType::Text},
                                                 {"DATE_CREATED", ColumnType::DateTime},
                                                 {"DATE_COMPLETED", ColumnType::DateTime},
                                                 {"FILENAME", ColumnType::Text},
                                                 {"COMPLETED_BY", ColumnType::Text},
                                                 {"EMP_NUM", ColumnType::Int},
                                                 {"SAMPLE_COUNT", ColumnType::Int}};
    return withResult(
        query(db_, cols,
              "SELECT b.batch_id, b.batch_name, b.instrument_id, b.test_group, b.lab_code, "
              "strftime('%s', b.date_created), strftime('%s', b.date_completed), b.file_name, "
              "b.completed_by, b.emp_num, (SELECT count(*) FROM batch_positions bp "
              "WHERE bp.batch_id = b.batch_id) FROM batches b WHERE " +
                  where + " ORDER BY b.batch_id",
              params));
}

Outcome SqliteEngine::batchFileDirectory(const sql::SelectQuery& q) {
    std::string alias = "BATCHFILE_LOCATION";
    if (auto it = q.words.find("alias"); it != q.words.end()) alias = sql::toUpper(it->second);
    std::string folder = options_.runFolder.empty() ? "./" : options_.runFolder;
    if (folder.back() != '/' && folder.back() != '\\') folder.push_back('/');
    const sql::Literal& instrument = q.values.at("instrument");
    const sql::Literal& group = q.values.at("test_group");
    ResultSet rs = emptyResult({{"", ColumnType::Text}});
    rs.columns[0].name = alias;
    // The function answers NULL for a null instrument or test group, like its T-SQL original.
    if (instrument.kind == sql::Literal::Kind::Null || group.kind == sql::Literal::Kind::Null)
        rs.rows.push_back({Cell{}});
    else
        rs.rows.push_back({folder});
    fitTextLengths(rs);
    return withResult(std::move(rs));
}

Outcome SqliteEngine::batchRacksAvailable(const Args& a) {
    static const std::vector<ColumnSpec> cols = {{"RACK_ID", ColumnType::Int},
                                                 {"RACK_DESC", ColumnType::Text},
                                                 {"SAMPLE_COUNT", ColumnType::Int},
                                                 {"OLDEST_RECEIVED", ColumnType::DateTime}};
    (void)a.textOr("instrument_id", "");
    return withResult(query(db_, cols,
                            "SELECT r.rack_id, r.rack_desc, count(*), "
                            "strftime('%s', min(s.received_datetime)) FROM tests t "
                            "JOIN samples s ON s.lab_id = t.lab_id JOIN racks r ON "
                            "r.rack_id = s.rack_id WHERE t.status = 'READY' AND "
                            "t.test_group = ?1 GROUP BY r.rack_id ORDER BY r.rack_desc",
                            {trim(a.textOr("test_group", ""))}));
}

namespace {

// Splits a list argument of set_batch_samples: ",v1,v2,...,vn,," -> v1..vn.
std::optional<std::vector<std::string>> splitList(const std::optional<std::string>& list) {
    std::vector<std::string> parts;
    if (!list) return parts;
    std::string cur;
    for (char ch : *list) {
        if (ch == ',') {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(ch);
        }
    }
    parts.push_back(cur);
    if (parts.size() < 3 || !parts.front().empty() || !parts.back().empty() ||
        !parts[parts.size() - 2].empty())
        return std::nullopt;
    return std::vector<std::string>(parts.begin() + 1, parts.end() - 2);
}

}  // namespace

Outcome SqliteEngine::saveBatchSamples(const Args& a) {
    static const std::vector<ColumnSpec> cols = {{"ERROR", ColumnType::Int},
                                                 {"MESSAGE", ColumnType::Text},
                                                 {"BATCH_ID", ColumnType::Int},
                                                 {"BATCH_NAME", ColumnType::Text}};
    auto refuse = [&](std::int64_t error, const std::string& msg) {
        rollback_ = true;
        return withResult(oneRow(cols, {error, msg, Cell{}, Cell{}}));
    };
    const auto ids = splitList(a.text("sample_id"));
    const auto types = splitList(a.text("sample_type"));
    const auto weights = splitList(a.text("weight"));
    const auto emps = splitList(a.text("emp_num"));
    if (!ids || !types || !weights || !emps) return refuse(1, "A sample list is malformed.");
    const std::size_t n = ids->size();
    if (types->size() != n || (!weights->empty() && weights->size() != n) ||
        (!emps->empty() && emps->size() != n))
        return refuse(1, "The sample lists differ in length.");
    if (n > static_cast<std::size_t>(kLastPosition))
        return refuse(1, "A batch holds at most " + std::to_string(kLastPosition) + " positions.");
    const std::string instrument = trim(a.textOr("instrument_id", ""));
    const std::string group = trim(a.textOr("test_group", ""));
    const std::string lab = trim(a.textOr("lab_code", ""));
    std::optional<std::int64_t> batchId = a.integer("batch_id");
    if (batchId) {
        Stmt b(db_,
               "SELECT date_completed IS NOT NULL OR file_name IS NOT NULL FROM batches "
               "WHERE batch_id = ?1");
        b.bindAll({*batchId});
        if (!b.step()) return refuse(2, "Batch " + std::to_string(*batchId) + " does not exist.");
        if (b.integer(0) != 0)
            return refuse(3, "Batch " + std::to_string(*batchId) + " is closed.");
    } else {
        auto name = a.text("batch_name");
        if (name && scalarInt(db_, "SELECT 1 FROM batches WHERE batch_name = ?1", {trim(*name)}))
            return refuse(2, "A batch named " + trim(*name) + " exists already.");
        batchId = createBatch(instrument, group, lab, std::nullopt, name);
    }
    for (std::size_t k = 0; k < n; ++k) {
        const std::int64_t position = static_cast<std::int64_t>(k) + 1;
        const std::string id = trim((*ids)[k]);
        const std::string type = sql::toUpper(trim((*types)[k]));
        std::optional<double> weight;
        if (!weights->empty() && !trim((*weights)[k]).empty()) {
            double w = 0;
            if (!parseReal((*weights)[k], &w))
                return refuse(4, "Weight '" + (*weights)[k] + "' is not a number.");
            weight = w;
        }
        std::optional<std::int64_t> emp;
        if (!emps->empty() && !trim((*emps)[k]).empty()) {
            std::int64_t e = 0;
            if (!parseInteger((*emps)[k], &e))
                return refuse(4, "Employee number '" + (*emps)[k] + "' is not a number.");
            emp = e;
        }
        Stmt cur(db_,
                 "SELECT sample_id, test_id FROM batch_positions WHERE batch_id = ?1 AND "
                 "position = ?2");
        cur.bindAll({*batchId, position});
        const bool occupied = cur.step();
        const std::string heldId = occupied ? cur.text(0) : "";
        std::optional<std::int64_t> heldTest;
        if (occupied && !cur.isNull(1)) heldTest = cur.integer(1);
        if (id.empty()) {
            if (occupied) {
                run(db_, "DELETE FROM batch_positions WHERE batch_id = ?1 AND position = ?2",
                    {*batchId, position});
                releaseTest(heldTest, emp, "REMOVED");
            }
            continue;
        }
        if (type != "SAMPLE" && type != "STANDARD" && type != "BLANK")
            return refuse(5, "Unknown sample type '" + type + "' at position " +
                                 std::to_string(position) + ".");
        Param weightParam = weight ? Param{*weight} : Param{};
        if (occupied && ascii::iequals(heldId, id)) {
            run(db_,
                "UPDATE batch_positions SET sample_type = ?3, weight = ?4, emp_num = ?5 "
                "WHERE batch_id = ?1 AND position = ?2",
                {*batchId, position, type, weightParam, paramOf(emp)});
            continue;
        }
        if (occupied) {
            run(db_, "DELETE FROM batch_positions WHERE batch_id = ?1 AND position = ?2",
                {*batchId, position});
            releaseTest(heldTest, emp, "REMOVED");
        }
        std::optional<std::int64_t> testId;
        if (type == "SAMPLE") {
            auto found = placeableTest(id, group, *batchId);
            if (auto* why = std::get_if<std::string>(&found)) return refuse(6, *why);
            testId = std::get<std::int64_t>(found);
            if (scalarInt(db_, "SELECT 1 FROM batch_positions WHERE batch_id = ?1 AND test_id = ?2",
                          {*batchId, *testId}))
                return refuse(6, "Sample " + id + " appears twice in the batch.");
        }
        run(db_,
            "INSERT INTO batch_positions(batch_id, position, sample_id, sample_type, test_id, "
            "weight, emp_num, placed_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, datetime('now'))",
            {*batchId, position, id, type, paramOf(testId), weightParam, paramOf(emp)});
        if (testId) {
            run(db_, "UPDATE tests SET status = 'PENDING' WHERE test_id = ?1", {*testId});
            history(*testId, "PLACED", emp, "position " + std::to_string(position));
        }
    }
    const std::string name =
        *scalarText(db_, "SELECT batch_name FROM batches WHERE batch_id = ?1", {*batchId});
    return withResult(oneRow(cols, {std::int64_t{0}, "Batch " + name + " saved.", *batchId, name}));
}

// ---------------------------------------------------------------------------------------------
// Results, retests and test actions.

Outcome SqliteEngine::importCounts(const Args& a) {
    static const std::vector<ColumnSpec> cols = {
        {"STATUS", ColumnType::Text}, {"MESSAGE", ColumnType::Text},
        {"LAB_ID", ColumnType::Int},  {"LAB_CODE", ColumnType::Text},
        {"RUN_NO", ColumnType::Int},  {"OUTSTANDING_COUNT", ColumnType::Int}};
    const std::string labNumber = trim(a.textOr("labnumber", ""));
    const std::string lab = trim(a.textOr("labcode", ""));
    auto refuse = [&](const std::string& status, const std::string& msg) {
        return withResult(oneRow(cols, {status, msg, Cell{}, Cell{}, Cell{}, Cell{}}));
    };
    // Counts go on the sample's latest run, and only while it is outstanding: a run counted
    // already is never counted twice.
    Stmt t(db_,
           "SELECT t.test_id, s.lab_id, s.lab_code, t.run_no, t.status FROM tests t JOIN samples "
           "s ON s.lab_id = t.lab_id WHERE s.work_order_no = ?1 AND s.lab_code = ?2 AND "
           "t.test_group = 'PrtCount' ORDER BY t.run_no DESC LIMIT 1");
    t.bindAll({labNumber, lab});
    if (!t.step()) return refuse("NOT FOUND", "No PrtCount test for " + labNumber + ".");
    const std::int64_t testId = t.integer(0), labId = t.integer(1), runNo = t.integer(3);
    const std::string labCode = t.text(2);
    const std::string status = sql::toUpper(t.text(4));
    auto outstandingCount = [&] {
        return *scalarInt(db_,
                          "SELECT count(*) FROM tests WHERE lab_id = ?1 AND status IN ('READY', "
                          "'PENDING', 'HOLD')",
                          {labId});
    };
    if (status != "READY" && status != "PENDING") {
        const std::string run = "Run " + std::to_string(runNo) + " of " + labNumber;
        const std::string msg = status == "DONE"   ? run + " has its counts already."
                                : status == "HOLD" ? run + " is on hold."
                                                   : run + " is " + sql::toLower(status) + ".";
        return withResult(oneRow(cols, {status == "DONE" ? std::string("ALREADY DONE") : status,
                                        msg, labId, labCode, runNo, outstandingCount()}));
    }
    static const char* names[] = {"sampleVolume", "pc2m",  "pc5m",   "pc15m",
                                  "pc25m",        "pc50m", "pc100m", "pc200m"};
    std::vector<Param> numbers;
    for (const char* name : names) {
        auto v = a.text(name);
        if (!v || trim(*v).empty()) {
            numbers.emplace_back(std::monostate{});
            continue;
        }
        double d = 0;
        if (!parseReal(*v, &d) || d < 0)
            return refuse("INVALID", std::string("@") + name + " '" + *v + "' is not a count.");
        numbers.emplace_back(d);
    }
    const bool dryRun = ascii::iequals(trim(a.textOr("test", "N")), "Y");
    if (!dryRun) {
        std::vector<Param> p = {testId, a.textOr("instrumentid", kInstrument),
                                a.textOr("filename", ""), a.textOr("method", ""),
                                a.real("factorVolume") ? Param{*a.real("factorVolume")} : Param{}};
        p.insert(p.end(), numbers.begin(), numbers.end());
        p.push_back(paramOf(a.integer("empnum")));
        run(db_,
            "INSERT INTO particle_counts(test_id, instrument_id, file_name, method, "
            "factor_volume, sample_volume, pc2, pc5, pc15, pc25, pc50, pc100, pc200, emp_num, "
            "imported_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, "
            "datetime('now'))",
            p);
        run(db_,
            "UPDATE tests SET status = 'DONE', completed_at = datetime('now'), emp_num = ?2 "
            "WHERE test_id = ?1",
            {testId, paramOf(a.integer("empnum"))});
        history(testId, "COUNTED", a.integer("empnum"));
    }
    return withResult(oneRow(cols, {std::string("DONE"), std::string("Counts stored."), labId,
                                    labCode, runNo, outstandingCount()}));
}

Outcome SqliteEngine::insertTest(const Args& a) {
    static const std::vector<ColumnSpec> cols = {{"STATUS", ColumnType::Text},
                                                 {"MESSAGE", ColumnType::Text},
                                                 {"LAB_ID", ColumnType::Int},
                                                 {"TEST_GROUP", ColumnType::Text},
                                                 {"RUN_NO", ColumnType::Int}};
    const std::string labNumber = trim(a.textOr("labnumber", ""));
    const std::string group = trim(a.textOr("testgrp", ""));
    auto refuse = [&](const std::string& status, const std::string& msg) {
        return withResult(oneRow(cols, {status, msg, Cell{}, group, Cell{}}));
    };
    auto labId = scalarInt(db_,
                           "SELECT lab_id FROM samples WHERE work_order_no = ?1 AND "
                           "lab_code = ?2",
                           {labNumber, trim(a.textOr("labcode", ""))});
    if (!labId) return refuse("NOT FOUND", "Sample " + labNumber + " not found.");
    if (group.empty()) return refuse("INVALID", "A test group is required.");
    // A retest of a run that went to the counter (PENDING in a batch whose run file was
    // written): that run is closed (CANCELLED, "REDO" in its history) and the next one ordered.
    const std::string testClass = sql::toUpper(trim(a.textOr("class", "REDO")));
    if (testClass == "REDO") {
        if (const auto counted = scalarInt(
                db_,
                "SELECT t.test_id FROM tests t JOIN batch_positions bp ON bp.test_id = t.test_id "
                "JOIN batches b ON b.batch_id = bp.batch_id WHERE t.lab_id = ?1 AND "
                "t.test_group = ?2 AND t.status = 'PENDING' AND (b.date_completed IS NOT NULL OR "
                "b.file_name IS NOT NULL) ORDER BY t.run_no DESC LIMIT 1",
                {*labId, group})) {
            run(db_,
                "UPDATE tests SET status = 'CANCELLED', completed_at = datetime('now') "
                "WHERE test_id = ?1",
                {*counted});
            history(*counted, "REDO", std::nullopt, a.text("comments"));
        }
    }
    if (scalarInt(db_,
                  "SELECT 1 FROM tests WHERE lab_id = ?1 AND test_group = ?2 AND status IN "
                  "('READY', 'PENDING', 'HOLD')",
                  {*labId, group})) {
        return refuse("OUTSTANDING",
                      "Sample " + labNumber + " already has an outstanding " + group + " test.");
    }
    const std::int64_t runNo =
        *scalarInt(db_,
                   "SELECT coalesce(max(run_no), 0) + 1 FROM tests WHERE lab_id = ?1 AND "
                   "test_group = ?2",
                   {*labId, group});
    const std::string priority =
        scalarText(db_,
                   "SELECT priority FROM tests WHERE lab_id = ?1 AND test_group = ?2 "
                   "ORDER BY run_no DESC LIMIT 1",
                   {*labId, group})
            .value_or("NORMAL");
    run(db_,
        "INSERT INTO tests(lab_id, test_group, run_no, status, priority, test_class, comments, "
        "created_at) VALUES (?1, ?2, ?3, 'READY', ?4, ?5, ?6, datetime('now'))",
        {*labId, group, runNo, priority, testClass, paramOf(a.text("comments"))});
    history(sqlite3_last_insert_rowid(db_), "ORDERED", std::nullopt, a.text("comments"));
    return withResult(
        oneRow(cols, {std::string("READY"), "Run " + std::to_string(runNo) + " ordered.", *labId,
                      group, runNo}));
}

Outcome SqliteEngine::testAction(const Args& a) {
    static const std::vector<ColumnSpec> cols = {{"LAB_STATUS", ColumnType::Text},
                                                 {"TEST_STATUS", ColumnType::Text},
                                                 {"MESSAGE", ColumnType::Text},
                                                 {"LAB_ID", ColumnType::Int},
                                                 {"RUN_NO", ColumnType::Int}};
    const std::string labNumber = trim(a.textOr("labnumber", ""));
    const std::string group = trim(a.textOr("testgrp", ""));
    const std::string action = sql::toUpper(trim(a.textOr("testaction", "")));
    auto refuse = [&](const std::string& status, const std::string& msg) {
        return withResult(oneRow(cols, {status, Cell{}, msg, Cell{}, Cell{}}));
    };
    static const std::map<std::string, std::string> targets = {
        {"REMOVE", "CANCELLED"}, {"CANCEL", "CANCELLED"}, {"HOLD", "HOLD"},
        {"RELEASE", "READY"},    {"DONE", "DONE"},        {"COMPLETE", "DONE"}};
    auto target = targets.find(action);
    if (target == targets.end()) return refuse("INVALID", "Unknown test action '" + action + "'.");
    Stmt t(db_,
           "SELECT t.test_id, t.lab_id, t.run_no, t.status FROM tests t JOIN samples s ON "
           "s.lab_id = t.lab_id WHERE s.work_order_no = ?1 AND s.lab_code = ?2 AND "
           "t.test_group = ?3 ORDER BY t.run_no DESC LIMIT 1");
    t.bindAll({labNumber, trim(a.textOr("labcode", "")), group});
    if (!t.step()) return refuse("NOT FOUND", "No " + group + " test for " + labNumber + ".");
    const std::int64_t testId = t.integer(0), labId = t.integer(1), runNo = t.integer(2);
    const std::string status = t.text(3);
    if (status == "DONE" || status == "CANCELLED") {
        if (target->second != status)
            return refuse("INVALID", "The test is " + status + " already.");
    } else {
        if (target->second == "CANCELLED" || target->second == "DONE") {
            // A test taken off the bench also leaves an open batch.
            run(db_,
                "DELETE FROM batch_positions WHERE test_id = ?1 AND batch_id IN (SELECT batch_id "
                "FROM batches WHERE date_completed IS NULL AND file_name IS NULL)",
                {testId});
        }
        if (target->second == "READY" && status != "HOLD")
            return refuse("INVALID", "Only a test on hold can be released.");
        run(db_,
            "UPDATE tests SET status = ?2, completed_at = CASE WHEN ?2 IN ('DONE', 'CANCELLED') "
            "THEN datetime('now') END WHERE test_id = ?1",
            {testId, target->second});
        history(testId, action, a.integer("empnum"));
    }
    const bool open = scalarInt(db_,
                                "SELECT 1 FROM tests WHERE lab_id = ?1 AND status IN ('READY', "
                                "'PENDING', 'HOLD')",
                                {labId})
                          .has_value();
    return withResult(oneRow(cols, {std::string(open ? "IN PROGRESS" : "DONE"), target->second,
                                    "Action " + action + " applied.", labId, runNo}));
}

Outcome SqliteEngine::particleCountHistory(const Args& a) {
    static const std::vector<ColumnSpec> cols = {{"LAB_ID", ColumnType::Int},
                                                 {"WORK_ORDER_NO", ColumnType::Text},
                                                 {"RUN_NO", ColumnType::Int},
                                                 {"TEST_CLASS", ColumnType::Text},
                                                 {"STATUS", ColumnType::Text},
                                                 {"DATE_RECEIVED", ColumnType::DateTime},
                                                 {"DATE_ORDERED", ColumnType::DateTime},
                                                 {"DATE_COMPLETED", ColumnType::DateTime},
                                                 {"BATCH", ColumnType::Text},
                                                 {"SAMPLE_VOLUME", ColumnType::Float},
                                                 {"PC2", ColumnType::Float},
                                                 {"PC5", ColumnType::Float},
                                                 {"PC15", ColumnType::Float},
                                                 {"PC25", ColumnType::Float},
                                                 {"PC50", ColumnType::Float},
                                                 {"PC100", ColumnType::Float},
                                                 {"PC200", ColumnType::Float},
                                                 {"EMP_NUM", ColumnType::Int},
                                                 {"COMPONENT_ID", ColumnType::Int},
                                                 {"UNIT_ID", ColumnType::Text},
                                                 {"COMPONENT_CODE", ColumnType::Text}};
    // The counted results before this one: the sample's own earlier runs, and the results of
    // the samples its component gave before it (received earlier). The sample's latest run is
    // the result under review, never its own history. Newest first, at most 20.
    static const std::string text =
        "WITH me AS (SELECT s.lab_id, s.component_id, s.received_datetime AS received, "
        "(SELECT max(run_no) FROM tests WHERE lab_id = s.lab_id AND test_group = 'PrtCount') "
        "AS last_run FROM samples s WHERE s.work_order_no = ?1 AND s.lab_code = ?2), "
        "earlier AS (SELECT s.lab_id FROM me JOIN samples s ON s.lab_id = me.lab_id UNION "
        "SELECT s.lab_id FROM me JOIN samples s ON s.component_id = me.component_id "
        "AND s.lab_code = ?2 AND (s.received_datetime < me.received OR "
        "(s.received_datetime = me.received AND s.lab_id < me.lab_id))) "
        "SELECT s.lab_id, s.work_order_no, t.run_no, t.test_class, t.status, "
        "strftime('%s', s.received_datetime), strftime('%s', t.created_at), "
        "strftime('%s', t.completed_at), "
        "(SELECT b.batch_name FROM batch_positions bp JOIN batches b ON b.batch_id = bp.batch_id "
        "WHERE bp.test_id = t.test_id ORDER BY b.batch_id DESC LIMIT 1), "
        "c.sample_volume, c.pc2, c.pc5, c.pc15, c.pc25, c.pc50, c.pc100, c.pc200, "
        "coalesce(c.emp_num, t.emp_num), s.component_id, k.unit_id, k.component_code "
        "FROM earlier e JOIN samples s ON s.lab_id = e.lab_id "
        "JOIN tests t ON t.lab_id = s.lab_id AND t.test_group = 'PrtCount' "
        "JOIN particle_counts c ON c.count_id = (SELECT max(count_id) FROM particle_counts "
        "WHERE test_id = t.test_id) LEFT JOIN components k ON k.component_id = s.component_id "
        "CROSS JOIN me WHERE NOT (t.lab_id = me.lab_id AND t.run_no = me.last_run) "
        "ORDER BY s.received_datetime DESC, s.lab_id DESC, t.run_no DESC LIMIT 20";
    return withResult(
        query(db_, cols, text, {trim(a.textOr("labNumber", "")), trim(a.textOr("labCode", ""))}));
}

// ---------------------------------------------------------------------------------------------
// Documents, settings, counts.

Outcome SqliteEngine::documents(const sql::SelectQuery& q) {
    static const std::vector<ColumnSpec> cols = {{"DOC_ID", ColumnType::Text},
                                                 {"DOC_TYPE", ColumnType::Text},
                                                 {"TEST_GROUP", ColumnType::Text},
                                                 {"TITLE", ColumnType::Text}};
    const sql::Literal& pattern = q.values.at("pattern");
    if (pattern.kind == sql::Literal::Kind::Null || pattern.text.empty())
        return withResult(emptyResult(cols));
    return withResult(query(db_, cols,
                            "SELECT doc_id, doc_type, test_group, title FROM documents "
                            "WHERE instr(lower(test_group), lower(?1)) > 0 ORDER BY rowid",
                            {pattern.text}));
}

Outcome SqliteEngine::softwareSettings(const sql::SelectQuery& q) {
    static const std::vector<ColumnSpec> cols = {
        {"SOFTWARE_ID", ColumnType::Int},  {"SOFTWARE_NAME", ColumnType::Text},
        {"SETTING", ColumnType::Text},     {"VALUE", ColumnType::Text},
        {"DESCRIPTION", ColumnType::Text}, {"TYPE", ColumnType::Text}};
    const bool ordered = q.present.count("order") > 0;
    return withResult(query(db_, cols,
                            std::string("SELECT software_id, software_name, setting, value, "
                                        "description, type FROM software_settings ORDER BY ") +
                                (ordered ? "software_id, setting COLLATE NOCASE" : "rowid")));
}

Outcome SqliteEngine::testGroupCount(const sql::SelectQuery& q) {
    static const std::vector<ColumnSpec> cols = {{"TEST_GROUP", ColumnType::Text},
                                                 {"ISWEIGHED", ColumnType::Int},
                                                 {"OUTSTANDING_COUNT", ColumnType::Int},
                                                 {"RACK_COUNT", ColumnType::Int}};
    auto lit = [&](const char* name) -> Param {
        auto it = q.values.find(name);
        if (it == q.values.end() || it->second.kind == sql::Literal::Kind::Null)
            return std::monostate{};
        return it->second.text;
    };
    std::string text =
        "SELECT * FROM (SELECT t.test_group, max(t.desired_weight IS NOT NULL) AS w, count(*), "
        "count(DISTINCT s.rack_id) FROM tests t JOIN samples s ON s.lab_id = t.lab_id "
        "WHERE t.status = 'READY' AND s.lab_code = ?1 AND (?2 IS NULL OR t.test_group = ?2) "
        "GROUP BY t.test_group)";
    if (q.present.count("weighed")) text += " WHERE w = CAST(?3 AS INTEGER)";
    text += " ORDER BY 1";
    return withResult(
        query(db_, cols, text, {lit("lab_code"), lit("test_group"), lit("is_weighed")}));
}

// ---------------------------------------------------------------------------------------------
// Opening the store.

std::string readFile(const std::string& path, bool* ok) {
    std::ifstream in(path, std::ios::binary);
    *ok = static_cast<bool>(in);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool execScript(sqlite3* db, const std::string& script, const std::string& what,
                std::string* error) {
    char* msg = nullptr;
    if (sqlite3_exec(db, script.c_str(), nullptr, nullptr, &msg) != SQLITE_OK) {
        if (error) *error = what + ": " + (msg ? msg : "failed");
        sqlite3_free(msg);
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    return true;
}

// pw_hash(salt, password[, iterations]): lets fixtures store employees without clear-text
// passwords in the store.
void pwHashFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    for (int i = 0; i < 2; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
    }
    const std::string salt(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])),
                           static_cast<std::size_t>(sqlite3_value_bytes(argv[0])));
    const std::string password(reinterpret_cast<const char*>(sqlite3_value_text(argv[1])),
                               static_cast<std::size_t>(sqlite3_value_bytes(argv[1])));
    const int iterations = argc > 2 ? sqlite3_value_int(argv[2]) : 4096;
    try {
        const std::string hash = passwordHash(password, salt, iterations);
        sqlite3_result_text(ctx, hash.c_str(), static_cast<int>(hash.size()), SQLITE_TRANSIENT);
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

}  // namespace

std::unique_ptr<Engine> openSqliteEngine(const StoreOptions& options, std::string* error) {
    sqlite3* db = nullptr;
    const std::string path = options.dbPath.empty() ? ":memory:" : options.dbPath;
    // A new store holds password hashes: it is created readable by its owner only (SQLite
    // gives its journal files the store's permissions). An existing store is left as it is.
    if (path != ":memory:") {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) ::close(fd);
    }
    if (sqlite3_open_v2(path.c_str(), &db,
                        // The engine's mutex serialises every use of the connection, so
                        // SQLite's own locking on each call is left out.
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        if (error) *error = "cannot open " + path + ": " + (db ? sqlite3_errmsg(db) : "no memory");
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 5000);
    sqlite3_create_function(db, "pw_hash", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                            pwHashFunction, nullptr, nullptr);
    sqlite3_create_function(db, "pw_hash", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                            pwHashFunction, nullptr, nullptr);
    auto fail = [&](void) -> std::unique_ptr<Engine> {
        sqlite3_close(db);
        return nullptr;
    };
    // A store is new when it has no employees table yet.
    bool isNew = false;
    {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = "
                           "'employees'",
                           -1, &st, nullptr);
        isNew = !st || sqlite3_step(st) != SQLITE_ROW;
        sqlite3_finalize(st);
    }
    if (!execScript(
            db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA foreign_keys = ON;",
            "pragmas", error))
        return fail();
    // A store made before samples knew their component gets the column (NULL: not known)
    // before the schema's index on it is made.
    if (!isNew) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT 1 FROM pragma_table_info('samples') WHERE name = "
                           "'component_id'",
                           -1, &st, nullptr);
        const bool known = st && sqlite3_step(st) == SQLITE_ROW;
        sqlite3_finalize(st);
        // (The schema below makes the components table the column refers to.)
        if (!known && !execScript(db,
                                  "ALTER TABLE samples ADD COLUMN component_id INTEGER "
                                  "REFERENCES components(component_id);",
                                  "adding the samples' components", error))
            return fail();
    }
    if (!execScript(db, std::string("BEGIN;") + fixtures::schemaSql() + "\nCOMMIT;", "schema",
                    error))
        return fail();
    if (!isNew) {
        // An existing store keeps its data: seed and demo data apply to a new store only.
    } else if (!options.seedSqlPath.empty()) {
        bool ok = false;
        const std::string seed = readFile(options.seedSqlPath, &ok);
        if (!ok) {
            if (error) *error = "cannot read seed file " + options.seedSqlPath;
            return fail();
        }
        if (!execScript(db, "BEGIN;" + seed + "\nCOMMIT;", "seed " + options.seedSqlPath, error))
            return fail();
    } else if (options.demoData) {
        if (!execScript(db, std::string("BEGIN;") + fixtures::demoSql() + "\nCOMMIT;", "demo data",
                        error))
            return fail();
    }
    return std::make_unique<SqliteEngine>(db, options);
}

}  // namespace lims
