// The first picture on the screen, as painted: the splash picture exactly where the login
// window then shows it, the quiet grey line under it, and black everywhere else; in another
// language with that language's words, as the login window shows them.
#include <QFile>
#include <QImage>

#include "app/startup_picture.h"
#include "app/startup_screen.h"
#include "common/language.h"
#include "station/ui/form_login.h"
#include "support/station_fixture.h"

using namespace pcb;
using namespace pcb::ui;
using namespace station_test;
using testsupport::ModalScript;

namespace {

struct StartupScreenTest : FakeStation {
    ModalScript script;
    // Starts the station and checks its first picture against the login window's; returns
    // the first picture.
    QImage showsTheSplashWhereTheLoginWindowTakesOverAndTheLineUnderIt();
    ~StartupScreenTest() override { i18n::useLanguage(i18n::kEnglish); }
};

// The largest difference of one colour channel between two pixels.
int channelDifference(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

QImage StartupScreenTest::showsTheSplashWhereTheLoginWindowTakesOverAndTheLineUnderIt() {
    makeStation();
    QImage first;
    QRect picture;
    station->onFirstPicture = [&](StartupScreen& s) {
        ASSERT_TRUE(s.isVisible());
        first = s.grab().toImage().convertToFormat(QImage::Format_RGB32);
        picture = s.pictureRect();
    };
    script.expect(QStringLiteral("Form_Search"), closeSearch());
    Form_Login& login = station->start();
    login.endProgram = [] {};
    EXPECT_FALSE(first.isNull());
    if (first.isNull()) return first;
    EXPECT_EQ(first.size(), login.size());

    // The splash picture stands where the login window's picture stands, pixel for pixel
    // (but for the login window's buttons over its upper band).
    const QRect splash = login.img_Login_->geometry();
    EXPECT_EQ(splash.topLeft(), picture.topLeft());
    const QImage shown = login.grab().toImage().convertToFormat(QImage::Format_RGB32);
    int worst = 0;
    for (int y = splash.top(); y <= splash.bottom(); ++y)
        for (int x = splash.left(); x <= splash.right(); ++x)
            if (!login.cmd_Login->geometry().contains(x, y) &&
                !login.cmd_Exit->geometry().contains(x, y))
                worst = std::max(worst, channelDifference(first.pixel(x, y), shown.pixel(x, y)));
    EXPECT_LE(worst, 8) << "the first picture's splash differs from the login window's";

    // The line: grey text, centred on the screen, inside its band under the picture; nothing
    // else on the screen but black.
    const int bandTop = picture.top() + startup::kSplashHeight + startup::kLineGap;
    QRect text;
    int brightest = 0, strayOutside = 0;
    for (int y = 0; y < first.height(); ++y) {
        for (int x = 0; x < first.width(); ++x) {
            const QRgb p = first.pixel(x, y);
            const bool lit = qRed(p) + qGreen(p) + qBlue(p) > 60;
            if (picture.contains(x, y) && y < picture.top() + startup::kSplashHeight) continue;
            if (!lit) continue;
            if (y < bandTop || y >= bandTop + startup::kLineHeight) {
                ++strayOutside;
                continue;
            }
            text |= QRect(x, y, 1, 1);
            brightest = std::max(brightest, qGreen(p));
            EXPECT_LE(channelDifference(p, qRgb(qRed(p), qRed(p), qRed(p))), 2) << "not grey";
        }
    }
    EXPECT_EQ(strayOutside, 0);
    EXPECT_FALSE(text.isEmpty()) << "no line under the splash picture";
    EXPECT_GE(text.width(), 150) << "the whole line, not a stray mark";
    EXPECT_NEAR(text.center().x(), first.width() / 2, 3);
    EXPECT_NEAR(brightest, startup::kLineGrey, 10);
    return first;
}

TEST_F(StartupScreenTest, ShowsTheSplashWhereTheLoginWindowTakesOverAndTheLineUnderIt) {
    showsTheSplashWhereTheLoginWindowTakesOverAndTheLineUnderIt();
}

// The English picture as built into the program.
QImage englishPicture() {
    QFile file(QString::fromLatin1(startup::kResource));
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray pixels = qUncompress(file.readAll());
    return QImage(reinterpret_cast<const uchar*>(pixels.constData()), startup::kPictureWidth,
                  startup::kPictureHeight, startup::kPictureWidth * 4, QImage::Format_RGB32)
        .copy();
}

TEST_F(StartupScreenTest, InAnotherLanguageShowsTheSplashWithThatLanguagesWords) {
    ASSERT_TRUE(i18n::useLanguage(i18n::kPseudo));
    const QImage first = showsTheSplashWhereTheLoginWindowTakesOverAndTheLineUnderIt();
    ASSERT_FALSE(first.isNull());
    // Not the English picture: its words (the splash's and the line's) are the language's.
    const QImage english = englishPicture();
    ASSERT_FALSE(english.isNull());
    const QRect where((first.width() - startup::kSplashWidth) / 2,
                      (first.height() - startup::kSplashHeight) / 2, startup::kPictureWidth,
                      startup::kPictureHeight);
    EXPECT_NE(first.copy(where), english);
    const QRect line(0, startup::kSplashHeight + startup::kLineGap, startup::kPictureWidth,
                     startup::kLineHeight);
    EXPECT_NE(first.copy(where).copy(line), english.copy(line)) << "the line is still English";
}

}  // namespace
