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

// Writes the map; returns the program's exit status (0 written, 1 no such batch, 3 the LIMS
// cannot be reached, 4 the file cannot be written).
int run(int argc, char** argv, const Request& request, const QString& version);

}  // namespace pcb::traymapcli
