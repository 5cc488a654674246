// pcbench: the bench program of the particle-count station.
#include <QApplication>

#include "app/station_app.h"
#include "common/app_state.h"
#include "common/settings.h"
#include "common/ui/fonts.h"

#if __has_include("data/odbc/odbc_driver.h")
#include "data/odbc/odbc_driver.h"
#define PCBENCH_HAVE_ODBC 1
#endif

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pcbench"));
    pcb::ui::installFontSubstitutes();

    pcb::AppState app;
    app.settings = pcb::StationSettings::load();
#ifdef PCBENCH_HAVE_ODBC
    pcb::OdbcDriver driver;
#else
    struct NoDriver : pcb::DbDriver {
        std::unique_ptr<pcb::DbConnection> open(const QString&, int, int,
                                                std::vector<pcb::DbDiag>* error) override {
            if (error)
                error->push_back(
                    {QStringLiteral("IM002"), 0, QStringLiteral("no ODBC driver built in")});
            return nullptr;
        }
    } driver;
#endif
    pcb::StationApp station(app, driver);
    station.start();
    return QApplication::exec();
}
