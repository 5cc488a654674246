// The printers of this computer and a job sent to one, through the print service's own client
// library (libcups). Qt's printing classes cannot tell what the technician must be told: they
// give no job number, they report a service that does not answer as "no printer", and a job
// that the service refused (or never received) looks like one that was printed. Here every
// outcome is the service's own answer.
//
// The service is the one libcups names for this user (CUPS_SERVER, client.conf; the local
// one by default), looked up again on every call, so a changed setting needs no restart.
// Every call opens its own connection and waits at most kConnectMs to connect and
// kAnswerSeconds for each answer; a service that does not answer within them is "no answer".
// The calls block the calling thread (the station's one thread, as its LIMS statements do).
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

namespace pcb::printing {

constexpr int kConnectMs = 5000;
constexpr double kAnswerSeconds = 5.0;

struct Printer {
    QString name;         // the queue's name, which a job is sent to
    QString description;  // what the service calls it for people ("" when it says nothing)
    QString location;     // "" when not set
    bool isDefault = false;
    bool paused = false;    // the queue holds its jobs (stopped, e.g. by cupsdisable)
    bool accepting = true;  // false: the queue refuses new jobs (e.g. cupsreject)
};

struct Printers {
    bool answered = false;  // false: the print service does not answer
    QString error;          // why not, in the library's words; when answered, why it lists nothing
    std::vector<Printer> list;  // the default printer first, then by name
};

// The printers the print service offers.
Printers printers();

struct Job {
    enum class Kind {
        Queued,         // accepted as job `id`, the printer is not paused
        Held,           // accepted as job `id`, but the printer is paused: the job waits
        NotAccepting,   // the printer refuses jobs now: nothing was queued
        NoSuchPrinter,  // the printer is not set up (any more)
        NoAnswer,       // the print service does not answer: nothing was queued
        Refused,        // the service refused the job for another reason (`error`)
    };
    Kind kind = Kind::NoAnswer;
    int id = 0;
    QString error;
};

// Sends a PDF document to the printer as one job of `copies` copies titled `title`.
Job printPdf(const QString& printer, const QByteArray& pdf, const QString& title, int copies);

}  // namespace pcb::printing
