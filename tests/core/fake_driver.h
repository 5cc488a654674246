// A scripted stand-in for the ODBC driver, for tests of anything that talks to the LIMS.
//
//   testsupport::FakeLims lims;                       // AppState + FakeDriver + Gateway, wired
//   lims.driver.onStatement(QStringLiteral("validate_password"),
//                           FakeAnswer::rows({"EMP_NUM", "FIRSTNAME"}, {{417,
//                           QStringLiteral("Ann")}}));
//   lims.driver.script(FakeAnswer::timeout());         // the next execution times out
//   ... code under test runs lims.app.db().Run_SQL(...) ...
//   EXPECT_EQ(lims.driver.statements.back(), QStringLiteral("exec ..."));
//   EXPECT_THAT(lims.alerts, testing::IsEmpty());
//
// How an answer is chosen for each open() and execute():
//   1. the scripted queue, first in first out (script()): an openFailure answer is taken by
//      the next open(); any other answer is taken by the next execute();
//   2. otherwise the first onStatement() rule whose text occurs in the statement (rules stay);
//   3. otherwise the default answer (an opened result with no columns and no rows).
#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "common/app_state.h"
#include "common/value.h"
#include "data/gateway.h"

namespace testsupport {

struct FakeAnswer {
    enum class Kind { Rows, Error, OpenFailure };
    Kind kind = Kind::Rows;
    QStringList columns;
    std::vector<std::vector<pcb::Value>> data;  // the rows
    std::vector<pcb::DbDiag> diags;  // provider messages (Rows) or errors (Error, OpenFailure)

    // A result set. Values: pcb::Value (int, double, QString, QDateTime, pcb::Value::null()).
    static FakeAnswer rows(QStringList columns, std::vector<std::vector<pcb::Value>> rows = {}) {
        FakeAnswer a;
        a.columns = std::move(columns);
        a.data = std::move(rows);
        return a;
    }
    static FakeAnswer rows(std::initializer_list<const char*> columns,
                           std::vector<std::vector<pcb::Value>> rows = {}) {
        QStringList names;
        for (const char* c : columns) names.append(QString::fromUtf8(c));
        return FakeAnswer::rows(std::move(names), std::move(rows));
    }
    // A statement without a result (an opened, empty result with no columns).
    static FakeAnswer none() { return FakeAnswer{}; }
    // The query timeout expired (as the ODBC driver reports it: HYT00, then HY008).
    static FakeAnswer timeout() {
        FakeAnswer a;
        a.kind = Kind::Error;
        a.diags = {
            {QStringLiteral("HYT00"), 0, QStringLiteral("[FreeTDS][SQL Server]Timeout expired")},
            {QStringLiteral("HY008"), 0,
             QStringLiteral("[FreeTDS][SQL Server]Operation canceled")}};
        return a;
    }
    // Any other execution error (syntax error 102, missing object 208, dropped link 08S01...).
    static FakeAnswer error(const char* sqlState = "42000", long native = 102,
                            const char* text = "[FreeTDS][SQL Server]Incorrect syntax near 'x'.") {
        FakeAnswer a;
        a.kind = Kind::Error;
        a.diags = {{QString::fromUtf8(sqlState), native, QString::fromUtf8(text)}};
        return a;
    }
    // The connection cannot be opened (nothing listening, login refused...).
    static FakeAnswer openFailure(
        const char* text = "[FreeTDS][SQL Server]Unable to connect to data source",
        const char* sqlState = "08001", long native = 0) {
        FakeAnswer a;
        a.kind = Kind::OpenFailure;
        a.diags = {{QString::fromUtf8(sqlState), native, QString::fromUtf8(text)}};
        return a;
    }
    // Adds a provider message to a successful answer (number 0 messages are not reported).
    FakeAnswer withMessage(long native, const QString& text) && {
        diags.push_back({QStringLiteral("01000"), native, text});
        return std::move(*this);
    }
};

class FakeDriver : public pcb::DbDriver {
public:
    // Queue answers for the next opens/executions, in order.
    FakeDriver& script(FakeAnswer answer) {
        queue_.push_back(std::move(answer));
        return *this;
    }
    // A standing answer for every statement that contains `fragment` (case-sensitive).
    FakeDriver& onStatement(const QString& fragment, FakeAnswer answer) {
        rules_.emplace_back(fragment, std::move(answer));
        return *this;
    }
    FakeDriver& onStatement(const char* fragment, FakeAnswer answer) {
        return onStatement(QString::fromUtf8(fragment), std::move(answer));
    }
    void setDefault(FakeAnswer answer) { default_ = std::move(answer); }
    // Every further open fails (true) or succeeds again (false), whatever is scripted.
    void setUnreachable(bool down, FakeAnswer failure = FakeAnswer::openFailure()) {
        unreachable_ = down;
        unreachableAnswer_ = std::move(failure);
    }
    bool scriptEmpty() const { return queue_.empty(); }

