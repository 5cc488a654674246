// The first picture of the station: the black screen with the station's splash picture and a
// quiet "Connecting to the LIMS …" line, painted before the first statement of start-up, so
// the screen is never left empty while the windows load behind it (and while start-up waits
// for the LIMS). The login window, with the same picture in the same place, takes over.
#pragma once

#include <QWidget>

#include "common/ui/controls.h"

namespace pcb::ui {

class StartupScreen : public QWidget {
    Q_OBJECT
public:
    StartupScreen();
    // Covers the screen and paints at once: the window is mapped and painted before this
    // returns (at most a fifth of a second is spent on the window system's answer).
    void showNow();

    Picture* img_Splash;
    Label* lbl_Connecting;
};

}  // namespace pcb::ui
