// pcbench: the bench program of the particle-count station.
#include <QApplication>

#include "app/station_app.h"
#include "common/app_state.h"
#include "common/settings.h"
#include "common/ui/fonts.h"

#include "data/odbc/odbc_driver.h"

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pcbench"));
    pcb::ui::installFontSubstitutes();

    pcb::AppState app;
    app.settings = pcb::StationSettings::load();
    pcb::odbc::OdbcDriver driver;
    pcb::StationApp station(app, driver);
    station.start();
    return QApplication::exec();
}
