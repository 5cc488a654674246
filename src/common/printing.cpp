#include "common/printing.h"

#include <cups/cups.h>

#include <algorithm>
#include <memory>

namespace pcb::printing {

namespace {

struct HttpClose {
    void operator()(http_t* h) const { httpClose(h); }
};
using Connection = std::unique_ptr<http_t, HttpClose>;

struct IppDelete {
    void operator()(ipp_t* r) const { ippDelete(r); }
};
using Answer = std::unique_ptr<ipp_t, IppDelete>;

// Opens a connection to the print service libcups names now (the setting is read afresh).
// Null when the service does not answer.
Connection connect(QString& error) {
    cupsSetServer(nullptr);
    int cancel = 0;
    Connection http(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                 kConnectMs, &cancel));
    if (!http) {
        error = QString::fromUtf8(cupsLastErrorString());
        return http;
    }
    // A wait past the deadline gives up (the callback says "do not wait longer").
    httpSetTimeout(
        http.get(), kAnswerSeconds, [](http_t*, void*) { return 0; }, nullptr);
    return http;
}

// Did the last request fail because the service did not answer (gone, refused the connection,
// silent past the deadline) rather than with an answer of its own?
bool noAnswer(http_t* http) {
    const ipp_status_t status = cupsLastError();
    if (status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE) return true;
    return status >= IPP_STATUS_ERROR_INTERNAL && httpError(http) != 0;
}

bool failedStatus() {
    return cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE;
}

QString text(ipp_attribute_t* a) {
    return QString::fromUtf8(ippGetString(a, 0, nullptr));
}

QString printerUri(const QString& name) {
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                     "/printers/%s", name.toUtf8().constData());
    return QString::fromUtf8(uri);
}

// What the service says of one printer now.
enum class State { Ready, Paused, NotFound, Unknown };
State printerState(http_t* http, const QString& name) {
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 printerUri(name).toUtf8().constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                 "printer-state");
    const Answer answer(cupsDoRequest(http, request, "/"));
    // An error status may come with an answer of its own: the status decides.
    if (cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND) return State::NotFound;
    if (!answer || failedStatus()) return State::Unknown;
    ipp_attribute_t* state = ippFindAttribute(answer.get(), "printer-state", IPP_TAG_ENUM);
    return state && ippGetInteger(state, 0) == IPP_PSTATE_STOPPED ? State::Paused : State::Ready;
}

QString defaultPrinter(http_t* http) {
    // The user's default (lpoptions, LPDEST, PRINTER), else the service's.
    cups_dest_t* dest = cupsGetNamedDest(http, nullptr, nullptr);
    if (!dest) return {};
    const QString name = QString::fromUtf8(dest->name);
    cupsFreeDests(1, dest);
    return name;
}

}  // namespace

Printers printers() {
    Printers out;
    const Connection http = connect(out.error);
    if (!http) return out;

    static const char* const kWanted[] = {"printer-name", "printer-info", "printer-location",
                                          "printer-state", "printer-is-accepting-jobs"};
    ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(std::size(kWanted)), nullptr, kWanted);
    const Answer answer(cupsDoRequest(http.get(), request, "/"));
    // "No printers" is an answer too: CUPS says so with not-found. Another error status is
    // an answer that lists nothing (a refusal), unless nothing came back at all.
    if (cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND) {
        out.answered = true;
        return out;
    }
    if (!answer || failedStatus()) {
        out.answered = !noAnswer(http.get());
        out.error = QString::fromUtf8(cupsLastErrorString());
        return out;
    }
    out.answered = true;

    // The answer holds one group of attributes per printer, groups parted by a separator.
    Printer p;
    const auto flush = [&out, &p]() {
        if (!p.name.isEmpty()) out.list.push_back(p);
        p = Printer{};
    };
    for (ipp_attribute_t* a = ippFirstAttribute(answer.get()); a;
         a = ippNextAttribute(answer.get())) {
        const char* name = ippGetName(a);
        if (!name || ippGetGroupTag(a) != IPP_TAG_PRINTER) {
            flush();
            continue;
        }
        const QLatin1String n(name);
        if (n == QLatin1String("printer-name")) {
            p.name = text(a);
        } else if (n == QLatin1String("printer-info")) {
            p.description = text(a);
        } else if (n == QLatin1String("printer-location")) {
            p.location = text(a);
        } else if (n == QLatin1String("printer-state")) {
            p.paused = ippGetInteger(a, 0) == IPP_PSTATE_STOPPED;
        } else if (n == QLatin1String("printer-is-accepting-jobs")) {
            p.accepting = ippGetBoolean(a, 0) != 0;
        }
    }
    flush();

    const QString preferred = defaultPrinter(http.get());
    for (Printer& q : out.list) q.isDefault = q.name == preferred;
    std::stable_sort(out.list.begin(), out.list.end(), [](const Printer& a, const Printer& b) {
        if (a.isDefault != b.isDefault) return a.isDefault;
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    return out;
}

Job printPdf(const QString& printer, const QByteArray& pdf, const QString& title, int copies) {
    Job job;
    const Connection http = connect(job.error);
    if (!http) return job;

    const QByteArray name = printer.toUtf8();
    const QByteArray titleBytes = title.toUtf8();
    cups_option_t* options = nullptr;
    int count =
        cupsAddOption("copies", QByteArray::number(std::max(1, copies)).constData(), 0, &options);
    const int id =
        cupsCreateJob(http.get(), name.constData(), titleBytes.constData(), count, options);
    cupsFreeOptions(count, options);

    const auto failed = [&job, &http, &printer]() {
        job.error = QString::fromUtf8(cupsLastErrorString());
        switch (cupsLastError()) {
            case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
                job.kind = Job::Kind::NotAccepting;
                break;
            case IPP_STATUS_ERROR_NOT_FOUND:
                job.kind = Job::Kind::NoSuchPrinter;
                break;
            default:
                // libcups reports a printer that is gone as an internal error ("No such file or
                // directory"): ask the service about the printer itself.
                if (noAnswer(http.get()))
                    job.kind = Job::Kind::NoAnswer;
                else if (printerState(http.get(), printer) == State::NotFound)
                    job.kind = Job::Kind::NoSuchPrinter;
                else
                    job.kind = Job::Kind::Refused;
                break;
        }
        return job;
    };
    if (id <= 0) return failed();

    bool sent = cupsStartDocument(http.get(), name.constData(), id, titleBytes.constData(),
                                  CUPS_FORMAT_PDF, 1) == HTTP_STATUS_CONTINUE;
    sent = sent && cupsWriteRequestData(http.get(), pdf.constData(),
                                        static_cast<size_t>(pdf.size())) == HTTP_STATUS_CONTINUE;
    cupsFinishDocument(http.get(), name.constData());
    if (!sent || failedStatus()) {
        // A job without its document would sit in the queue: take it away (when the service
        // still answers) and say what went wrong.
        const Job outcome = failed();
        cupsCancelJob2(http.get(), name.constData(), id, 1);
        return outcome;
    }
    job.id = id;
    job.kind =
        printerState(http.get(), printer) == State::Paused ? Job::Kind::Held : Job::Kind::Queued;
    return job;
}

}  // namespace pcb::printing
