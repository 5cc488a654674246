// pcbench: the bench program of the particle-count station.
#include <fcntl.h>
#include <unistd.h>
#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

#include "app/cli_session.h"
#include "app/results_cli.h"
#include "app/station_app.h"
#include "app/tray_map_cli.h"
#include "common/app_state.h"
#include "common/core_dumps.h"
#include "common/language.h"
#include "common/settings.h"
#include "common/station_log.h"
#include "common/ui/fonts.h"
#include "data/gateway.h"

#include "data/odbc/odbc_driver.h"

using pcb::cli::printTo;

namespace {

// The command line's words: read before the application object exists.
struct Texts {
    Q_DECLARE_TR_FUNCTIONS(pcbench)
};

// Qt's own options, handed on to QApplication untouched: those with a value, then the flags.
const char* const kQtValueOptions[] = {"platform",
                                       "platformpluginpath",
                                       "platformtheme",
                                       "plugin",
                                       "qwindowgeometry",
                                       "qwindowicon",
                                       "qwindowtitle",
                                       "display",
                                       "geometry",
                                       "title",
                                       "name",
                                       "style",
                                       "stylesheet",
                                       "session",
                                       "qmljsdebugger"};
const char* const kQtFlagOptions[] = {"reverse", "nograb", "dograb", "widgetcount", "sync"};

// pcbench --tray-map BATCH_ID --output FILE: the batch's tray map as a PDF, without a window.
pcb::traymapcli::Request trayMapRequest;
bool trayMapWanted = false;
// pcbench --results FILE [--format csv]: a result file against its batch, without a window.
pcb::resultscli::Request resultsRequest;
bool resultsWanted = false;

// The command line is read before QApplication exists, so --help and --version work on a
// computer without a display. Returns -1 to go on, else the program's exit status.
int readCommandLine(int argc, char** argv) {
    QStringList args;
    for (int i = 0; i < argc; ++i) args.append(QString::fromLocal8Bit(argv[i]));

    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // The help text is written out below, in the words of the manual page.
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    const QCommandLineOption config(QStringLiteral("config"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption trayMap(QStringLiteral("tray-map"), QString(),
                                     QStringLiteral("BATCH_ID"));
    const QCommandLineOption output(QStringLiteral("output"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption results(QStringLiteral("results"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption format(QStringLiteral("format"), QString(), QStringLiteral("FORMAT"));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(config);
    parser.addOption(trayMap);
    parser.addOption(output);
    parser.addOption(results);
    parser.addOption(format);
    for (const char* name : kQtValueOptions) {
        QCommandLineOption o(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        o.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(o);
    }
    for (const char* name : kQtFlagOptions) {
        QCommandLineOption o(QString::fromLatin1(name));
        o.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(o);
    }

    // What is printed below is in the station's language: the settings are read for it, with an
    // application object of its own, only when there is something to say.
    int speakingArgc = argc;
    std::unique_ptr<QCoreApplication> speaking;
    const auto speak = [&]() {
        if (speaking || QCoreApplication::instance()) return;
        speaking = std::make_unique<QCoreApplication>(speakingArgc, argv);
        const QString file = parser.isSet(config) ? parser.value(config) : QString();
        pcb::i18n::use(pcb::i18n::choose(pcb::StationSettings::load(file).language));
    };
    const auto usage = []() {
        return Texts::tr(
            "Usage: pcbench [--config FILE]\n"
            "       pcbench [--config FILE] --tray-map BATCH_ID --output FILE.pdf\n"
            "       pcbench [--config FILE] --results FILE [--format text|csv]\n"
            "       pcbench --help | --version\n");
    };
    const auto tryHelp = []() { return Texts::tr("Try 'pcbench --help'.\n"); };
    if (!parser.parse(args) || !parser.positionalArguments().isEmpty()) {
        speak();
        const QString why = parser.errorText().isEmpty()
                                ? Texts::tr("Unexpected argument '%1'.")
                                      .arg(parser.positionalArguments().constFirst())
                                : parser.errorText();
        printTo(stderr,
                QStringLiteral("pcbench: ") + why + QLatin1Char('\n') + usage() + tryHelp());
        return 2;
    }
    if (parser.isSet(help)) {
        speak();
        printTo(
            stdout,
            //: The options' names (--config ...), text and csv are typed as they stand; FILE
            //: and BATCH_ID name what is typed (as in the usage lines). Lines within 80 characters.
            usage() +
                Texts::tr("\nThe bench program of the particle-count station: the technician's "
                          "touch screen for\nplacing oil samples on the particle counter's tray "
                          "and writing its run file.\n\n"
                          "  --config FILE   read the settings from FILE instead of "
                          "$PCBENCH_CONFIG and\n"
                          "                  the settings files searched by default\n"
                          "  --tray-map BATCH_ID --output FILE.pdf\n"
                          "                  write the tray map of the batch with that id "
                          "(as the LIMS\n"
                          "                  numbers it) as a one-page PDF, read through the "
                          "station's\n"
                          "                  settings and data source; no window opens. "
                          "It waits at most\n"
                          "                  %1 s for the LIMS to take its connection. Exit "
                          "status 0 when\n"
                          "                  written, 1 no such batch, 3 the LIMS cannot be "
                          "reached or\n"
                          "                  answers with an error, 4 the file cannot be "
                          "written (only a\n"
                          "                  regular file or a link at FILE.pdf is replaced)\n"
                          "  --results FILE [--format text|csv]\n"
                          "                  read the counter's result file through the "
                          "[results] profile of\n"
                          "                  the settings, find its batch (the file's name "
                          "without its\n"
                          "                  extension) in the LIMS and print per place the "
                          "sample id, the\n"
                          "                  ISO 4406 code, the counts per mL and the flags, "
                          "then what would\n"
                          "                  be sent and what not, and why; csv prints one "
                          "line per place.\n"
                          "                  Nothing is sent. It waits at most %2 s for the "
                          "LIMS to take its\n"
                          "                  connection. Exit status 0 when printed, 1 no "
                          "such batch,\n"
                          "                  3 the LIMS cannot be reached, 4 the result file "
                          "is refused\n"
                          "  -h, --help      print this text and exit\n"
                          "  -v, --version   print the version and exit\n\n"
                          "Qt's own options (-platform NAME and the like) are accepted too.\n"
                          "The station log: the systemd journal under systemd "
                          "(journalctl -t pcbench),\nelse $XDG_STATE_HOME/pcbench/station.log. "
                          "See pcbench(1).\n")
                    .arg(pcb::traymapcli::kConnectSeconds)
                    .arg(pcb::resultscli::kConnectSeconds));
        return 0;
    }
    if (parser.isSet(version)) {
        printTo(stdout, QStringLiteral("pcbench " PCBENCH_VERSION "\n"));
        return 0;
    }
    if (parser.isSet(trayMap) != parser.isSet(output)) {
        speak();
        printTo(stderr, QStringLiteral("pcbench: ") +
                            Texts::tr("--tray-map and --output go together.\n") + usage() +
                            tryHelp());
        return 2;
    }
    if (parser.isSet(format) && !parser.isSet(results)) {
        speak();
        printTo(stderr, QStringLiteral("pcbench: ") + Texts::tr("--format goes with --results.\n") +
                            usage() + tryHelp());
        return 2;
    }
    if (parser.isSet(results)) {
        if (parser.isSet(trayMap)) {
            speak();
            printTo(stderr,
                    QStringLiteral("pcbench: ") +
                        Texts::tr("--results and --tray-map are two commands; give one.\n") +
                        usage() + tryHelp());
            return 2;
        }
        resultsWanted = true;
        resultsRequest.file = parser.value(results);
        const QString f = parser.value(format);
        if (parser.isSet(format) && f != QLatin1String("csv") && f != QLatin1String("text")) {
            speak();
            printTo(stderr, QStringLiteral("pcbench: ") +
                                Texts::tr("the format '%1' is neither text nor csv.\n").arg(f));
            return 2;
        }
        resultsRequest.csv = f == QLatin1String("csv");
        if (resultsRequest.file.isEmpty()) {
            speak();
            printTo(stderr, QStringLiteral("pcbench: ") +
                                Texts::tr("--results needs the name of a result file.\n"));
            return 2;
        }
    }
    if (parser.isSet(trayMap)) {
        trayMapWanted = true;
        trayMapRequest.batchId = pcb::traymapcli::batchNumber(parser.value(trayMap));
        trayMapRequest.output = parser.value(output);
        if (trayMapRequest.batchId.isEmpty()) {
            speak();
            printTo(stderr, QStringLiteral("pcbench: ") +
                                Texts::tr("the batch id '%1' is not a batch number of the LIMS "
                                          "(1 to %2).\n")
                                    .arg(pcb::stationlog::escaped(parser.value(trayMap)),
                                         QString::number(pcb::traymapcli::kMaxBatchId)));
            return 2;
        }
        if (trayMapRequest.output.isEmpty()) {
            speak();
            printTo(stderr, QStringLiteral("pcbench: ") +
                                Texts::tr("--output needs the name of the PDF file.\n"));
            return 2;
        }
    }
    if (parser.isSet(config)) {
        const QString file = parser.value(config);
        const QFileInfo info(file);
        if (file.isEmpty() || !info.isFile() || !info.isReadable()) {
            speak();
            const QString why = !info.exists()   ? Texts::tr("it does not exist")
                                : !info.isFile() ? Texts::tr("it is not a plain file")
                                                 : Texts::tr("permission denied");
            printTo(stderr,
                    QStringLiteral("pcbench: ") +
                        Texts::tr("the settings file '%1' cannot be read: %2.\n").arg(file, why));
            return 2;
        }
        // The settings file look-up takes it from where it takes $PCBENCH_CONFIG.
        qputenv("PCBENCH_CONFIG", info.absoluteFilePath().toLocal8Bit());
    }
    return -1;
}

// SIGTERM and SIGINT (a service or a session being stopped) end the program as its event
// loop's exit does, so the windows are unloaded and the station log says so; nothing modal
// waits for an answer on the way (see StationApp::stop), and a second signal ends the program
// at once. The handler only writes the signal's number into a pipe that the event loop reads.
int signalPipe[2] = {-1, -1};
// 128 + the number of a stop signal once one was taken, else 0.
int stopStatus = 0;
// What the station does on a stop signal, once it is built.
std::function<void()> onStop;

void onSignal(int sig) {
    const char byte = static_cast<char>(sig);
    [[maybe_unused]] const auto n = ::write(signalPipe[1], &byte, 1);
}

void catchStopSignals() {
    if (::pipe2(signalPipe, O_CLOEXEC) != 0) return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, []() {
        char sig = 0;
        if (::read(signalPipe[0], &sig, 1) != 1) return;
        qCInfo(pcb::lcApp).noquote() << QStringLiteral("signal %1 received").arg(int(sig));
        if (stopStatus != 0) {
            pcb::stationlog::exiting(stopStatus);
            std::fflush(nullptr);
            std::_Exit(stopStatus);
        }
        stopStatus = 128 + sig;
        if (onStop) onStop();
        // Every event loop ends, the modal dialogs' included, and none runs again.
        QCoreApplication::exit(stopStatus);
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    if (const int status = readCommandLine(argc, argv); status >= 0) return status;
    if (trayMapWanted) {
        if (!pcb::disableCoreDumps()) qWarning("pcbench: core dumps could not be turned off");
        return pcb::traymapcli::run(argc, argv, trayMapRequest, QStringLiteral(PCBENCH_VERSION));
    }
    if (resultsWanted) {
        if (!pcb::disableCoreDumps()) qWarning("pcbench: core dumps could not be turned off");
        return pcb::resultscli::run(argc, argv, resultsRequest, QStringLiteral(PCBENCH_VERSION));
    }

    // Before anything holds a password.
    if (!pcb::disableCoreDumps())
        qWarning(
            "pcbench: core dumps could not be turned off; a crash could leave the LIMS "
            "login in a core file");
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pcbench"));
    QApplication::setApplicationVersion(QStringLiteral(PCBENCH_VERSION));
    pcb::ui::installFontSubstitutes();
    const QString logWhere = pcb::stationlog::install();
    catchStopSignals();

    pcb::AppState app;
    app.settings = pcb::StationSettings::load();
    pcb::stationlog::startUp(QStringLiteral(PCBENCH_VERSION), pcb::StationSettings::defaultPath(),
                             app.settings, logWhere);
    // The station's language, before its first window or alert.
    const pcb::i18n::Choice language = pcb::i18n::choose(app.settings.language);
    pcb::i18n::use(language);
    if (!language.note.isEmpty()) qCInfo(pcb::lcApp).noquote() << language.note;
    pcb::odbc::OdbcDriver driver;
    int status = 0;
    {
        pcb::StationApp station(app, driver);
        onStop = [&station]() { station.stop(); };
        station.start();
        pcb::stationlog::loginWindowShown();
        // A stop signal taken before the event loop runs (while start-up waits for the LIMS)
        // ends the program here: exit() does nothing to an event loop that has not started.
        status = stopStatus != 0 ? stopStatus : QApplication::exec();
        if (stopStatus != 0) status = stopStatus;
        // The windows go now, while a statement given up can still be left behind: the rack
        // window releases its rack on the way out.
        station.windows().unloadAll();
        onStop = nullptr;
        // A statement the technician (or a stop) stopped waiting for may still be held by a
        // frozen LIMS (up to the login timeout): the program ends at once rather than wait.
        if (station.gateway().attemptsRunning() > 0) {
            pcb::stationlog::exiting(status);
            std::fflush(nullptr);
            std::_Exit(status);
        }
    }
    pcb::stationlog::exiting(status);
    return status;
}
