// A real print service for a test: cupsd started in the foreground in a private folder with its
// own cupsd.conf and cups-files.conf, listening only on a socket in that folder, and CUPS_SERVER
// pointed at it (libcups and the admin tools read it). With a PDF queue, a virtual printer
// (cups-pdf) writes each job as a PDF into the folder's out/. Stopped by its PID at the end (and
// killed with the test process should that die first).
//
// cups-pdf reads its settings from /etc/cups only: the queue's own file there
// (cups-pdf-<instance>.conf, named after this process) sends its output to the private folder
// and is removed at the end. The backend runs as root, so the service is started only as root;
// otherwise, or when cupsd is not installed or does not start, skipReason() says why and the
// test skips.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <cstring>

namespace testsupport {

class CupsService {
public:
    static constexpr int kStartMs = 15000;

    struct Options {
        bool pdfQueue = true;  // a queue "PDF" (cups-pdf), the service's default printer
    };

    CupsService() : CupsService(Options{}) {}
    explicit CupsService(Options options) {
        oldServer_ = qgetenv("CUPS_SERVER");
        hadServer_ = qEnvironmentVariableIsSet("CUPS_SERVER");
        start(options);
    }
    ~CupsService() {
        stop();
        if (!instanceFile_.isEmpty()) QFile::remove(instanceFile_);
        if (hadServer_)
            qputenv("CUPS_SERVER", oldServer_);
        else
            qunsetenv("CUPS_SERVER");
    }
    CupsService(const CupsService&) = delete;
    CupsService& operator=(const CupsService&) = delete;

    // Why the service is not there ("" when it runs).
    const QString& skipReason() const { return skip_; }
    QString socket() const { return dir_.filePath(QStringLiteral("cups.sock")); }
    QString outFolder() const { return dir_.filePath(QStringLiteral("out")); }
    qint64 pid() const { return cupsd_.processId(); }

