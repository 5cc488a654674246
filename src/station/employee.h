// The technician at the station: one record per program run (AppState::currentEmployee()),
// filled by a password check against the LIMS. The properties are plain public fields with
// the record's names; Emp_Num is -1 while nobody is logged in. The password is not kept: it
// lives only as long as its check.
#pragma once

#include <QString>
#include <cstdint>

#include "common/value.h"

namespace pcb {
class AppState;
class ResultSet;

class Employee {
public:
    // Why a login was or was not accepted (Login() keeps the boolean answer).
    enum class LoginOutcome {
        Accepted,
        NoRow,          // wrong password: the record was reset
        Unchecked,      // the statement failed (the LIMS could not be reached or did not
                        // answer): nothing is known of the password; the record was reset
        NullEmpNum,     // a row without an employee number: the record is unchanged
        IncompleteRow,  // NULL name / admin flag / function group, or a number outside
                        // 16 bits: refused, the record is unchanged
    };

    explicit Employee(AppState& app);

    // ---- properties ----
    QString Station;              // name the station runs as; kept by Employee_Reset
    QString Last_Name;            // LASTNAME as delivered
    QString First_Name;           // FIRSTNAME as delivered
    bool isAdmin = false;         // ISADMIN = 1
    QString FullName_Supervisor;  // declared; nothing sets it
    std::int16_t Supervisor = 0;  // declared; nothing sets it
    QString Lab_Code;             // "KESTRA"
    QString Department;           // Vaq_Func, trimmed
    std::int16_t Emp_Num = -1;    // -1 when nobody is logged in
    Value Full_name;              // "First Last" (each trimmed); "" when nobody is logged in

    // ---- operations ----
    // Emp_Num -1 and Full_name "".
    void Employee_Refresh();
    // Nobody logged in: Emp_Num -1, isAdmin false, names and department "",
    // Lab_Code "KESTRA"; Station, Supervisor and FullName_Supervisor keep their values.
    void Employee_Reset();
    // Checks the password with the LIMS and fills the record; true when accepted.
    bool Login(const Value& vPassword);
    LoginOutcome Check_Login(const Value& vPassword);
    // The staff of the laboratory (optionally one function group with its supervisors),
    // ordered by job and name. The first argument is not used.
    ResultSet Employee_List(const Value& Emp_Num, const QString& whatDepartment,
                            bool includeDismissed);

    static constexpr const char* kLabCode = "KESTRA";

private:
    AppState& app_;
};

// Overwrites the characters of a text that held a secret, then empties it. Only this copy is
// wiped: release the other copies (an input box's text) first.
void forgetText(QString& text);
// The statement texts of the employee record, exactly as sent.
namespace employeesql {
QString login(const QString& password, const QString& labCode);
QString employeeList(const QString& labCode, const QString& whatDepartment, bool includeDismissed);
}  // namespace employeesql

}  // namespace pcb
