// pcbench --results FILE [--format csv]: a counter's result file read through the station's
// result profile, matched to its batch in the LIMS, and reported per place (sample id, code,
// counts, flags), then what would be sent and what not, and why. Nothing is sent. main()
// reads the command line and hands the request here.
#pragma once

#include <QString>

namespace pcb::resultscli {

// How long --results waits for the LIMS to take its connection.
inline constexpr int kConnectSeconds = 30;

struct Request {
    QString file;
    bool csv = false;
};

// Returns the program's exit status: 0 reported, 1 the LIMS has no (single) batch of the
// file's name, 3 the LIMS cannot be reached, 4 the result file is refused.
int run(int argc, char** argv, const Request& request, const QString& version);

}  // namespace pcb::resultscli
