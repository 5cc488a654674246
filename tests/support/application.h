// The one application object of a window test program: made on first use, with the font
// substitutes the station installs at start, and kept for the whole run. Fixtures whose
// members are widgets make it first (WithApplication as their first base).
#pragma once

#include <QApplication>

#include "common/ui/fonts.h"

namespace testsupport {

inline QApplication& application() {
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return *app;
    static int argc = 1;
    static char name[] = "pcbench-tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);  // lives for the whole run
    pcb::ui::installFontSubstitutes();
    return *app;
}

struct WithApplication {
    WithApplication() { application(); }
};

}  // namespace testsupport
