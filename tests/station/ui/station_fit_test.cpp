// The login window, the header (with a long name), the test panel and the waiting picture in
// the pseudo language (every text of ours 40 % longer, in [ ]): nothing is cut or runs out of
// its control.
#include "common/language.h"
#include "data/ui/waiting_picture.h"
#include "station/employee.h"
#include "station/ui/form_header.h"
#include "station/ui/form_login.h"
#include "station/ui/form_test_panel.h"
#include "support/fit_check.h"
#include "support/station_fixture.h"

using namespace pcb;
using namespace pcb::ui;
using namespace station_test;
using testsupport::ModalScript;
using testsupport::fit::fits;

namespace {

struct PseudoStation : FakeStation {
    PseudoStation() { i18n::useLanguage(i18n::kPseudo); }
    ~PseudoStation() override {
        station.reset();
        i18n::useLanguage(i18n::kEnglish);
    }
};

TEST_F(PseudoStation, LoginHeaderAndTestPanel) {
    acceptPassword(QStringLiteral("pw"), 417, "Maximiliane Josefine",
                   "Leutheusser-Schnarrenberger-Wohlgemuth");
    ModalScript script;
    script.expect(QStringLiteral("Form_Search"), closeSearch());
    makeStation();
    Form_Login& login = station->start();
    login.endProgram = []() {};
    EXPECT_TRUE(login.cmd_Login->text().startsWith(QLatin1Char('[')));  // really translated
    EXPECT_TRUE(fits(login));

    script.expect(QStringLiteral("Form_KeyInput"), typeAndEnter(QStringLiteral("pw")));
    QTest::mouseClick(login.cmd_Login, Qt::LeftButton);
    Form_Header& header = windows().get<Form_Header>();
    ASSERT_TRUE(header.isVisible());
    EXPECT_TRUE(header.lbl_Station->text().startsWith(QLatin1Char('[')));
    EXPECT_TRUE(fits(header));
    EXPECT_TRUE(fits(windows().get<Form_Test>()));
    EXPECT_TRUE(script.failures().empty()) << script.failures().front();
}

TEST_F(PseudoStation, WaitingPictureWithItsStopButton) {
    WaitingPicture picture(nullptr);
    picture.setDataSource(QStringLiteral("LIMSLINK_ODBC_TRAINING"));
    picture.setSeconds(1234);
    picture.offerStop();
    picture.show();
    EXPECT_TRUE(picture.lbl_Title->text().startsWith(QLatin1Char('[')));
    EXPECT_TRUE(fits(picture));
}

}  // namespace
