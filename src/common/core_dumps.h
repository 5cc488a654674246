// The station holds the LIMS login and, for a moment, a technician's password: a core dump of
// the process would carry both in the clear. The program turns core dumps off at start.
#pragma once

namespace pcb {

// No core file for this process: the core size limit is set to 0 (soft and hard, so a child
// cannot raise it again) and the process is marked not dumpable, which also stops a core piped
// to a crash collector and other users' debuggers. True when both took effect.
bool disableCoreDumps();

}  // namespace pcb
