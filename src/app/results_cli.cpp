/*
 * Runs the windowless --results command. run sets up a bare Qt application with Qt's notes kept
 * off the terminal, opens the station log and a LIMS session, and switches to English. It then
 * reads the result file through the settings' [results] profile and looks up the batch named after
 * the file. The file's rows are matched to the batch's places and printed as CSV or as a text
 * report. Each failure ends through resultsFailed with its exit status: 4 for a refused file, 3
 * for no LIMS login or no answer, 1 for a missing or ambiguous batch.
 */
#include "app/results_cli.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "app/cli_session.h"
#include "batches/batch_lookup.h"
#include "common/language.h"
#include "common/station_log.h"
#include "results/batch_results.h"
#include "results/result_file.h"

namespace pcb::resultscli {

namespace {

using results::BatchResults;
using results::PlaceResult;
using results::Sending;

// Every failure of this command is said as "results not read" with its reason, on standard error
// and in the station log; the given status is passed back as the exit status.
int resultsFailed(int status, const QString& why) {
    return cli::failed(QStringLiteral("results not read"), status, why);
}

// Fixed notation with two decimals, so 1234.5 prints as "1234.50" and never in exponent form.
QString count(double v) {
    return QString::number(v, 'f', 2);
}

// Gives the word for the csv "sending" column; a value outside the three cases gives an empty
// field.
QString sendingWord(Sending s) {
    switch (s) {
        case Sending::Ready:
            return QStringLiteral("send");
        case Sending::Review:
            return QStringLiteral("review");
        case Sending::Held:
            return QStringLiteral("held");
    }
    return {};
}

// One CSV field: quoted when it holds a comma, a quote or a line end.
QString csvField(const QString& text) {
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    // Inner quotes are doubled before the whole field is wrapped, so a"b,c becomes "a""b,c".
    QString q = text;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// There is one per_ml column per entry of kChannelSizes, in that order, so the header and every
// row have the same field count. A place without a code leaves its code, counts and volume empty
// rather than printing zeros.
QString csvReport(const BatchResults& r) {
    QStringList header{QStringLiteral("position"), QStringLiteral("sample_id"),
                       QStringLiteral("sample_type"), QStringLiteral("code")};
    for (const int size : kChannelSizes) header.append(QStringLiteral("per_ml_%1um").arg(size));
    header << QStringLiteral("volume_ml") << QStringLiteral("flags") << QStringLiteral("sending")
           << QStringLiteral("why");
    QString out = header.join(QLatin1Char(',')) + QLatin1Char('\n');
    for (const PlaceResult& p : r.rows) {
        QStringList f{QString::number(p.position), csvField(p.sampleId), csvField(p.sampleType),
                      p.hasCode ? p.code.text() : QString()};
        for (const double c : p.perMl) f.append(p.hasCode ? count(c) : QString());
        f << (p.hasCode ? count(p.volume) : QString()) << csvField(p.flagsText())
          << sendingWord(p.sending) << csvField(p.why.join(QStringLiteral("; ")));
        out += f.join(QLatin1Char(',')) + QLatin1Char('\n');
    }
    return out;
}

// In the arg calls, a positive field width pads on the left (right-aligned) and a negative one
// pads on the right (left-aligned). Row cells use the same widths as the header, so the columns
// line up, with "-" standing for a missing code or count.
QString textReport(const QString& path, const BatchResults& r) {
    QString out = QStringLiteral("Result file %1\nBatch %2 (id %3)\n%4\n\n")
                      .arg(path, r.batchName, r.batchId, r.control.text);
    QString head = QStringLiteral("%1  %2  %3")
                       .arg(QStringLiteral("Pos"), 3)
                       .arg(QStringLiteral("Sample ID"), -12)
                       .arg(QStringLiteral("Code"), -10);
    for (const int size : kChannelSizes)
        head += QStringLiteral("  %1").arg(QStringLiteral(">=%1um").arg(size), 10);
    out += head + QStringLiteral("  Flags\n");
    for (const PlaceResult& p : r.rows) {
        QString line = QStringLiteral("%1  %2  %3")
                           .arg(p.position, 3)
                           .arg(p.sampleId, -12)
                           .arg(p.hasCode ? p.code.text() : QStringLiteral("-"), -10);
        for (const double c : p.perMl)
            line += QStringLiteral("  %1").arg(p.hasCode ? count(c) : QStringLiteral("-"), 10);
        const QString flags = p.flagsText();
        out +=
            line + (flags.isEmpty() ? QString() : QStringLiteral("  ") + flags) + QLatin1Char('\n');
    }
    // Lists the places in one sending state under a title with their count, each reason on its own
    // indented line. It is called once per state, in the order Ready, Review, Held.
    const auto part = [&r, &out](Sending s, const QString& title) {
        out += QStringLiteral("\n%1 (%2):\n").arg(title).arg(r.count(s));
        for (const PlaceResult& p : r.rows) {
            if (p.sending != s) continue;
            out += QStringLiteral("  %1  %2").arg(p.position, 3).arg(p.sampleId);
            if (p.hasCode) out += QStringLiteral("  ") + p.code.text();
            for (const QString& why : p.why) out += QStringLiteral("\n       ") + why;
            out += QLatin1Char('\n');
        }
    };
    part(Sending::Ready, QStringLiteral("Would be sent"));
    part(Sending::Review, QStringLiteral("Would be sent once the technician accepts it"));
    part(Sending::Held, QStringLiteral("Not sent"));
    if (!r.strayLines.empty()) {
        out += QStringLiteral("\nLines that name no sample (%1):\n").arg(r.strayLines.size());
        for (const results::BadLine& b : r.strayLines)
            out += QStringLiteral("  ") + b.text() + QLatin1Char('\n');
    }
    out += QStringLiteral("\nNothing was sent.\n");
    return out;
}

}  // namespace

int run(int argc, char** argv, const Request& req, const QString& version) {
    // The handler is installed before the application object exists, so notes written while it is
    // built also stay off the terminal.
    qInstallMessageHandler(cli::quietQtNotes);
    QCoreApplication qapp(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pcbench"));
    QCoreApplication::setApplicationVersion(version);
    cli::installLog();
    qCInfo(lcApp).noquote() << QStringLiteral("results of %1 (pcbench %2)").arg(req.file, version);

    cli::LimsSession lims(kConnectSeconds);
    // The report is read by scripts and its failures are the station log's lines, which stay in
    // English for IT: this mode speaks English whatever the station's language.
    i18n::useLanguage(i18n::kEnglish);
    const StationSettings& settings = lims.app().settings;
    // The profile's own problems matter here: the file is read through it.
    for (const QString& problem : settings.problems)
        if (problem.startsWith(QStringLiteral("[results]")))
            cli::printTo(stderr, QStringLiteral("pcbench: settings file ") + settings.path +
                                     QStringLiteral(": ") + problem + QLatin1Char('\n'));

    // The file is read before the login is checked, so a refused file exits with 4 even on a
    // station with no LIMS configured.
    const results::ResultFile file = results::readResultFile(req.file, settings.results);
    if (file.isRefused()) return resultsFailed(4, file.refusalText().shown());
    const QString batchName = results::batchNameOfFile(req.file);
    if (!lims.configured()) return resultsFailed(3, lims.notConfigured());
    const BatchLookup batch = lookUpBatch(lims.app(), batchName);
    switch (batch.kind) {
        case BatchLookup::Kind::Found:
            break;
        case BatchLookup::Kind::NoAnswer:
            // When the gateway saw an outage, the session's wording (with the driver's words) is
            // used instead of the lookup's own reason.
            return resultsFailed(3, lims.outage()
                                        ? lims.noAnswer(QStringLiteral("batch ") + batchName)
                                        : batch.why.shown());
        case BatchLookup::Kind::NotFound:
        case BatchLookup::Kind::Ambiguous:
            return resultsFailed(1, batch.why.shown());
    }
    BatchResults r = results::matchResults(file, batch.places, settings.results);
    r.batchName = batch.batchName;
    r.batchId = batch.batchId;
    if (req.csv) {
        // In csv mode standard output holds only the CSV, for a script to parse. The control line
        // and the stray lines, each prefixed "bad", go to standard error.
        cli::printTo(stdout, csvReport(r));
        cli::printTo(stderr, r.control.text + QLatin1Char('\n'));
        for (const results::BadLine& b : r.strayLines)
            cli::printTo(stderr, QStringLiteral("bad ") + b.text() + QLatin1Char('\n'));
    } else {
        cli::printTo(stdout, textReport(QFileInfo(req.file).absoluteFilePath(), r));
    }
    qCInfo(lcApp).noquote() << QStringLiteral(
                                   "results of batch %1: %2 to send, %3 to review, "
                                   "%4 held; nothing sent")
                                   .arg(r.batchName)
                                   .arg(r.count(Sending::Ready))
                                   .arg(r.count(Sending::Review))
                                   .arg(r.count(Sending::Held));
    // After a successful report, the only extra line possible is the notice that the station log
    // could not be written.
    cli::sayUnwritableLog();
    return 0;
}

}  // namespace pcb::resultscli
