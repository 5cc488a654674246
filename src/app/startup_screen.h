// The first picture of the station: the black screen with the station's splash picture and a
// quiet "Connecting to the LIMS …" line, painted before the first statement of start-up, so
// the screen is never left empty while the windows load behind it (and while start-up waits
// for the LIMS). The login window, with the same picture in the same place, takes over.
//
// The picture is drawn at build time (app/startup_picture.h): this window only puts its
// pixels on the screen, so it appears about as fast as an empty window does.
#pragma once

#include <QImage>
#include <QWidget>

namespace pcb::ui {

class StartupScreen : public QWidget {
    Q_OBJECT
public:
    // The picture in the station's language, the English one when there is none in it.
    StartupScreen();
    // Covers the screen and paints at once: the window is mapped and painted before this
    // returns (at most a fifth of a second is spent on the window system's answer).
    void showNow();

    // Where the splash picture and the line under it stand on the screen.
    QRect pictureRect() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QImage picture_;
};

}  // namespace pcb::ui
