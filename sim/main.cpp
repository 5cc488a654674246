// lims-sim: a LIMS that speaks TDS 7.3/7.4 on a local TCP port, with SQLite behind it.
#include <pthread.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "counter/counter.h"
#include "lims/engine.h"
#include "tds/server.h"

namespace {

// Writes the usage text to stdout; main returns 0 right after it, so --help never opens the store
// or needs a password.
void printHelp() {
    std::printf(
        "Usage: lims-sim --db FILE [options]\n"
        "\n"
        "A LIMS simulator answering SQL batches over TDS 7.3/7.4 with a SQLite store.\n"
        "\n"
        "  --db FILE              SQLite store; created with the schema when new (required)\n"
        "  --seed FILE.sql        SQL run after the schema of a new store (replaces demo data)\n"
        "  --no-demo              do not load the built-in demo data into a new store\n"
        "  --listen ADDR          IPv4 address to listen on (default 127.0.0.1)\n"
        "  --port N               TCP port (default 1433; 0 picks a free port)\n"
        "  --print-port           print the port number alone on a line once listening\n"
        "  --log-statements FILE  append every statement received, one per line\n"
        "                         (\\, newline, CR written as \\\\, \\n, \\r, other controls\n"
        "                         escaped, passwords masked; see sim/README.md)\n"
        "  --faults FILE          fault file, re-read when it changes (see sim/README.md)\n"
        "  --run-folder DIR       folder answered by get_batchfile_directory\n"
        "  --results-folder DIR   run the particle counter: each new run file in the run\n"
        "                         folder is answered with <batch>.csv in DIR\n"
        "  --counter-delay MS     the counter's time per run file (default 3000)\n"
        "  --login NAME           login name accepted (default labclient)\n"
        "  --password-file FILE   file whose first line is the accepted password\n"
        "                         (else $LIMSSIM_PASSWORD; one of the two is required)\n"
        "  --max-connections N    connections served at once (default 256); more are\n"
        "                         refused with error 17809; a quarter is kept for\n"
        "                         addresses that have logged in before\n"
        "  --login-timeout S      seconds a connection has to log in (default 10)\n"
        "  --tls-cert FILE        server certificate (PEM, chain allowed): TLS offered\n"
        "  --tls-key FILE         its private key (PEM, no passphrase)\n"
        "  --require-encryption   refuse clients that do not encrypt (needs the two above)\n"
        "  --help                 this text\n"
        "  --version              the version\n");
}

// Only the first line is read. It returns false only when the file cannot be opened, so an empty
// file gives true with an empty out, which main then rejects.
bool readPasswordFile(const std::string& path, std::string& out) {
    std::ifstream in(path);
    if (!in) return false;
    std::getline(in, out);
    // Drops one trailing CR so a file saved with CRLF endings gives the same password:
    // "secret\r\n" reads as "secret\r" and becomes "secret".
    if (!out.empty() && out.back() == '\r') out.pop_back();
    return true;
}

}  // namespace

