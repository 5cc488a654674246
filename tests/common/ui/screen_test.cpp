// The offscreen platform that every window test runs on: one 1920x1080 screen at 96 DPI and
// device pixel ratio 1, so that 15 twips make one pixel (tests/offscreen.json, handed to the
// platform as QT_QPA_PLATFORM=offscreen:configfile=... by tests/CMakeLists.txt).
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>

#include "common/twips.h"
#include "support/application.h"

namespace {

TEST(OffscreenScreen, IsTheStationScreen) {
    testsupport::application();
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), 1);
    const QScreen* s = QGuiApplication::primaryScreen();
    EXPECT_EQ(s->geometry(), QRect(0, 0, 1920, 1080));
    EXPECT_DOUBLE_EQ(s->logicalDotsPerInchX(), 96.0);
    EXPECT_DOUBLE_EQ(s->logicalDotsPerInchY(), 96.0);
    EXPECT_DOUBLE_EQ(s->devicePixelRatio(), 1.0);
    // 1440 twips per inch at 96 pixels per inch.
    EXPECT_EQ(1440 / static_cast<int>(s->logicalDotsPerInchX()), pcb::kTwipsPerPixelX);
    EXPECT_EQ(1440 / static_cast<int>(s->logicalDotsPerInchY()), pcb::kTwipsPerPixelY);
}

}  // namespace
