// "Tray map" of the batch window: the map of the batch as the window holds it is saved as a
// PDF beside the run file and, where the print service offers a printer, printed on the one
// the technician chooses in the station's print choice; then one alert says where the file is
// (or why it could not be saved) and what became of the print job, as the print service
// answered it.
#pragma once

#include <QString>

class QWidget;

namespace pcb {
class AppState;
struct TrayMap;
}  // namespace pcb

namespace pcb::ui {

// exportFolder is the window's ExportFolder (shared with "Save to File"). The print choice is
// shown over owner.
void saveAndPrintTrayMap(AppState& app, QWidget& owner, QString& exportFolder, const TrayMap& map);

}  // namespace pcb::ui
