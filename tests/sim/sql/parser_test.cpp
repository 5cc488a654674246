/*
 * Checks sql::parse, which turns one statement text into a variant holding an ExecCall, a
 * SelectQuery or a SqlError. The exec tests look at the dotted name split into parts and at each
 * argument's name, kind and unescaped text. The select tests feed differently spaced, cased and
 * bracketed texts and expect each to map to one SelectKind. The error tests expect the SQL Server
 * error number and, where one is given, the exact message text.
 */
#include <gtest/gtest.h>

#include "sql/parser.h"

namespace {

// The doubled quote in 'it''s' must come back as a single quote, and the argument name is stored
// without its leading @.
TEST(SqlParser, ExecWithNamedArgumentsUnescapesLiterals) {
    auto st = sql::parse(
        "exec lab.dbo.validate_password @source = 'Vaq', @UserPassword = 'it''s', "
        "@labcode = 'KESTRA'");
    auto* call = std::get_if<sql::ExecCall>(&st);
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->nameParts, (std::vector<std::string>{"lab", "dbo", "validate_password"}));
    ASSERT_EQ(call->args.size(), 3u);
    EXPECT_EQ(call->args[1].name, "UserPassword");
    EXPECT_EQ(call->args[1].value.text, "it's");
}

// A procedure name with no exec in front still parses as a call; positional arguments have an
// empty name, and the minus sign stays part of the number's text.
TEST(SqlParser, ProcedureWithoutExecAndPositionalArguments) {
    auto st = sql::parse("labrack.dbo.get_rack_priority 'KESTRA' , 'PrtCount' , 0, -1, 2.5");
    auto* call = std::get_if<sql::ExecCall>(&st);
    ASSERT_NE(call, nullptr);
    ASSERT_EQ(call->args.size(), 5u);
    EXPECT_TRUE(call->args[0].name.empty());
    EXPECT_EQ(call->args[3].value.kind, sql::Literal::Kind::Number);
    EXPECT_EQ(call->args[3].value.text, "-1");
    EXPECT_EQ(call->args[4].value.text, "2.5");
}

TEST(SqlParser, SelectShapesAreRecognisedOnTokens) {
    struct Case {
        const char* text;
        sql::SelectKind kind;
    };
    const Case cases[] = {
        {"select * from sop.dbo.documents (nolock) where charindex('PrtCount;', Test_Group) > 0",
         sql::SelectKind::Documents},
        {"SELECT * FROM SOP.DBO.DOCUMENTS(NOLOCK) WHERE CHARINDEX('x;',test_group)>0;",
         sql::SelectKind::Documents},
        {"select  ibl.* from    labrack.dbo.instrument_batch_log ibl (nolock) Where   "
         "ibl.Date_Completed is null and     ibl.[fileName] is null and     test_group = "
         "'PrtCount' and     lab_code = 'KESTRA' ",
         sql::SelectKind::OpenBatches},
        {"select batchfile_location = labrack.dbo.get_batchfile_directory('PC002', 'PrtCount')",
         sql::SelectKind::BatchFileDirectory},
        {"SELECT * FROM   labrack.dbo.Lab_Software_Settings (nolock) ORDER BY     software_id, "
         "Setting",
         sql::SelectKind::SoftwareSettings},
        {"select * from labrack.dbo.TBL_TestGroup_Count('KESTRA',null) where isWeighed = 1 ",
         sql::SelectKind::TestGroupCount},
        {"select * from   staffdb.dbo.view_employees(nolock) where  lab_code = 'KESTRA' and    "
         "dismissed = 'N'Order by    job_desc, full_name ",
         sql::SelectKind::EmployeeList},
        {"select * from   staffdb.dbo.view_employees(nolock) where  lab_code = 'KESTRA' and    "
         "dismissed = 'N'and    (func_group is not null and func_group = 'PC') union select * "
         "from   staffdb.dbo.view_employees(nolock)where  emp_num in ( select  distinct "
         "supervisor_id from    staffdb.dbo.view_employees(nolock) where   lab_code = 'KESTRA' "
         "and     (func_group is not null and func_group = 'PC') and    dismissed = 'N')Order "
         "by    job_desc, full_name ",
         sql::SelectKind::EmployeeList},
    };
    // Each text must parse to a SelectQuery of the expected kind; the text is streamed with every
    // failure so the failing case is named.
    for (const Case& c : cases) {
        auto st = sql::parse(c.text);
        auto* q = std::get_if<sql::SelectQuery>(&st);
        ASSERT_NE(q, nullptr) << c.text;
        EXPECT_EQ(q->kind, c.kind) << c.text;
    }
    // Case 6 is the first employee-list text: its dismissed = 'N' condition is recorded with the
    // quotes stripped, and a column it never mentions is absent from present.
    auto st = sql::parse(cases[6].text);
    EXPECT_EQ(std::get<sql::SelectQuery>(st).values.at("dismissed").text, "N");
    EXPECT_EQ(std::get<sql::SelectQuery>(st).present.count("department"), 0u);
}

TEST(SqlParser, MalformedTextsGiveSqlServerErrors) {
    struct Case {
        const char* text;
        int number;
        const char* message;
    };
    // Quotes pair up from the left: in 'a'b' the b is left bare and the last quote after K opens
    // an empty unfinished string, giving 105 with ''; 'a'b'c' closes every string, so only the
    // stray b is reported, as 102.
    const Case cases[] = {
        {"exec lab.dbo.validate_password @source = 'Vaq', @UserPassword = 'a'b', @labcode = 'K'",
         105, "Unclosed quotation mark after the character string ''."},
        {"exec lab.dbo.validate_password @source = 'Vaq', @UserPassword = 'a'b'c', @labcode = 'K'",
         102, "Incorrect syntax near 'b'."},
        {"exec lab.dbo.validate_password @source = 'Vaq", 105,
         "Unclosed quotation mark after the character string 'Vaq'."},
        {"exec p @a = 1, 2", 119, nullptr},
        {"exec p @a 1", 102, "Incorrect syntax near '1'."},
        {"select * from labrack.dbo.nothing_here", 208,
         "Invalid object name 'labrack.dbo.nothing_here'."},
        {"select * from sop.dbo.documents where charindex('x', Test_Group) > ", 102, nullptr},
        {"exec", 102, nullptr},
        {"exec p,", 102, nullptr},
    };
    for (const Case& c : cases) {
        auto st = sql::parse(c.text);
        auto* err = std::get_if<sql::SqlError>(&st);
        ASSERT_NE(err, nullptr) << c.text;
        EXPECT_EQ(err->number, c.number) << c.text;
        if (c.message) {
            EXPECT_EQ(err->text, c.message) << c.text;
        }
    }
}

}  // namespace
