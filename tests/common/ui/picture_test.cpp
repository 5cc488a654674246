// Picture controls: whichever way the artwork reaches a control (loaded while it is shown,
// kept in a hidden control and taken from it, resized before it is seen), it shows the
// same pixels as the SVG drawn by itself at the control's size.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <QWidget>
#include <functional>

#include "common/ui/controls.h"
#include "support/application.h"

namespace {

using pcb::ui::Picture;

const QString kArt = QStringLiteral(":/art/save_on.svg");  // 96 x 64, with a text

// The SVG drawn on its own, as a control must show it.
QImage reference(const QString& path, const QSize& size) {
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QSvgRenderer r(path);
    QPainter p(&img);
    r.render(&p);
    return img;
}

// What the control puts on the screen, over white (it paints no background of its own).
QImage onScreen(QWidget& w) {
    QImage img(w.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    w.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    return img;
}

QImage overWhite(const QImage& picture) {
    QImage img(picture.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    p.drawImage(0, 0, picture);
    return img;
}

TEST(Picture, ShowsTheArtworkAtItsSizeHoweverItReachesTheControl) {
    testsupport::application();
    struct Case {
        const char* name;
        QSize finalSize;
        std::function<void(QWidget& host, Picture& p)> steps;
    };
    const Case cases[] = {
        {"loaded while shown",
         {96, 64},
         [](QWidget& host, Picture& p) {
             host.show();
             ASSERT_TRUE(p.loadPicture(kArt));
         }},
        {"loaded while hidden, then shown",
         {96, 64},
         [](QWidget& host, Picture& p) {
             p.hide();
             ASSERT_TRUE(p.loadPicture(kArt));
             host.show();
             p.show();
         }},
        {"taken while hidden, shown later",
         {96, 64},
         [](QWidget& host, Picture& p) {
             p.hide();
             ASSERT_TRUE(p.loadPicture(kArt));
             host.show();
             EXPECT_EQ(p.picture().toImage(), reference(kArt, {96, 64}));
             p.show();
         }},
        {"loaded while hidden, resized, then shown",
         {150, 40},
         [](QWidget& host, Picture& p) {
             p.hide();
             ASSERT_TRUE(p.loadPicture(kArt));
             host.show();
             p.resize(150, 40);
             p.show();
         }},
        {"resized while shown",
         {48, 32},
         [](QWidget& host, Picture& p) {
             ASSERT_TRUE(p.loadPicture(kArt));
             host.show();
             p.resize(48, 32);
         }},
        {"the same picture in a second control",
         {96, 64},
         [](QWidget& host, Picture& p) {
             Picture first(&host);
             first.resize(96, 64);
             ASSERT_TRUE(first.loadPicture(kArt));
             ASSERT_TRUE(p.loadPicture(kArt));
             host.show();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget host;
        host.resize(200, 100);
        auto* p = new Picture(&host);
        p->resize(96, 64);
        c.steps(host, *p);
        ASSERT_TRUE(p->isVisible());
        ASSERT_EQ(p->size(), c.finalSize);
        const QImage want = reference(kArt, c.finalSize);
        EXPECT_EQ(p->picture().toImage().convertToFormat(want.format()), want);
        EXPECT_EQ(onScreen(*p), overWhite(want));
    }
}

TEST(Picture, AnUnreadablePictureIsRefused) {
    testsupport::application();
    QWidget host;
    auto* p = new Picture(&host);
    p->resize(96, 64);
    ASSERT_TRUE(p->loadPicture(kArt));
    for (const QString& path :
         {QStringLiteral(":/art/no_such_picture.svg"), QStringLiteral("/nonexistent/picture.svg"),
          QStringLiteral("/nonexistent/picture.jpg")}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(p->loadPicture(path));
        p->hide();
        EXPECT_FALSE(p->loadPicture(path));
        p->show();
    }
}

}  // namespace
