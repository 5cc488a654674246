// "Tray map" of the batch window: the map of the batch as the window holds it is saved as a
// PDF beside the run file, printed through the desktop's print dialog when this computer has a
// printer, and the technician is told where the file is (or why it could not be saved).
#pragma once

#include <QString>

class QWidget;

namespace pcb {
class AppState;
struct TrayMap;
}  // namespace pcb

namespace pcb::ui {

// exportFolder is the window's ExportFolder (shared with "Save to File"). Dialogs are shown
// over owner.
void saveAndPrintTrayMap(AppState& app, QWidget& owner, QString& exportFolder, const TrayMap& map);

// Does this computer have a printer? (Tests replace the answer.)
bool printerAvailable();
void setPrinterAvailableForTests(int answer);  // -1 asks the system again, 0 no, 1 yes

}  // namespace pcb::ui
