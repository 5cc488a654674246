#include "station/employee.h"

#include <utility>

#include <gtest/gtest.h>

#include "support/fake_lims.h"

using pcb::Employee;
using pcb::Value;
using testsupport::FakeAnswer;
using testsupport::FakeLims;

namespace {

FakeAnswer loginRow(Value empNum, Value isAdmin, Value first, Value last, Value func) {
    return FakeAnswer::rows({"EMP_NUM", "ISADMIN", "FIRSTNAME", "LASTNAME", "VAQ_FUNC"},
                            {{std::move(empNum), std::move(isAdmin), std::move(first),
                              std::move(last), std::move(func)}});
}

FakeAnswer goodRow() {
    return loginRow(417, 1, QStringLiteral("Ann "), QStringLiteral(" Lee"),
                    QStringLiteral(" LAB "));
}

TEST(Employee, CreatedEmptyWithLabCode) {
    FakeLims lims;
    Employee& e = lims.app.currentEmployee();
    EXPECT_EQ(e.Emp_Num, -1);
    EXPECT_EQ(e.Full_name, Value(QString()));
    EXPECT_EQ(e.Lab_Code, QStringLiteral("KESTRA"));
    EXPECT_FALSE(e.isAdmin);
}

TEST(Employee, LoginStatementIsExact) {
    struct Case {
        QString password;
        QString sent;
    };
    const Case cases[] = {
        {QStringLiteral("P"), QStringLiteral("P")},
        {QStringLiteral("  pw 1  "), QStringLiteral("  pw 1")},
        {QStringLiteral("o'k'"), QStringLiteral("o''k''")},
        {QString(), QString()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            pcb::employeesql::login(c.password, QStringLiteral("KESTRA")),
            QStringLiteral("exec lab.dbo.validate_password @source = 'Vaq', @UserPassword = '") +
                c.sent + QStringLiteral("', @labcode = 'KESTRA'"));
    }
}

TEST(Employee, AcceptedLoginFillsTheRecord) {
    FakeLims lims;
    Employee& e = lims.app.currentEmployee();
    e.Station = QStringLiteral("PARTICLE COUNT BATCH");
    lims.driver.script(goodRow());
    EXPECT_TRUE(e.Login(Value(QStringLiteral(" secret  "))));
    EXPECT_EQ(lims.driver.statements.front(),
              QStringLiteral("exec lab.dbo.validate_password @source = 'Vaq', "
                             "@UserPassword = ' secret', @labcode = 'KESTRA'"));
    EXPECT_EQ(e.Emp_Num, 417);
    EXPECT_TRUE(e.isAdmin);
    EXPECT_EQ(e.Full_name, Value(QStringLiteral("Ann Lee")));
    EXPECT_EQ(e.First_Name, QStringLiteral("Ann "));
    EXPECT_EQ(e.Last_Name, QStringLiteral(" Lee"));
    EXPECT_EQ(e.Department, QStringLiteral("LAB"));
    EXPECT_EQ(e.Station, QStringLiteral("PARTICLE COUNT BATCH"));

    lims.driver.script(
        loginRow(9, 0, QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("")));
    EXPECT_TRUE(e.Login(Value(QStringLiteral("x"))));
    EXPECT_FALSE(e.isAdmin);
    EXPECT_EQ(e.Emp_Num, 9);
}

TEST(Employee, NoRowResetsTheRecord) {
    FakeLims lims;
    Employee& e = lims.app.currentEmployee();
    e.Station = QStringLiteral("BATCH");
    lims.driver.script(goodRow());
    ASSERT_TRUE(e.Login(Value(QStringLiteral("good"))));
    // No row is a wrong password; a statement that failed could not check it. Both reset.
    const std::pair<FakeAnswer, Employee::LoginOutcome> failures[] = {
        {FakeAnswer::rows({"EMP_NUM"}), Employee::LoginOutcome::NoRow},
        {FakeAnswer::error(), Employee::LoginOutcome::Unchecked}};
    for (const auto& [answer, outcome] : failures) {
        lims.driver.script(answer);
        EXPECT_EQ(e.Check_Login(Value(QStringLiteral("bad"))), outcome);
        EXPECT_EQ(e.Emp_Num, -1);
        EXPECT_EQ(e.Full_name, Value(QString()));
        EXPECT_EQ(e.First_Name, QString());
        EXPECT_EQ(e.Lab_Code, QStringLiteral("KESTRA"));
        EXPECT_EQ(e.Station, QStringLiteral("BATCH"));
    }
}

// A row the record cannot hold is refused and the previous login stays as it was.
TEST(Employee, UnusableRowsLeaveTheRecordUnchanged) {
    struct Case {
        const char* name;
        FakeAnswer row;
        Employee::LoginOutcome want;
    };
    const Value n = Value::null();
    const QString a = QStringLiteral("A");
    const Case cases[] = {
        {"null EMP_NUM", loginRow(n, 1, a, a, a), Employee::LoginOutcome::NullEmpNum},
        {"null ISADMIN", loginRow(5, n, a, a, a), Employee::LoginOutcome::IncompleteRow},
        {"null FIRSTNAME", loginRow(5, 1, n, a, a), Employee::LoginOutcome::IncompleteRow},
        {"null LASTNAME", loginRow(5, 1, a, n, a), Employee::LoginOutcome::IncompleteRow},
        {"null Vaq_Func", loginRow(5, 1, a, a, n), Employee::LoginOutcome::IncompleteRow},
        {"EMP_NUM 32768", loginRow(32768, 1, a, a, a), Employee::LoginOutcome::IncompleteRow},
        {"EMP_NUM -40000", loginRow(-40000, 1, a, a, a), Employee::LoginOutcome::IncompleteRow},
        {"EMP_NUM text", loginRow(QStringLiteral("x"), 1, a, a, a),
         Employee::LoginOutcome::IncompleteRow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeLims lims;
        Employee& e = lims.app.currentEmployee();
        lims.driver.script(goodRow());
        ASSERT_TRUE(e.Login(Value(QStringLiteral("good"))));
        lims.driver.script(c.row);
        EXPECT_EQ(e.Check_Login(Value(QStringLiteral("other"))), c.want);
        EXPECT_FALSE(e.Login(Value(QStringLiteral("other"))));  // default answer: no row
        lims.driver.script(goodRow());
        ASSERT_TRUE(e.Login(Value(QStringLiteral("good"))));
        lims.driver.script(c.row);
        EXPECT_FALSE(e.Login(Value(QStringLiteral("other"))));
        EXPECT_EQ(e.Emp_Num, 417);
        EXPECT_EQ(e.Full_name, Value(QStringLiteral("Ann Lee")));
    }
}

TEST(Employee, ResetAndRefresh) {
    FakeLims lims;
    Employee& e = lims.app.currentEmployee();
    e.Supervisor = 3;
    e.FullName_Supervisor = QStringLiteral("Boss");
    lims.driver.script(goodRow());
    ASSERT_TRUE(e.Login(Value(QStringLiteral("good"))));
    e.Employee_Refresh();
    EXPECT_EQ(e.Emp_Num, -1);
    EXPECT_EQ(e.Full_name, Value(QString()));
    EXPECT_EQ(e.First_Name, QStringLiteral("Ann "));  // refresh touches only those two
    e.Lab_Code = QStringLiteral("OTHER");
    e.Employee_Reset();
    EXPECT_EQ(e.Lab_Code, QStringLiteral("KESTRA"));
    EXPECT_EQ(e.First_Name, QString());
    EXPECT_EQ(e.Department, QString());
    EXPECT_FALSE(e.isAdmin);
    EXPECT_EQ(e.Supervisor, 3);
    EXPECT_EQ(e.FullName_Supervisor, QStringLiteral("Boss"));
}

TEST(Employee, EmployeeListStatements) {
    const QString head = QStringLiteral(
        "select * from   staffdb.dbo.view_employees(nolock) where  lab_code = 'KESTRA' ");
    const QString order = QStringLiteral("Order by    job_desc, full_name ");
    const QString union1 = QStringLiteral(
        "and    (func_group is not null and func_group = 'LAB') union select * "
        "from   staffdb.dbo.view_employees(nolock)where  emp_num in ( select  distinct "
        "supervisor_id from    staffdb.dbo.view_employees(nolock) where   lab_code = 'KESTRA' "
        "and     (func_group is not null and func_group = 'LAB') ");
    struct Case {
        QString dept;
        bool dismissed;
        QString want;
    };
    const Case cases[] = {
        {QString(), false, head + QStringLiteral("and    dismissed = 'N'") + order},
        {QString(), true, head + order},
        {QStringLiteral("LAB"), false,
         head + QStringLiteral("and    dismissed = 'N'") + union1 +
             QStringLiteral("and    dismissed = 'N')") + order},
        {QStringLiteral("LAB"), true, head + union1 + QStringLiteral(")") + order},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dept.toStdString() + (c.dismissed ? " with dismissed" : ""));
        FakeLims lims;
        lims.driver.script(FakeAnswer::rows({"EMP_NUM"}, {{1}}));
        pcb::ResultSet rs =
            lims.app.currentEmployee().Employee_List(Value(99), c.dept, c.dismissed);
        EXPECT_FALSE(rs.eof());
        ASSERT_EQ(lims.driver.statements.size(), 1);
        EXPECT_EQ(lims.driver.statements.front(), c.want);
    }
    EXPECT_TRUE(
        pcb::employeesql::employeeList(QStringLiteral("KESTRA"), QStringLiteral("O'X"), true)
            .contains(QStringLiteral("func_group = 'O''X')")));
}

}  // namespace