    // What happened.
    int opens = 0;  // open() calls, failed ones included
    int failedOpens = 0;
    int executions = 0;             // execute() calls
    int liveConnections = 0;        // connections not yet destroyed
    QStringList statements;         // every executed text, in order
    QStringList connectionStrings;  // the string of every open()
    int lastLoginTimeout = -1;
    int lastQueryTimeout = -1;

    std::unique_ptr<pcb::DbConnection> open(const QString& connectionString,
                                            int loginTimeoutSeconds, int queryTimeoutSeconds,
                                            std::vector<pcb::DbDiag>* error) override {
        ++opens;
        connectionStrings.append(connectionString);
        lastLoginTimeout = loginTimeoutSeconds;
        lastQueryTimeout = queryTimeoutSeconds;
        const FakeAnswer* failure = nullptr;
        FakeAnswer scripted;
        if (!queue_.empty() && queue_.front().kind == FakeAnswer::Kind::OpenFailure) {
            scripted = std::move(queue_.front());
            queue_.pop_front();
            failure = &scripted;
        } else if (unreachable_) {
            failure = &unreachableAnswer_;
        }
        if (failure) {
            ++failedOpens;
            if (error) *error = failure->diags;
            return nullptr;
        }
        return std::make_unique<Connection>(*this);
    }

private:
    class Connection : public pcb::DbConnection {
    public:
        explicit Connection(FakeDriver& d) : d_(d) { ++d_.liveConnections; }
        ~Connection() override { --d_.liveConnections; }
        pcb::ExecResult execute(const QString& statement) override { return d_.answer(statement); }

    private:
        FakeDriver& d_;
    };

    pcb::ExecResult answer(const QString& statement) {
        ++executions;
        statements.append(statement);
        FakeAnswer a = default_;
        if (!queue_.empty()) {
            a = std::move(queue_.front());
            queue_.pop_front();
        } else {
            for (const auto& [fragment, rule] : rules_)
                if (statement.contains(fragment)) {
                    a = rule;
                    break;
                }
        }
        pcb::ExecResult r;
        if (a.kind != FakeAnswer::Kind::Rows) {
            r.errors = a.diags;
            return r;
        }
        r.ok = true;
        r.messages = a.diags;
        r.result = pcb::ResultSet(a.columns, a.data);
        return r;
    }

    std::deque<FakeAnswer> queue_;
    std::vector<std::pair<QString, FakeAnswer>> rules_;
    FakeAnswer default_;
    bool unreachable_ = false;
    FakeAnswer unreachableAnswer_;
};

// An AppState with a FakeDriver behind its gateway; alerts are collected instead of shown.
// The connection string starts as the installed settings give it (as after the login window's
// load).
struct FakeLims {
    FakeLims()
        : gateway(driver, app.ConnectionString,
                  [this](const QString& t) { pcb::Show_Alert(app, t); }) {
        app.ConnectionString =
            QStringLiteral("DSN=LIMSLINK_ODBC;UID=labclient;PWD=rb2716qm;QuotedID=No");
        app.setGateway(&gateway);
        app.ui.showAlert = [this](const QString& t) { alerts.append(t); };
    }
    FakeLims(const FakeLims&) = delete;
    FakeLims& operator=(const FakeLims&) = delete;

    pcb::AppState app;
    FakeDriver driver;
    pcb::Gateway gateway;
    QStringList alerts;
};

}  // namespace testsupport
