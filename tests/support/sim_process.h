// Runs a real lims-sim for a test: a fresh SQLite file in a temporary folder, port 0 (the
// port is read back from --print-port), its statement log and an optional fault file, and a
// private ODBC set-up (odbcinst.ini, odbc.ini with the DSN LIMSLINK_ODBC, freetds.conf)
// written into the test's own folder with ODBCSYSINI / ODBCINI / FREETDSCONF pointed at it.
// Nothing depends on /etc or a fixed port. Every wait has a deadline.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

struct SimOptions {
    std::string seedSql;    // SQL text loaded with --seed after the schema; "" = demo data
    bool demoData = true;   // load the built-in demo data set when seedSql is empty
    std::string faults;     // fault-file text ("" = none)
    std::string runFolder;  // --run-folder ("" = a fresh folder under the temp dir)
    // TLS with a throwaway CA (scripts/lib/demo-tls.sh) and --require-encryption; the DSN
    // then requires encryption and checks the certificate, as scripts/demo sets it up.
    bool encrypted = false;
    // The particle counter: --results-folder (resultsFolder()) and --counter-delay.
    bool counter = false;
    int counterDelayMs = 0;
};

// The port lims-sim --print-port writes as its first line on fd, read within `seconds`; 0
// when none came (the program ended, or the time ran out).
int readPrintedPort(int fd, int seconds);

class SimProcess {
public:
    explicit SimProcess(SimOptions options = {});
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    int port() const { return port_; }
    const std::filesystem::path& folder() const { return folder_; }
    const std::filesystem::path& runFolder() const { return runFolder_; }
    // Where the counter writes its result files (made whether or not the counter runs).
    std::filesystem::path resultsFolder() const { return folder_ / "results"; }

    // "DSN=LIMSLINK_ODBC;UID=labclient;PWD=...;" (the simulator's default login), after the
    // private ODBC files were written and the environment points at them.
    std::string connectionString() const;
    // DSN-less form: "DRIVER=FreeTDS;SERVER=127.0.0.1;PORT=N;TDS_Version=7.4;UID=...;PWD=..."
    std::string driverConnectionString() const;

    std::vector<std::string> statementLog() const;  // one entry per statement, in order
    void clearStatementLog();
    void setFaults(const std::string& text);  // rewrites the fault file (read per statement)

    // Runs one SQL text against the simulator's SQLite file directly (test set-up / checks).
    std::vector<std::vector<std::string>> query(const std::string& sql) const;

    void stop();     // kill and wait; the port stays reserved for restart()
    void restart();  // start again on the same port and database
    bool running() const { return pid_ > 0; }
    // A LIMS that accepts connections but does not answer: SIGSTOP, and SIGCONT to resume.
    // The destructor resumes a frozen simulator before stopping it.
    void freeze();
    void thaw();

private:
    void start();
    void launch();
    SimOptions options_;
    std::filesystem::path folder_;
    std::filesystem::path runFolder_;
    int port_ = 0;
    int pid_ = -1;
    bool frozen_ = false;
};

}  // namespace testsupport
