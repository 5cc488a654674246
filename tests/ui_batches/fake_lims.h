// A scripted LIMS for batch tests: answers statements by their leading text and records every
// statement that reached it. QtCore only, so core tests use it too.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "common/app_state.h"
#include "data/gateway.h"

namespace batchtest {

using pcb::Value;

// The gateway's statements are matched by Answer::prefix with startsWith; make receives the full
// statement text, so one answer can build rows from the arguments it was sent.
struct Answer {
    QString prefix;  // answers the first statement that starts with this text
    std::function<pcb::ResultSet(const QString&)> make;
    bool repeat = true;
};

// Each open() returns a new Conn that refers back to this object, so every connection shares one
// statement record and one answer list, and the FakeLims must outlive them.
class FakeLims : public pcb::DbDriver {
public:
    // Every statement is appended here before any answer is looked up, so statements with no
    // answer are recorded too.
    std::vector<QString> statements;
    std::vector<Answer> answers;

    void on(const QString& prefix, std::function<pcb::ResultSet(const QString&)> make) {
        answers.push_back({prefix, std::move(make), true});
    }
    // columns and rows are copied into the lambda, so each matching statement gets an equal result
    // set.
    void on(const QString& prefix, QStringList columns, std::vector<std::vector<Value>> rows) {
        on(prefix, [columns, rows](const QString&) { return pcb::ResultSet(columns, rows); });
    }
    // Procedures that answer one outcome row.
    void outcome(const QString& prefix, int error, const QString& message = {}) {
        // For example, outcome("exec p", 1, "bad") answers each statement starting with "exec p"
        // with one row: ERROR 1, MESSAGE "bad".
        on(prefix, QStringList{QStringLiteral("ERROR"), QStringLiteral("MESSAGE")},
           {{Value(error), Value(message)}});
    }
    // Statements are returned in the order they were executed.
    QStringList sent(const QString& prefix) const {
        QStringList out;
        for (const QString& s : statements)
            if (s.startsWith(prefix)) out << s;
        return out;
    }

    // The arguments are ignored and no diagnostics are added.
    std::unique_ptr<pcb::DbConnection> open(const QString&, int, int,
                                            std::vector<pcb::DbDiag>*) override {
        return std::make_unique<Conn>(*this);
    }

private:
    struct Conn : pcb::DbConnection {
        explicit Conn(FakeLims& f) : fake(f) {}
        pcb::ExecResult execute(const QString& statement) override {
            fake.statements.push_back(statement);
            pcb::ExecResult r;
            // Answers are tried in the order they were added, and the first matching prefix wins,
            // so an earlier, shorter prefix hides a later, longer one.
            for (const Answer& a : fake.answers) {
                if (statement.startsWith(a.prefix)) {
                    r.ok = true;
                    r.result = a.make(statement);
                    return r;
                }
            }
            // Unknown statements run and return no rows.
            r.ok = true;
            // An ERROR column with no rows.
            r.result = pcb::ResultSet(QStringList{QStringLiteral("ERROR")}, {});
            return r;
        }
        FakeLims& fake;
    };
};

// An AppState wired to a FakeLims, collecting alerts.
struct FakeStation {
    FakeLims lims;
    pcb::AppState app;
    std::vector<QString> alerts;
    // Declared after lims, app and alerts so that those are built before the gateway takes
    // references to them.
    pcb::Gateway gateway{lims, app.ConnectionString,
                         [this](const QString& t) { alerts.push_back(t); }};
    FakeStation() {
        app.setGateway(&gateway);
        app.ui.showAlert = [this](const QString& t) { alerts.push_back(t); };
    }
};

// A get_batch_samples row.
inline std::vector<Value> batchRow(int batchId, int position, const Value& sampleId,
                                   const Value& type, const Value& extra1 = Value(QString()),
                                   int error = 0) {
    // The values follow the column order of batchColumns().
    return {Value(error),
            Value(batchId),
            Value(position),
            sampleId,
            type,
            Value::null(),
            Value(QStringLiteral("150")),
            Value(QStringLiteral("46")),
            Value(QStringLiteral("RD=R1RID=88")),
            extra1};
}
inline QStringList batchColumns() {
    return {QStringLiteral("ERROR"),       QStringLiteral("BATCH_ID"),
            QStringLiteral("POSITION"),    QStringLiteral("SAMPLE_ID"),
            QStringLiteral("SAMPLE_TYPE"), QStringLiteral("WEIGHT"),
            QStringLiteral("KV40_ACTUAL"), QStringLiteral("KV40_FLUID"),
            QStringLiteral("EXTRA"),       QStringLiteral("EXTRA_1")};
}

}  // namespace batchtest