// Startup runs in a fixed order: parse options, check them, get the password, block signals, open
// the store, start the counter, listen, announce the port, then serve until a signal. Exit code 2
// means a bad command line or bad settings, 1 a failure at run time, and 0 help, version or a
// normal stop.
int main(int argc, char** argv) {
    // The process holds the LIMS login's password and sees technicians' passwords in the
    // statements: no core file of it. Limit 0, soft and hard, and not dumpable (no core piped
    // to a crash collector, no other user's debugger either).
    const rlimit noCore{0, 0};
    // A failure here only warns and startup goes on; either call failing is enough to print the
    // warning.
    if (::setrlimit(RLIMIT_CORE, &noCore) != 0 || ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0)
        std::fprintf(stderr,
                     "lims-sim: core dumps could not be turned off (%s); a crash could leave "
                     "passwords in a core file\n",
                     std::strerror(errno));
    // SQLite keeps memory statistics under a global lock taken on every allocation; nothing
    // here reads them. Must precede any other SQLite call.
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    lims::StoreOptions store;
    tds::ServerConfig config;
    // The default port is set here; 0 later asks the system for a free port.
    config.port = 1433;
    bool printPort = false;
    std::string passwordFile;
    counter::CounterOptions counting;

    // Options may come in any order. A repeated option takes its last value, since each one just
    // assigns: "--db a --db b" uses b.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // The option's value is the next argument, and i is advanced so the loop does not read
        // that value as an option. An option given last on the line, with no value, exits with 2.
        auto value = [&](std::string& dest) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "lims-sim: %s needs a value\n", arg.c_str());
                std::exit(2);
            }
            dest = argv[++i];
        };
        // A whole number from lo to hi; anything else is a bad command line.
        auto number = [&](int& dest, long lo, long hi, const char* what) {
            std::string text;
            value(text);
            char* end = nullptr;
            // Rejects an empty value, trailing text such as "80x", and anything out of range:
            // "--port 70000" gives 70000 > 65535 and exits 2. strtol skips leading blanks, so "
            // 80" is accepted.
            const long n = std::strtol(text.c_str(), &end, 10);
            if (text.empty() || *end != '\0' || n < lo || n > hi) {
                std::fprintf(stderr, "lims-sim: bad %s '%s' (%ld..%ld)\n", what, text.c_str(), lo,
                             hi);
                std::exit(2);
            }
            // The bounds passed in are all well inside int, so the cast keeps the value.
            dest = static_cast<int>(n);
        };
        if (arg == "--help" || arg == "-h") {
            printHelp();
            return 0;
        } else if (arg == "--version") {
            std::printf("lims-sim %s\n", LIMSSIM_VERSION);
            return 0;
        } else if (arg == "--db") {
            value(store.dbPath);
        } else if (arg == "--seed") {
            value(store.seedSqlPath);
        } else if (arg == "--no-demo") {
            store.demoData = false;
        } else if (arg == "--listen") {
            value(config.listenAddress);
        } else if (arg == "--port") {
            number(config.port, 0, 65535, "port");
        } else if (arg == "--print-port") {
            printPort = true;
        } else if (arg == "--log-statements") {
            value(config.statementLog);
        } else if (arg == "--faults") {
            value(config.faultFile);
        } else if (arg == "--run-folder") {
            value(store.runFolder);
        } else if (arg == "--results-folder") {
            value(counting.resultsFolder);
        } else if (arg == "--counter-delay") {
            // 0 to 600000 ms, so the counter waits at most ten minutes per run file.
            number(counting.delayMs, 0, 600000, "counter delay");
        } else if (arg == "--login") {
            value(config.login);
        } else if (arg == "--password-file") {
            value(passwordFile);
        } else if (arg == "--tls-cert") {
            value(config.tlsCert);
        } else if (arg == "--tls-key") {
            value(config.tlsKey);
        } else if (arg == "--require-encryption") {
            config.requireEncryption = true;
        } else if (arg == "--max-connections") {
            number(config.maxConnections, 1, 100000, "connection limit");
        } else if (arg == "--login-timeout") {
            number(config.loginSeconds, 1, 3600, "login timeout");
        } else {
            // Unknown options stop startup before anything is opened.
            std::fprintf(stderr, "lims-sim: unknown option '%s' (try --help)\n", arg.c_str());
            return 2;
        }
    }
    // Required settings and the links between them are checked only after the whole command line
    // is read, so the order of options does not matter.
    if (store.dbPath.empty()) {
        std::fprintf(stderr, "lims-sim: --db FILE is required (try --help)\n");
        return 2;
    }
    // The counter reads its run files from the run folder, so a results folder alone has nothing
    // to watch.
    if (!counting.resultsFolder.empty() && store.runFolder.empty()) {
        std::fprintf(stderr,
                     "lims-sim: --results-folder needs --run-folder (the folder the "
                     "counter watches)\n");
        return 2;
    }
    // Any non-empty text from settingsProblem is treated as a settings error and ends startup with
    // exit code 2.
    if (const std::string problem = tds::settingsProblem(config); !problem.empty()) {
        std::fprintf(stderr, "lims-sim: %s\n", problem.c_str());
        return 2;
    }
    // A password file takes precedence over LIMSSIM_PASSWORD; the variable is only consulted when
    // no file is given.
    if (!passwordFile.empty()) {
        if (!readPasswordFile(passwordFile, config.password)) {
            std::fprintf(stderr, "lims-sim: cannot read the password file %s\n",
                         passwordFile.c_str());
            return 2;
        }
        // An empty first line would let every client in with an empty password.
        if (config.password.empty()) {
            std::fprintf(stderr,
                         "lims-sim: the password file %s has an empty first line: no login "
                         "password\n",
                         passwordFile.c_str());
            return 2;
        }
    } else if (const char* env = std::getenv("LIMSSIM_PASSWORD"); env && *env) {
        config.password = env;
    } else {
        // No password is built in: the login of a LIMS is a setting of its operator.
        std::fprintf(stderr,
                     "lims-sim: no login password: give --password-file FILE or set "
                     "LIMSSIM_PASSWORD\n");
        return 2;
    }

    // SIGTERM/SIGINT are taken by one waiting thread; every other thread blocks them.
    sigset_t signals;
    // The mask is set before the counter or server threads exist, so every thread created later
    // inherits it and only sigwait in the signal thread receives SIGTERM and SIGINT.
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    ::signal(SIGPIPE, SIG_IGN);

    std::string error;
    // The store is opened only after every setting has been checked, so a bad command line never
    // creates a new database file.
    auto engine = lims::openSqliteEngine(store, &error);
    if (!engine) {
        std::fprintf(stderr, "lims-sim: cannot open the store: %s\n", error.c_str());
        return 1;
    }
    // The counter notes the run files already there before the port is announced: a run
    // file written after that is a new one.
    std::unique_ptr<counter::Counter> particleCounter;
    if (!counting.resultsFolder.empty()) {
        // Both folders must already exist as directories; the counter is not started when either
        // check fails, and startup ends with exit code 1.
        for (const std::string* folder : {&store.runFolder, &counting.resultsFolder}) {
            struct stat st {};
            if (::stat(folder->c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
                std::fprintf(stderr, "lims-sim: the counter's folder %s does not exist\n",
                             folder->c_str());
                return 1;
            }
        }
        // The counter takes its run folder and fault file from the store and server settings, so
        // it watches the same folder the LIMS reports and reads the same faults.
        counting.runFolder = store.runFolder;
        counting.faultFile = config.faultFile;
        particleCounter = std::make_unique<counter::Counter>(counting);
        particleCounter->start();
    }
    tds::Server server(*engine, config);
    if (!server.listen(&error)) {
        std::fprintf(stderr, "lims-sim: %s\n", error.c_str());
        // badSettings separates a setting the server refused (exit 2) from a run-time failure such
        // as a port already in use (exit 1).
        return server.badSettings() ? 2 : 1;
    }
    // The port is printed after listen, so with --port 0 it is the port actually bound. The flush
    // makes it visible at once when stdout is a pipe.
    if (printPort) {
        std::printf("%d\n", server.port());
        std::fflush(stdout);
    }
    std::fprintf(stderr, "lims-sim: listening on %s:%d\n", config.listenAddress.c_str(),
                 server.port());

    // Waits for one SIGTERM or SIGINT and then asks the server to stop, which makes run return on
    // the main thread.
    std::thread signalThread([&] {
        int sig = 0;
        sigwait(&signals, &sig);
        server.stop();
    });
    server.run();
    // run() only returns after stop(); the signal thread has already ended or ends on the
    // signal we send it here when run() ended for another reason.
    pthread_kill(signalThread.native_handle(), SIGTERM);
    // The signal thread is joined before returning, so it no longer uses server or signals once
    // they are destroyed.
    signalThread.join();
    // The counter stops only after the server has stopped serving.
    if (particleCounter) particleCounter->stop();
    return 0;
}
