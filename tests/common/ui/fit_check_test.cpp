// The fit check of the tests (support/fit_check.h) finds a cut text in every kind of control it
// walks and passes the same control when it gives the text room; the alert's check finds a
// message that runs out of its label.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <functional>

#include "common/app_state.h"
#include "common/language.h"
#include "common/ui/controls.h"
#include "common/ui/painted_controls.h"
#include "dialogs/ui/form_alert.h"
#include "support/application.h"
#include "support/fit_check.h"
#include "support/ui_driver.h"

namespace {

using testsupport::fit::cutTexts;

// Bracketed like the pseudo language's texts, so a cut end shows up as a missing "]".
const QString kText = QStringLiteral("[Spëïchërn ïn dïë Dätëï]");

// Every test runs in the pseudo language, and the destructor switches back to English.
struct FitCheck : testsupport::WithApplication, ::testing::Test {
    FitCheck() { pcb::i18n::useLanguage(pcb::i18n::kPseudo); }
    ~FitCheck() override { pcb::i18n::useLanguage(pcb::i18n::kEnglish); }
};

// One control of each kind, `width` pixels wide, showing kText, in a window of 500 x 200.
struct Kind {
    const char* name;
    std::function<void(QWidget& window, int width)> make;
};

// Each maker builds one control showing kText inside the window. The tables stay 480 wide and only
// their column follows width, so any cut is in the header or cell. The last kind's label is 400
// wide but sits in a frame width wide, so at 60 only its parent's bounds cut it.
const Kind kKinds[] = {
    {"label",
     [](QWidget& w, int width) {
         auto* l = new QLabel(kText, &w);
         l->setObjectName(QStringLiteral("lbl_Text"));
         l->setGeometry(10, 10, width, 30);
     }},
    {"word-wrapped station label, too low for its lines",
     [](QWidget& w, int width) {
         auto* l = new pcb::ui::Label(&w, QStringLiteral("lbl_Wrapped"));
         l->setWordWrap(true);
         // The text is doubled so it needs two wrapped lines, which a 20-pixel height cannot show.
         l->setText(kText + QLatin1Char(' ') + kText);
         l->setGeometry(10, 10, width, 20);
     }},
    {"push button",
     [](QWidget& w, int width) {
         auto* b = new QPushButton(kText, &w);
         b->setObjectName(QStringLiteral("cmd_Save"));
         b->setGeometry(10, 10, width, 40);
     }},
    {"flat button",
     [](QWidget& w, int width) {
         auto* b = new pcb::ui::FlatButton(&w, QStringLiteral("cmd_Flat"));
         b->setText(kText);
         b->setGeometry(10, 10, width, 40);
     }},
    {"check box",
     [](QWidget& w, int width) {
         auto* c = new QCheckBox(kText, &w);
         c->setObjectName(QStringLiteral("chk_Debug"));
         c->setGeometry(10, 10, width, 30);
     }},
    {"placeholder",
     [](QWidget& w, int width) {
         auto* e = new QLineEdit(&w);
         e->setObjectName(QStringLiteral("txt_Search"));
         e->setPlaceholderText(kText);
         e->setGeometry(10, 10, width, 30);
     }},
    {"table header",
     [](QWidget& w, int width) {
         auto* t = new QTableWidget(1, 1, &w);
         t->setObjectName(QStringLiteral("grd_Header"));
         t->setHorizontalHeaderItem(0, new QTableWidgetItem(kText));
         t->setItem(0, 0, new QTableWidgetItem(QStringLiteral("17")));
         t->verticalHeader()->hide();
         t->setGeometry(10, 10, 480, 150);
         t->setColumnWidth(0, width);
     }},
    {"table item",
     [](QWidget& w, int width) {
         auto* t = new QTableWidget(1, 1, &w);
         t->setObjectName(QStringLiteral("grd_Item"));
         t->setHorizontalHeaderItem(0, new QTableWidgetItem(QStringLiteral("[Ä]")));
         t->setItem(0, 0, new QTableWidgetItem(kText));
         t->verticalHeader()->hide();
         t->setGeometry(10, 10, 480, 150);
         t->setColumnWidth(0, width);
     }},
    {"list item",
     [](QWidget& w, int width) {
         auto* l = new QListWidget(&w);
         l->setObjectName(QStringLiteral("lst_Files"));
         l->addItem(kText);
         l->setGeometry(10, 10, width, 100);
     }},
    {"painted label",
     [](QWidget& w, int width) {
         auto* layer = new pcb::ui::PaintedLayer(&w, QStringLiteral("layer"));
         layer->setGeometry(0, 0, 500, 200);
         auto* l = layer->make<pcb::ui::PaintedLabel>(QStringLiteral("lbl_Painted"));
         l->setFont(pcb::ui::designFont(QStringLiteral("Arial"), 12, true));
         l->setText(kText);
         // These are the pixel geometry times 15: 10,10 and width by 40, like the other kinds.
         pcb::ui::setTwips(l, {150, 150, width * 15, 40 * 15});
     }},
    {"label out of its parent's bounds",
     [](QWidget& w, int width) {
         auto* frame = new QWidget(&w);
         frame->setObjectName(QStringLiteral("fra_Narrow"));
         frame->setGeometry(10, 10, width, 40);
         auto* l = new QLabel(kText, frame);
         l->setObjectName(QStringLiteral("lbl_InFrame"));
         l->setGeometry(0, 0, 400, 30);
     }},
};

TEST_F(FitCheck, FindsTheCutTextOfEveryKindOfControlAndPassesItWithRoom) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        // At 60 pixels every kind cuts kText; at 400 none does.
        for (const int width : {60, 400}) {
            QWidget window;
            window.setObjectName(QStringLiteral("Form_Fixture"));
            window.resize(500, 200);
            kind.make(window, width);
            const std::vector<std::string> cut = cutTexts(window);
            if (width == 400) {
                EXPECT_TRUE(cut.empty()) << testsupport::fit::lines(cut);
                continue;
            }
            // Exactly one report, starting with the window's name and quoting the text's
            // beginning.
            ASSERT_EQ(cut.size(), 1u) << testsupport::fit::lines(cut);
            // rfind with position 0 is a starts-with test.
            EXPECT_EQ(cut[0].rfind("Form_Fixture / ", 0), 0u) << cut[0];
            EXPECT_NE(cut[0].find("[Sp"), std::string::npos) << cut[0];
        }
    }
}

