// The keyboard, the alert and the yes/no question in the pseudo language (every text of ours
// 40 % longer, in [ ]): nothing is cut or runs out of its control.
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include "common/language.h"
#include "common/settings.h"
#include "data/gateway.h"
#include "dialogs/keymap.h"
#include "dialogs/ui/form_alertyesno.h"
#include "station/ui/form_login.h"
#include "support/fit_check.h"
#include "support/station_fixture.h"

using namespace pcb;
using namespace pcb::ui;
using testsupport::ModalScript;
using testsupport::fit::fits;

namespace {

// The language switches to the pseudo language for each test and back to English in the
// destructor, so later tests in the same process read English again.
struct PseudoFit : ::testing::Test, station_test::WithApplication {
    PseudoFit() { i18n::useLanguage(i18n::kPseudo); }
    ~PseudoFit() override { i18n::useLanguage(i18n::kEnglish); }
};

// Translating under the Form_Login context gives the same pseudo text the login form would show
// for that source.
QString loginText(const char* source) {
    return QCoreApplication::translate("pcb::ui::Form_Login", source);
}

TEST_F(PseudoFit, KeyboardWithThePromptAndBothCapsStates) {
    Form_KeyInput kb;
    kb.lbl_Desc->setText(loginText("Enter Password"));
    ModalScript script;
    script.expect(QStringLiteral("Form_KeyInput"), [&](QDialog&) {
        EXPECT_TRUE(kb.lbl_CAPS->text().startsWith(QLatin1Char('[')));  // really translated
        EXPECT_TRUE(fits(kb));
        // The keyboard is checked before and after a click on the CMD_CAPS key, so both caps
        // captions must fit.
        for (const keys::Key& k : keys::keyMap())
            if (keys::keyTag(k) == QLatin1String("CMD_CAPS"))
                QTest::mouseClick(kb.lbl_Key[static_cast<std::size_t>(k.index)], Qt::LeftButton);
        EXPECT_TRUE(fits(kb));
        kb.reject();
    });
    showModal(kb);
    // failures().front() is only streamed when the assertion fails, that is, when the list is not
    // empty.
    EXPECT_TRUE(script.failures().empty()) << script.failures().front();
}

// Every alert built here, as the technician reads it in the station's language.
TEST_F(PseudoFit, TheStationsAlerts) {
    const QString cs = QStringLiteral("DSN=LIMSLINK_ODBC;UID=labclient;PWD=x");
    const std::vector<DbDiag> why{
        {QStringLiteral("08001"), 0,
         QStringLiteral("[FreeTDS][SQL Server]Unable to connect: Adaptive Server is unavailable "
                        "or does not exist")}};
    // The temporary folder and its file are removed when the test ends.
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("pcbench.ini"));
    {
        // The inner braces destroy the QFile, which closes it, so its content is written before
        // StationSettings::load reads it.
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // This file holds a timeout that is not a number and a line with no '='; the startup alert
        // text is built from loading it.
        f.write("[database]\nconnect_timeout = soon\n[paths]\nimages = x\njunk\n");
    }
    const QString texts[] = {
        loginText(Form_Login::kInvalidLogin),
        loginText(Form_Login::kLoginUnchecked) + QStringLiteral("\r\n\r\n") +
            Gateway::unreachableText(cs, why, true),
        Gateway::messagesText({{QStringLiteral("01000"), 50001,
                                QStringLiteral("Rack R03 is held by Lee Chan at PARTICLE COUNT "
                                               "BATCH.")}},
                              nullptr, true),
        StationSettings::load(ini).startupAlertText(true),
    };
    // Each text must carry the pseudo brackets and also fit an alert.
    for (const QString& text : texts) {
        SCOPED_TRACE(text.left(60).toStdString());
        EXPECT_TRUE(text.contains(QLatin1Char('['))) << "not translated";
        EXPECT_TRUE(testsupport::fit::alertFits(text));
    }
}

// A question of the station in the longer language, short and long: the dialog's labels hold
// it whole (its own fitting: a smaller font, then a larger dialog).
TEST_F(PseudoFit, YesNoQuestion) {
    AppState app;
    Init_Palette(app);
    const QString question = QStringLiteral(
        "[Säämplëë 00123456 ööf rääck ÄM-02 ïïs äälrëëääd ööñ bäätch PC002_20261213_001 ät "
        "pööšïtïïöñ 17. Plääcëë ït ööñcëë möörëë ääs ää rëëpëëäät?]");
    // There are three lengths: the first 40 characters closed with ']', the whole question, and
    // the question twice.
    for (const QString& text :
         {question.left(40) + QLatin1Char(']'), question, question + QLatin1Char(' ') + question}) {
        SCOPED_TRACE(text.size());
        Form_AlertYesNo q(app);
        q.Message = text;
        // A new script for each length keeps each length's failures separate.
        ModalScript script;
        script.expect(QStringLiteral("Form_AlertYesNo"), [&](QDialog& d) {
            EXPECT_TRUE(fits(d));
            d.reject();
        });
        showModal(q);
        EXPECT_TRUE(script.failures().empty()) << script.failures().front();
    }
}

}  // namespace
