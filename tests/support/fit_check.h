// The fit check: does every text of a window, or of a touch alert, show whole? Made for the
// pseudo language (every text 40 % longer and in [ ], see scripts/lib/pseudo_translate.py),
// where a text that lost its closing ] was cut, but it checks any language.
//
// A window:
//     pcb::i18n::useLanguage(u"pseudo");          // before the window is made
//     Form_Rack rack(app);  ... rack.show();       // (cutTexts shows it when hidden)
//     EXPECT_TRUE(testsupport::fit::fits(rack)) ;  // the failures are its message
//     pcb::i18n::useLanguage(u"en");
// or, with the list: std::vector<std::string> cut = testsupport::fit::cutTexts(rack);
// A window of LIMS data leaves out the controls whose text has fitting rules of its own
// (elided or shrunk on purpose): fits(rack, {.ignore = {QStringLiteral("lbl_Description")}}).
//
// An alert, with any text (it opens the station's alert through the modal seam, checks it and
// closes it): EXPECT_TRUE(testsupport::fit::alertFits(tr-text)). alertFits uses a ModalScript
// of its own: call it while no other ModalScript lives. Inside a ModalScript step that meets a
// Form_Alert: alertCuts(static_cast<pcb::ui::Form_Alert&>(dialog)).
//
// What is checked, for every visible control of the window (children of children too):
//  - QLabel (and the station's Label): the text as the label lays it out (its alignment, word
//    wrap, margin; rich text through a text document) fits the contents rect; the alert's
//    MessageLabel: its painted lines lie in the label and hold the whole text;
//  - buttons: the text fits the style's contents rect (FlatButton: the button less its border);
//    check boxes and radio buttons: the part beside the box;
//  - QLineEdit: the placeholder text fits the editing area;
//  - item views (QTableWidget, QListWidget, any QTableView/QListView): header sections, and the
//    items in view, in their cell (less the style's text margins, icon and check box);
//  - painted labels of a PaintedLayer: every line of the text in the label's place;
//  - everywhere: the text's rect lies in the part of the control that is on the screen (not
//    cut by its parent or covered), and in the pseudo language no [ is left without its ].
// One line per text that does not fit:
//   "Form_Rack / QPushButton 'cmd_Save': '[Sävë tö Fïlë]' needs 212x30 in 180x30"
#pragma once

#include <gtest/gtest.h>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

class QWidget;

namespace pcb {
class AppState;
}
namespace pcb::ui {
class Form_Alert;
}

namespace testsupport::fit {

struct Options {
    // objectNames of controls left out: LIMS data with fitting rules of its own.
    QStringList ignore;
    // The items of item views (headers are always checked).
    bool items = true;
};

// Every text of the window that does not show whole, one readable line each; the window is
// shown first when it is hidden.
std::vector<std::string> cutTexts(QWidget& window, const Options& options = {});
// cutTexts as a gtest assertion whose message lists the failures.
::testing::AssertionResult fits(QWidget& window, const Options& options = {});

// What of an open alert is not shown whole: its lines outside the label or not all of the
// text, a font below the floor, the dialog outside the screen, the last line not drawn on the
// screen (its grabbed pixels).
std::vector<std::string> alertCuts(pcb::ui::Form_Alert& alert);
// Opens the station's alert with the text (no owner), checks it with alertCuts and closes it.
::testing::AssertionResult alertFits(const QString& text);

// The failures one per line, for a message of one's own.
std::string lines(const std::vector<std::string>& failures);

}  // namespace testsupport::fit
