// The one application object of a window test program: made on first use, with the font
// substitutes the station installs at start, and kept for the whole run. Fixtures whose
// members are widgets make it first (WithApplication as their first base).
//
// Every message of the station is its own touch alert: a desktop message box or file dialog
// that opens in any window test fails that test (and is closed, so that nothing waits on it).
#pragma once

#include <gtest/gtest.h>
#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <string>

#include "common/ui/fonts.h"

namespace testsupport {

class DesktopDialogGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show) return false;
        auto* box = qobject_cast<QMessageBox*>(watched);
        auto* files = qobject_cast<QFileDialog*>(watched);
        if (!box && !files) return false;
        ADD_FAILURE() << "the station opened a desktop "
                      << (box ? "message box: " + box->text().toStdString()
                              : std::string("file dialog"));
        QPointer<QDialog> dialog = box ? static_cast<QDialog*>(box) : files;
        QTimer::singleShot(0, dialog, [dialog]() {
            if (dialog) dialog->reject();
        });
        return false;
    }
};

inline QApplication& application() {
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return *app;
    static int argc = 1;
    static char name[] = "pcbench-tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);  // lives for the whole run
    pcb::ui::installFontSubstitutes();
    app->installEventFilter(new DesktopDialogGuard(app));
    return *app;
}

struct WithApplication {
    WithApplication() { application(); }
};

}  // namespace testsupport
