// The rack window, the search window and the racks' alerts in the pseudo language (every text
// 40 % longer, in [ ]): every text of ours shows whole.
#include <QCoreApplication>
#include <QFontMetrics>

#include "common/language.h"
#include "common/twips.h"
#include "common/ui/modal.h"
#include "rack_ui_support.h"
#include "racks/ui/form_rack.h"
#include "racks/ui/form_search.h"
#include "support/fit_check.h"

using namespace racktest;
using pcb::ui::Form_Rack;
using pcb::ui::Form_Search;

namespace {

struct RackFit : Station {
    void SetUp() override {
        Station::SetUp();
        pcb::i18n::useLanguage(pcb::i18n::kPseudo);
    }
    void TearDown() override {
        pcb::i18n::useLanguage(pcb::i18n::kEnglish);
        Station::TearDown();
    }
};

}  // namespace

TEST_F(RackFit, WindowsAndAlertsShowEveryTextWhole) {
    stock(3);
    Form_Rack& w = start();
    // The longest description the window shows: 15 wide letters and "...".
    rack().Rack_Desc = QStringLiteral("WWWWWWWWWWWWWWWWWWWW");
    w.Show_Rack();
    // The rack status is the LIMS's own message.
    EXPECT_TRUE(testsupport::fit::fits(w, {.ignore = {QStringLiteral("lbl_RackStatus")}}));

    // The search list with long descriptions, and its panel's keys and heading.
    lims.driver.script(testsupport::FakeAnswer::rows(
        {"RACK_DESC", "RACK_ID"}, {{Value(QStringLiteral("R1")), Value(101)},
                                   {Value(QStringLiteral("AM-02-LONG-RACKW")), Value(102)}}));
    Form_Search s(lims.app, &w);
    s.strAction = QStringLiteral("FIND");
    s.Form_Load();
    modals.expect(QStringLiteral("Form_Search"), [](QDialog& d) {
        EXPECT_TRUE(testsupport::fit::fits(d));
        d.reject();
    });
    pcb::ui::showModal(s);
    s.Form_Unload();
    auto px = [](int twips) { return double(twips) / pcb::kTwipsPerPixelX; };
    const QRectF heading(px(360), px(240), px(4080), px(330));
    std::vector<std::pair<QString, QRectF>> captions = {
        {Form_Search::tr("OUTSTANDING RACKS"), heading}};
    for (const Form_Search::TouchArea& a : Form_Search::touchAreas())
        if (a.index < 0)
            captions.push_back(
                {Form_Search::tr(a.caption),
                 QRectF(px(a.left) + 2, px(a.top) + 2, px(a.width) - 4, px(a.height) - 4)});
    for (const auto& [text, face] : captions) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_TRUE(text.startsWith(QLatin1Char('[')));  // translated
        const Form_Search::KeyCaption fit = Form_Search::keyCaption(text, face, 11);
        const QRect need =
            QFontMetrics(fit.font).boundingRect(face.toRect(), Qt::AlignCenter | fit.flags, text);
        EXPECT_TRUE(face.toRect().adjusted(-1, -1, 1, 1).contains(need))
            << need.width() << "x" << need.height() << " in " << face.width() << "x"
            << face.height();
    }

    // The alerts of the racks, with long names where the LIMS gives them.
    const QString desc = QStringLiteral("AM-02-LONG-RACK-DESCRIPTION-OF-THE-NIGHT-SHIFT");
    const QStringList alerts = {
        Form_Rack::tr("No records found!"),
        Form_Rack::tr("The status picture %1 cannot be read.")
            .arg(QStringLiteral("/var/lib/pcbench/images/screening/cs_p_ready.jpg")),
        Form_Rack::tr("One or more records have been modified.  Do you want to save the results?"),
        QCoreApplication::translate("Rack",
                                    "Rack %1 could not be loaded: the LIMS answered a row that "
                                    "cannot be read (%2).")
            .arg(desc, QCoreApplication::translate("Rack", "%1 is not a number")
                           .arg(QStringLiteral("POSITION"))),
    };
    for (const QString& text : alerts) EXPECT_TRUE(testsupport::fit::alertFits(text));
}