    // Runs an admin tool (lpadmin, cupsdisable, cupsreject, lpstat ...) against the service.
    // Its output; a failure is recorded.
    QString admin(const QString& tool, const QStringList& args) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(tool, args);
        if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit ||
            p.exitCode() != 0)
            ADD_FAILURE() << tool.toStdString() << " failed: " << p.readAll().toStdString();
        return QString::fromUtf8(p.readAll());
    }

    // Stops the service by its PID and waits for it to end.
    void stop() {
        if (cupsd_.state() == QProcess::NotRunning) return;
        ::kill(static_cast<pid_t>(cupsd_.processId()), SIGTERM);
        if (!cupsd_.waitForFinished(10000)) {
            cupsd_.kill();
            cupsd_.waitForFinished(5000);
        }
    }

    // Waits up to ms for the service to report the job completed.
    bool completed(int job, int ms) {
        const QDeadlineTimer deadline(ms);
        const QString id = QStringLiteral("PDF-%1 ").arg(job);
        for (;;) {
            QProcess p;
            p.start(QStringLiteral("lpstat"), {QStringLiteral("-W"), QStringLiteral("completed"),
                                               QStringLiteral("-o"), QStringLiteral("PDF")});
            if (p.waitForFinished(5000) && QString::fromUtf8(p.readAll()).contains(id)) return true;
            if (deadline.hasExpired()) return false;
            QThread::msleep(100);
        }
    }

    // The service's page log: a line per job printed (printer, user, job, time, pages, title).
    QString pageLog() const {
        QFile f(dir_.filePath(QStringLiteral("log/page_log")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // The PDFs the virtual printer wrote.
    QStringList pdfs() const {
        return QDir(outFolder()).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    }

private:
    void start(const Options& options) {
        const QString cupsd = QStandardPaths::findExecutable(
            QStringLiteral("cupsd"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
        const QString backend = QStringLiteral("/usr/lib/cups/backend/cups-pdf");
        if (cupsd.isEmpty()) return skip(QStringLiteral("cupsd is not installed (cups-daemon)"));
        if (options.pdfQueue && !QFile::exists(backend))
            return skip(QStringLiteral("cups-pdf is not installed (printer-driver-cups-pdf)"));
        if (::geteuid() != 0)
            return skip(QStringLiteral(
                "cupsd with a cups-pdf queue needs root (the backend runs as root)"));
        if (!dir_.isValid()) return skip(QStringLiteral("no private folder"));

        // The service's filters run as the user lp: the folder must be reachable by it.
        const QString root = dir_.path();
        QFile::setPermissions(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                        QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                        QFile::ExeOther);
        for (const char* sub : {"etc", "spool", "cache", "state", "log", "out", "pdf-spool"})
            QDir(root).mkpath(QLatin1String(sub));
        const QString tmp = root + QStringLiteral("/spool/tmp");
        QDir().mkpath(tmp);
        for (const QString& open : {tmp, outFolder(), root + QStringLiteral("/pdf-spool")})
            ::chmod(QFile::encodeName(open).constData(), 01777);

        write(QStringLiteral("etc/cupsd.conf"),
              QStringLiteral("Listen %1\n"
                             "LogLevel warn\n"
                             "WebInterface No\n"
                             "Browsing No\n"
                             "DefaultAuthType None\n"
                             "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                             "<Policy default>\n"
                             "  JobPrivateAccess all\n  JobPrivateValues none\n"
                             "  SubscriptionPrivateAccess all\n  SubscriptionPrivateValues none\n"
                             "  <Limit All>\n    Order allow,deny\n    Allow all\n  </Limit>\n"
                             "</Policy>\n")
                  .arg(socket()));
        write(QStringLiteral("etc/cups-files.conf"), QStringLiteral("ServerRoot %1/etc\n"
                                                                    "RequestRoot %1/spool\n"
                                                                    "TempDir %1/spool/tmp\n"
                                                                    "CacheDir %1/cache\n"
                                                                    "StateDir %1/state\n"
                                                                    "ErrorLog %1/log/error_log\n"
                                                                    "AccessLog %1/log/access_log\n"
                                                                    "PageLog %1/log/page_log\n"
                                                                    "FileDevice No\n")
                                                         .arg(root));

        cupsd_.setProgram(cupsd);
        cupsd_.setArguments({QStringLiteral("-f"), QStringLiteral("-c"),
                             root + QStringLiteral("/etc/cupsd.conf"), QStringLiteral("-s"),
                             root + QStringLiteral("/etc/cups-files.conf")});
        cupsd_.setProcessChannelMode(QProcess::MergedChannels);
        cupsd_.setStandardOutputFile(root + QStringLiteral("/log/cupsd.out"));
        cupsd_.setChildProcessModifier([]() { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        cupsd_.start();
        if (!cupsd_.waitForStarted(kStartMs))
            return skip(QStringLiteral("cupsd did not start: ") + cupsd_.errorString());
        const QDeadlineTimer deadline(kStartMs);
        for (;;) {
            if (accepts(QFile::encodeName(socket()))) break;
            if (cupsd_.state() == QProcess::NotRunning || deadline.hasExpired()) {
                QFile out(root + QStringLiteral("/log/cupsd.out"));
                const QString said = out.open(QIODevice::ReadOnly)
                                         ? QString::fromUtf8(out.readAll()).trimmed()
                                         : QString();
                stop();
                return skip(QStringLiteral("cupsd did not come up within %1 ms: ").arg(kStartMs) +
                            said);
            }
            QThread::msleep(20);
        }
        qputenv("CUPS_SERVER", QFile::encodeName(socket()));

        if (!options.pdfQueue) return;
        const QString instance = QStringLiteral("pcbench-test-%1").arg(::getpid());
        instanceFile_ = QStringLiteral("/etc/cups/cups-pdf-%1.conf").arg(instance);
        QFile conf(instanceFile_);
        if (!conf.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            instanceFile_.clear();
            stop();
            return skip(QStringLiteral("cannot write cups-pdf's queue settings in /etc/cups"));
        }
        conf.write(QStringLiteral("Out %1\nSpool %2/pdf-spool\nAnonDirName %1\nLog %2/log\n")
                       .arg(outFolder(), root)
                       .toUtf8());
        conf.close();
        admin(QStringLiteral("lpadmin"),
              {QStringLiteral("-p"), QStringLiteral("PDF"), QStringLiteral("-E"),
               QStringLiteral("-v"), QStringLiteral("cups-pdf:/") + instance, QStringLiteral("-P"),
               QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd"),
               // Poppler's renderer keeps the page's text readable in the PDF that lands
               // (Ghostscript's turns it into glyph drawings that pdftotext cannot read).
               QStringLiteral("-o"), QStringLiteral("pdftops-renderer-default=pdftocairo")});
        admin(QStringLiteral("lpadmin"), {QStringLiteral("-d"), QStringLiteral("PDF")});
    }

    // Does a service take connections on the socket?
    static bool accepts(const QByteArray& path) {
        sockaddr_un addr{};
        if (static_cast<std::size_t>(path.size()) >= sizeof addr.sun_path) return false;
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0) return false;
        const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        ::close(fd);
        return ok;
    }

    void write(const QString& name, const QString& text) {
        QFile f(dir_.filePath(name));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            ADD_FAILURE() << "cannot write " << f.fileName().toStdString();
        f.write(text.toUtf8());
    }

    void skip(const QString& why) { skip_ = why; }

    QTemporaryDir dir_;
    QProcess cupsd_;
    QString skip_;
    QString instanceFile_;
    QByteArray oldServer_;
    bool hadServer_ = false;
};

}  // namespace testsupport
