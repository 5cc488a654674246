/*
 * Holds the logged-in technician's record and builds the statements that check a password and list
 * the staff. Check_Login sends the password statement through the AppState's database and wipes
 * its own copy of the statement text. It then fills the record only from a complete row, and
 * resets the record only when no row came back. Login reduces the outcome to a boolean. The
 * statement texts are built in employeesql, so they can be checked apart from the database.
 */
#include "station/employee.h"

#include "common/app_state.h"
#include "data/gateway.h"
#include "data/sql_text.h"

namespace pcb {

// Characters are overwritten only when this QString holds its buffer alone. A shared buffer is
// left as it is, since writing to it would detach and wipe only a new copy; clear then releases
// this reference.
void forgetText(QString& text) {
    if (text.isDetached())
        for (QChar& c : text) c = QChar();
    text.clear();
}

Employee::Employee(AppState& app) : app_(app) {
    // Sets Lab_Code and the empty login state from the start.
    Employee_Reset();
}

void Employee::Employee_Refresh() {
    // Leaves the names, department, admin flag and lab code as they were.
    Emp_Num = -1;
    Full_name = Value(QString());
}

void Employee::Employee_Reset() {
    Emp_Num = -1;
    isAdmin = false;
    First_Name.clear();
    Last_Name.clear();
    Full_name = Value(QString());
    Department.clear();
    Lab_Code = QString::fromLatin1(kLabCode);
}

QString employeesql::login(const QString& password, const QString& labCode) {
    // Trailing blanks of the password are not sent; leading ones are. Apostrophes are doubled
    // so that a password can never end the literal.
    return QStringLiteral("exec lab.dbo.validate_password @source = 'Vaq', ") +
           QStringLiteral("@UserPassword = '") + sqlText(conv::trimRight(password)) +
           QStringLiteral("', ") + QStringLiteral("@labcode = '") + sqlText(labCode) +
           QStringLiteral("'");
}

bool Employee::Login(const Value& vPassword) {
    return Check_Login(vPassword) == LoginOutcome::Accepted;
}

Employee::LoginOutcome Employee::Check_Login(const Value& vPassword) {
    // The password goes to the LIMS only; it is never logged, shown or kept.
    QString statement = employeesql::login(vPassword.toText(), Lab_Code);
    ResultSet rs = app_.db().Run_SQL(statement, true);
    forgetText(statement);
    if (rs.eof()) {
        Employee_Reset();
        // A failed statement gives a result that was never opened: that is not a refusal.
        return rs.isOpen() ? LoginOutcome::NoRow : LoginOutcome::Unchecked;
    }
    // A NULL number leaves the record as it was before this call; it is not reset.
    const Value empNum = rs.field(QStringLiteral("EMP_NUM"));
    if (empNum.isNull()) {
        rs.close();
        return LoginOutcome::NullEmpNum;
    }
    const Value admin = rs.field(QStringLiteral("ISADMIN"));
    const Value first = rs.field(QStringLiteral("FIRSTNAME"));
    const Value last = rs.field(QStringLiteral("LASTNAME"));
    const Value func = rs.field(QStringLiteral("Vaq_Func"));
    // Empty when the number does not fit in 16 bits.
    const auto number = empNum.toInt16();
    // A row the record cannot hold (a missing column reads as empty, like NULL) is refused
    // rather than half-filled.
    const auto missing = [](const Value& v) { return v.isNull() || v.isEmpty(); };
    if (!number || missing(admin) || missing(first) || missing(last) || missing(func)) {
        rs.close();
        return LoginOutcome::IncompleteRow;
    }
    Emp_Num = *number;
    const auto adminValue = admin.toDouble();
    // Admin only when ISADMIN converts to exactly 1.
    isAdmin = adminValue && *adminValue == 1.0;
    // The full name is trimmed, while First_Name and Last_Name below keep their blanks as
    // delivered.
    Full_name = Value(conv::trim(first.toText()) + QStringLiteral(" ") + conv::trim(last.toText()));
    First_Name = first.toText();
    Last_Name = last.toText();
    Department = conv::trim(func.toText());
    rs.close();
    return LoginOutcome::Accepted;
}

QString employeesql::employeeList(const QString& labCode, const QString& whatDepartment,
                                  bool includeDismissed) {
    const QString lab = sqlText(labCode);
    const QString dept = sqlText(whatDepartment);
    QString s = QStringLiteral("select * ") +
                QStringLiteral("from   staffdb.dbo.view_employees(nolock) ") +
                QStringLiteral("where  lab_code = '") + lab + QStringLiteral("' ");
    // Dismissed staff are left out unless asked for.
    if (!includeDismissed) s += QStringLiteral("and    dismissed = 'N'");
    // With a function group, the result is that group's staff, together with (union) the employees
    // named as supervisor_id of anyone in that group. The dismissed filter is repeated on both
    // halves.
    if (!whatDepartment.isEmpty()) {
        s += QStringLiteral("and    (func_group is not null and func_group = '") + dept +
             QStringLiteral("') ") + QStringLiteral("union ") + QStringLiteral("select * ") +
             QStringLiteral("from   staffdb.dbo.view_employees(nolock)") +
             QStringLiteral("where  emp_num in ( ") + QStringLiteral("select  distinct ") +
             QStringLiteral("supervisor_id ") +
             QStringLiteral("from    staffdb.dbo.view_employees(nolock) ") +
             QStringLiteral("where   lab_code = '") + lab + QStringLiteral("' ") +
             QStringLiteral("and     (func_group is not null and func_group = '") + dept +
             QStringLiteral("') ");
        s += includeDismissed ? QStringLiteral(")") : QStringLiteral("and    dismissed = 'N')");
    }
    s += QStringLiteral("Order ") + QStringLiteral("by    job_desc, ") +
         QStringLiteral("full_name ");
    return s;
}

ResultSet Employee::Employee_List(const Value& /*Emp_Num*/, const QString& whatDepartment,
                                  bool includeDismissed) {
    // The list is built with this record's Lab_Code.
    return app_.db().Run_SQL(employeesql::employeeList(Lab_Code, whatDepartment, includeDismissed),
                             true);
}

}  // namespace pcb
