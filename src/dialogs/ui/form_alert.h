// The message dialog: a framed picture with the message and one OK touch area. While it is
// open the station counts as busy ("IDLE"); closing it leaves "ACTIVE".
//
// Every message is shown whole: it is wrapped in the label (a word too long for a line, such as
// a path, is broken inside); a text that does not fit at the design's font is shown in a
// smaller one, down to a legible floor; a text that does not fit even then grows the label
// and the dialog (still centred on the screen). A text that fits keeps the design's size and
// font.
#pragma once

#include <QDialog>
#include <QRectF>
#include <array>
#include <functional>

#include "common/ui/controls.h"
#include "common/ui/twip_geometry.h"

namespace pcb {
class AppState;
}

namespace pcb::ui {

// The alert's message label: the text wrapped at word boundaries, or anywhere in a word longer
// than a line, each line centred; line breaks of the text kept.
class MessageLabel : public Label {
    Q_OBJECT
public:
    using Label::Label;
    // The rectangle the painted lines take, in the label's coordinates, and how many characters
    // of the text they hold.
    QRectF textRect() const;
    int laidOutLength() const;
    // The size the text takes in a font when its lines are at most width pixels wide.
    static QSizeF textSize(const QString& text, const QFont& font, int width);

protected:
    void paintEvent(QPaintEvent* e) override;
};

class Form_Alert : public QDialog {
    Q_OBJECT
public:
    explicit Form_Alert(AppState& app, QWidget* owner = nullptr);

    QString Message;  // in: the text to show (set before the show)

    void lbl_ok_Click();
    // A new text for the alert while it is open: laid out and fitted again, centred again.
    void setMessage(const QString& text);

    Picture* img_Frame = nullptr;
    MessageLabel* lbl_Message = nullptr;
    Label* lbl_ok = nullptr;

    // Where the OK touch area lies; the station's other touch dialogs size their main buttons
    // after it.
    static constexpr Twips kOkTwips{2850, 1950, 2295, 975};

    static constexpr int kDesignPoints = 14;
    static constexpr int kFloorPoints = 11;  // the smallest font a message is shown in

    void done(int result) override;  // the unload step runs once

protected:
    void showEvent(QShowEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void Form_Load();
    void Form_Unload();
    void Fit_Message();
    void atDesignSize();  // the frame, the message and the OK area at the design's size
    void growBy(int dw, int dh);
    AppState& app_;
    bool loaded_ = false;
    bool unloaded_ = false;
};

// Opens the alert with the text, modally, without an owner (the common alert routine's window).
void showAlertDialog(AppState& app, const QString& text);

// Centres a dialog on its screen.
void centreOnScreen(QWidget* w);

// How a message is fitted into its dialog: the font's point size, and how many pixels the
// message's room and the dialog grow by.
struct MessageFit {
    int points;
    int dw, dh;
};
// A text that fits its room in the font keeps it; one that does not is shown in a smaller font,
// down to floorPoints; one that does not fit even then grows the room (and the dialog), a
// fifth of the room at a time, as far as the screen allows.
MessageFit fitMessage(const std::function<bool(const QFont&, const QSize&)>& fits, QFont font,
                      QSize room, QSize dialog, int floorPoints);

// A dialog's frame picture (an SVG of the design size) grown by dw, dh pixels: of its five
// columns (xs) the second and the fourth share the growth in width, of its three rows (ys)
// the second takes the growth in height; the others keep their look.
QPixmap grownFrame(const QString& path, QSize design, const std::array<int, 6>& xs,
                   const std::array<int, 4>& ys, int dw, int dh);

}  // namespace pcb::ui
