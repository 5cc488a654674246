// pcbench --tray-map BATCH_ID --output FILE: the batch's tray map as a PDF, without a window,
// through the station's settings file and data source. main() reads the command line and
// hands the request here.
#pragma once

#include <QString>

namespace pcb::traymapcli {

// How long --tray-map waits for the LIMS to take its connection.
inline constexpr int kConnectSeconds = 30;

struct Request {
    QString batchId;
    QString output;
};

// The LIMS numbers its batches with its int type.
inline constexpr qlonglong kMaxBatchId = 2147483647;

// The batch id of the command line as the LIMS writes it ("0042" is 42); "" when the text
// cannot be a batch id (a sign, a blank, a letter, 0, or past kMaxBatchId).
QString batchNumber(const QString& text);

// Writes the map; returns the program's exit status (0 written, 1 no such batch, 3 the LIMS
// cannot be reached, answers with an error or its login is not configured, 4 the file cannot
// be written). The output is checked before the LIMS is asked.
int run(int argc, char** argv, const Request& request, const QString& version);

}  // namespace pcb::traymapcli
