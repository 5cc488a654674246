// Walks the station through a working session against the LIMS named by the private ODBC set-up
// (scripts/screenshots starts a demo LIMS) and saves a picture of the screen at every window:
// login, keyboard, alert, rack window with header and test panel, search, batch window in both
// modes, pre-dilution dialog, yes/no question, checking the tray by scanning, and the way back:
// the batch saved to file, the training LIMS's counter answering, the results window and a
// vial's detail with its trend.
// Usage: pcbench-shots OUTPUT_FOLDER
#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QScreen>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <functional>
#include <map>

#include "app/station_app.h"
#include "batches/ui/form_batch_pc.h"
#include "batches/ui/form_dil_details.h"
#include "common/language.h"
#include "common/settings.h"
#include "common/ui/fonts.h"
#include "common/ui/modal.h"
#include "data/odbc/odbc_driver.h"
#include "dialogs/ui/form_alertyesno.h"
#include "dialogs/ui/form_keyinput.h"
#include "racks/rack.h"
#include "racks/ui/form_rack.h"
#include "racks/ui/form_search.h"
#include "results/ui/form_result_files.h"
#include "results/ui/form_results.h"
#include "results/ui/results_table.h"
#include "station/ui/form_login.h"
#include "station/ui/form_test_panel.h"

namespace {

QString g_folder;
int g_failures = 0;

void settle(int ms = 400) {
    QTest::qWait(ms);
}

void shot(const QString& name) {
    settle();
    const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
    const QString path = g_folder + QLatin1Char('/') + name + QStringLiteral(".png");
    if (!screen.save(path)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
        ++g_failures;
        return;
    }
    std::printf("%s\n", qPrintable(path));
}

void click(QWidget* w) {
    if (!w) {
        ++g_failures;
        return;
    }
    QTest::mouseClick(w, Qt::LeftButton);
}

// Actions for the modal dialogs, by objectName, taken in order as the dialogs open.
std::multimap<QString, std::function<void(QDialog&)>> g_actions;

void onModal(QDialog& d) {
    auto it = g_actions.find(d.objectName());
    if (it == g_actions.end()) return;  // left to run as it would (the search's own timer)
    auto action = it->second;
    g_actions.erase(it);
    action(d);
}

void when(const QString& name, std::function<void(QDialog&)> action) {
    g_actions.emplace(name, std::move(action));
}

void type(pcb::ui::Form_KeyInput& kb, const QString& text) {
    QTest::keyClicks(kb.txt_Input, text);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: pcbench-shots OUTPUT_FOLDER PASSWORD\n");
        return 2;
    }
    g_folder = QString::fromLocal8Bit(argv[1]);
    const QString password = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(g_folder);
    pcb::ui::installFontSubstitutes();

    pcb::AppState app;
    app.settings = pcb::StationSettings::load();
    // The settings file's language, as the program speaks it (German screenshots: de).
    pcb::i18n::use(pcb::i18n::choose(app.settings.language));
    pcb::odbc::OdbcDriver driver;
    pcb::StationApp station(app, driver);
    pcb::ui::setModalObserver(onModal);