TEST_F(FitCheck, ReportsSizesAndATextThatLostItsClosingMarker) {
    QWidget window;
    window.setObjectName(QStringLiteral("Form_Fixture"));
    window.resize(500, 200);
    auto* button = new QPushButton(kText, &window);
    button->setObjectName(QStringLiteral("cmd_Save"));
    button->setGeometry(10, 10, 100, 30);
    // Elided by the window's own code: it fits, but the text is not whole.
    auto* elided = new QLabel(QStringLiteral("[Spëïchërn ïn d…"), &window);
    elided->setObjectName(QStringLiteral("lbl_Elided"));
    elided->setGeometry(10, 50, 400, 30);
    // Left out on purpose (LIMS data with its own fitting).
    auto* ignored = new QLabel(kText, &window);
    ignored->setObjectName(QStringLiteral("lbl_Lims"));
    // At 20 pixels this label would be cut; the ignore list, matched by object name, leaves it
    // out, which is why exactly two reports are expected.
    ignored->setGeometry(10, 90, 20, 30);

    const std::vector<std::string> cut = cutTexts(window, {.ignore = {QStringLiteral("lbl_Lims")}});
    ASSERT_EQ(cut.size(), 2u) << testsupport::fit::lines(cut);
    // The report quotes the text and the size it needs, followed by " in " and the room it had.
    EXPECT_NE(
        cut[0].find("Form_Fixture / QPushButton 'cmd_Save': '" + kText.toStdString() + "' needs "),
        std::string::npos)
        << cut[0];
    EXPECT_NE(cut[0].find(" in "), std::string::npos) << cut[0];
    EXPECT_NE(cut[1].find("'lbl_Elided'"), std::string::npos) << cut[1];
    EXPECT_NE(cut[1].find("its ] is gone"), std::string::npos) << cut[1];

    // In English a [ without its ] is nobody's business.
    pcb::i18n::useLanguage(pcb::i18n::kEnglish);
    // The button is widened to 400 and the English language makes the elided label's missing "]"
    // no longer count, so the window passes.
    button->setGeometry(10, 10, 400, 30);
    EXPECT_TRUE(testsupport::fit::fits(window, {.ignore = {QStringLiteral("lbl_Lims")}}));
}

TEST_F(FitCheck, AlertCheckPassesAWholeMessageAndFindsOneThatRunsOut) {
    // A message of 12 copies still fits the alert.
    EXPECT_TRUE(testsupport::fit::alertFits(kText.repeated(12)));

    // The palette is initialised before the alert is shown.
    pcb::AppState app;
    pcb::Init_Palette(app);
    testsupport::ModalScript script;
    std::vector<std::string> cut;
    // Runs when Form_Alert opens modally. It shrinks the message label to 12 pixels high, collects
    // the cuts, then accepts so showAlertDialog returns.
    script.expect(QStringLiteral("Form_Alert"), [&](QDialog& d) {
        auto& alert = static_cast<pcb::ui::Form_Alert&>(d);
        alert.lbl_Message->resize(alert.lbl_Message->width(), 12);  // a label cut short
        cut = testsupport::fit::alertCuts(alert);
        d.accept();
    });
    pcb::ui::showAlertDialog(app, kText.repeated(6));
    ASSERT_FALSE(cut.empty());
    // The report names the message label by class and object name.
    EXPECT_NE(cut[0].find("MessageLabel 'lbl_Message'"), std::string::npos) << cut[0];
}

}  // namespace
