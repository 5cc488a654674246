// The statement vocabulary of the simulator: procedure calls (with or without "exec", named
// or positional arguments) and a fixed set of SELECT shapes, recognised on tokens.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace sql {

struct Literal {
    enum class Kind { Null, String, Number, Word, Default };
    Kind kind = Kind::Null;
    std::string text;  // String: unescaped value; Number: digits with sign; Word: the bare word
};

struct Argument {
    std::string name;  // without '@', as written; "" for a positional argument
    Literal value;
    std::size_t valueBegin = 0, valueEnd = 0;  // where the value is written (byte offsets)
};

struct ExecCall {
    std::vector<std::string> nameParts;  // e.g. {"labrack", "dbo", "outstanding_racks"}
    std::string writtenName;             // the name as written, for messages
    std::vector<Argument> args;
};

enum class SelectKind {
    Documents,           // sop.dbo.documents where charindex(@pattern, Test_Group) > 0
    OpenBatches,         // labrack.dbo.instrument_batch_log: open batches of a test group
    BatchesByName,       // labrack.dbo.instrument_batch_log: the batches of a name
    BatchFileDirectory,  // select [alias =] labrack.dbo.get_batchfile_directory(@a, @b)
    SoftwareSettings,    // labrack.dbo.Lab_Software_Settings ordered
    TestGroupCount,      // labrack.dbo.TBL_TestGroup_Count(@lab, @group) [where isWeighed = n]
    EmployeeList,        // staffdb.dbo.view_employees with optional filters and union
};

struct SelectQuery {
    SelectKind kind = SelectKind::Documents;
    std::map<std::string, Literal> values;     // captured literals by pattern name
    std::map<std::string, std::string> words;  // captured identifiers (aliases)
    std::set<std::string> present;             // optional parts that were present
};

struct SetOption {};  // "SET <option> ...": accepted and ignored

struct SqlError {
    std::int32_t number = 102;
    std::uint8_t severity = 15;
    std::string text;
};

using Statement = std::variant<ExecCall, SelectQuery, SetOption, SqlError>;

// Never throws; any text gives one of the alternatives.
Statement parse(const std::string& text);

SqlError syntaxErrorNear(const std::string& near);

}  // namespace sql