    QTimer::singleShot(0, &qapp, [&]() {
        pcb::ui::Form_Login& login = station.start();
        settle(1500);
        shot(QStringLiteral("01-login"));

        // A wrong password first (the alert), then the right one.
        when(QStringLiteral("Form_KeyInput"), [](QDialog& d) {
            auto& kb = static_cast<pcb::ui::Form_KeyInput&>(d);
            type(kb, QStringLiteral("wrong"));
            QTimer::singleShot(0, &kb, [&kb]() {
                shot(QStringLiteral("02-keyboard"));
                QTest::keyClick(kb.txt_Input, Qt::Key_Return);
            });
        });
        when(QStringLiteral("Form_Alert"), [](QDialog& d) {
            QTimer::singleShot(0, &d, [&d]() {
                shot(QStringLiteral("03-alert"));
                d.accept();
            });
        });
        when(QStringLiteral("Form_KeyInput"), [password](QDialog& d) {
            auto& kb = static_cast<pcb::ui::Form_KeyInput&>(d);
            type(kb, password);
            QTest::keyClick(kb.txt_Input, Qt::Key_Return);
        });
        click(login.cmd_Login);
        settle(800);
        shot(QStringLiteral("04-rack-window"));

        auto& rack = station.windows().get<pcb::ui::Form_Rack>();
        auto& test = station.windows().get<pcb::ui::Form_Test>();

        when(QStringLiteral("Form_Search"), [](QDialog& d) {
            QTimer::singleShot(0, &d, [&d]() {
                shot(QStringLiteral("05-search"));
                click(static_cast<pcb::ui::Form_Search&>(d).lbl_Exit);
            });
        });
        click(rack.bttn_Nav[2]);
        settle();

        int ready = -1;
        const auto& pos = app.currentRack().Pos;
        for (int k = 1; k <= pos.count() && ready < 0; ++k)
            if (pos(k).Status == QLatin1String("READY")) ready = k - 1;
        if (ready >= 0) {
            when(QStringLiteral("Form_Batch_PC"), [](QDialog& d) {
                QTimer::singleShot(0, &d, [&d]() {
                    shot(QStringLiteral("06-batch-placing"));
                    click(static_cast<pcb::ui::Form_Batch_PC&>(d).cmd_Append);
                });
            });
            when(QStringLiteral("Form_Dil_Details"), [](QDialog& d) {
                auto& dil = static_cast<pcb::ui::Form_Dil_Details&>(d);
                QTimer::singleShot(0, &d, [&dil]() {
                    click(dil.cmdDilution[1]);  // non-standard: the volumes show
                    click(dil.cmdVolume[2]);
                    shot(QStringLiteral("07-pre-dilution"));
                    click(dil.cmdAction[0]);  // OK
                });
            });
            click(rack.lbl_sample[static_cast<std::size_t>(ready)]);
            settle();
        } else {
            std::fprintf(stderr, "no READY position on the first rack\n");
            ++g_failures;
        }

        when(QStringLiteral("Form_Batch_PC"), [](QDialog& d) {
            QTimer::singleShot(0, &d, [&d]() {
                auto& w = static_cast<pcb::ui::Form_Batch_PC&>(d);
                shot(QStringLiteral("08-batch-editing"));
                // Checking the tray: every filled place but the last scanned in place order,
                // as a scanner types them (the label's characters and Enter).
                click(w.cmd_CheckTray);
                QStringList vials;
                for (int i = 2; i < pcb::ui::Form_Batch_PC::kPlaces; ++i)
                    if (const QString id = w.caption(i).trimmed(); !id.isEmpty()) vials << id;
                for (qsizetype k = 0; k + 1 < vials.size(); ++k) {
                    for (const QChar c : vials[k]) QTest::keyClick(w.windowHandle(), c.toLatin1());
                    QTest::keyClick(w.windowHandle(), Qt::Key_Return);
                }
                shot(QStringLiteral("10-tray-check"));
                click(w.cmd_Exit);
            });
        });
        click(test.img_Batch);
        settle();

        when(QStringLiteral("Form_AlertYesNo"), [](QDialog& d) {
            QTimer::singleShot(0, &d, [&d]() {
                shot(QStringLiteral("09-yes-no"));
                d.reject();
            });
        });
        if (rack.askYesNo)
            rack.askYesNo(QStringLiteral(
                "One or more records have been modified.  Do you want to save the changes?"));
        settle();

        // The way back: the batch saved to file, the counter's result file, the results.
        when(QStringLiteral("Form_Batch_PC"), [](QDialog& d) {
            QTimer::singleShot(
                0, &d, [&d]() { click(static_cast<pcb::ui::Form_Batch_PC&>(d).cmd_saveNow); });
        });
        when(QStringLiteral("Form_AlertYesNo"), [](QDialog& d) {
            QTimer::singleShot(0, &d, [&d]() {
                static_cast<pcb::ui::Form_AlertYesNo&>(d).lbl_Yes_Click();  // save unconfirmed
            });
        });
        click(test.img_Batch);
        settle();
        const QDir results(app.settings.results.folder);
        for (int waited = 0;
             waited < 20000 && results.entryList({QStringLiteral("*.csv")}).isEmpty();
             waited += 200)
            settle(200);
        when(QStringLiteral("Form_ResultFiles"), [](QDialog& d) {
            QTimer::singleShot(0, &d, [&d]() {
                auto& list = static_cast<pcb::ui::Form_ResultFiles&>(d);
                if (list.cmd_File.empty()) {
                    std::fprintf(stderr, "no result file listed\n");
                    ++g_failures;
                    d.reject();
                    return;
                }
                shot(QStringLiteral("12-result-files"));
                click(list.cmd_File[0]);
            });
        });
        when(QStringLiteral("Form_Results"), [](QDialog& d) {
            QTimer::singleShot(0, &d, [&d]() {
                auto& w = static_cast<pcb::ui::Form_Results&>(d);
                w.loadHistory();
                shot(QStringLiteral("13-results"));
                // The detail of the last vial with a history.
                when(QStringLiteral("Form_VialDetail"), [](QDialog& v) {
                    QTimer::singleShot(0, &v, [&v]() {
                        shot(QStringLiteral("14-vial-detail"));
                        v.accept();
                    });
                });
                w.openDetail(std::max(1, w.detailRowWithHistory()));
                w.accept();
            });
        });
        click(test.img_Results);
        settle();

        click(rack.lbl_Exit);
        QTimer::singleShot(3000, &qapp, []() { QCoreApplication::exit(g_failures ? 1 : 0); });
    });
    const int rc = QApplication::exec();
    return rc != 0 ? rc : (g_failures ? 1 : 0);
}
