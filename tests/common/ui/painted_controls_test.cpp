// Windowless controls: what a technician sees (the colours and texts painted in the right
// places) and where a touch goes (the topmost visible clickable label under the finger).
#include <gtest/gtest.h>

#include <QAccessible>
#include <QImage>
#include <QPainter>
#include <QTest>

#include "common/ui/painted_controls.h"
#include "support/batch_station.h"

namespace {

using batchtest::S;
using pcb::ui::PaintedLabel;
using pcb::ui::PaintedLayer;
using pcb::ui::PaintedShape;
using testsupport::application;

QImage rendered(QWidget& w) {
    QImage img(w.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    w.render(&img);
    return img;
}

bool hasColour(const QImage& img, const QRect& r, QRgb colour) {
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (img.pixel(x, y) == colour) return true;
    return false;
}

// A 300 x 100 window covered by one painted layer.
struct Layered {
    Layered() {
        host.resize(300, 100);
        layer = new PaintedLayer(&host);
        layer->setGeometry(0, 0, 300, 100);
    }
    bool started = (application(), true);  // the application before any widget
    QWidget host;
    PaintedLayer* layer = nullptr;
};

TEST(PaintedControls, PaintShapesAndTextsInOrderAndHideWhatIsHidden) {
    Layered w;
    QWidget& host = w.host;
    PaintedLayer* layer = w.layer;
    auto* shape = layer->make<PaintedShape>(S("shape"));
    shape->setFilled(true);
    shape->setFillColour(QColor(255, 128, 0));
    shape->setBorderColour(Qt::black);
    pcb::ui::setTwips(shape, {150, 150, 1500, 900});  // 10,10 100x60 pixels
    auto* label = layer->make<PaintedLabel>(S("label"));
    label->setFont(pcb::ui::designFont(S("Arial"), 12, true));
    label->setForeColour(Qt::blue);
    label->setAlignment(Qt::AlignCenter);
    label->setText(S("\n12345"));  // a blank first line, as the tray places have
    pcb::ui::setTwips(label, pcb::ui::twips(shape));
    auto* hidden = layer->make<PaintedShape>(S("hidden"));
    hidden->setFilled(true);
    hidden->setFillColour(Qt::green);
    pcb::ui::setTwips(hidden, {2400, 150, 900, 900});
    hidden->hide();

    // No painter is begun on an image without pixels (the empty first line measured once).
    static QStringList painterWarnings;
    painterWarnings.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
            if (m.startsWith(QLatin1String("QPainter"))) painterWarnings.append(m);
        });
    QImage img = rendered(host);
    qInstallMessageHandler(previous);
    EXPECT_TRUE(painterWarnings.isEmpty()) << painterWarnings.join(S(" | ")).toStdString();
    EXPECT_EQ(img.pixel(12, 12), qRgb(255, 128, 0));    // fill inside the border
    EXPECT_EQ(img.pixel(10, 10), qRgb(0, 0, 0));        // border inside the rectangle
    EXPECT_EQ(img.pixel(111, 40), img.pixel(290, 90));  // outside: the background
    // The text is drawn on the lower half: its first line is empty.
    EXPECT_TRUE(hasColour(img, QRect(11, 41, 98, 28), qRgb(0, 0, 255)));
    EXPECT_FALSE(hasColour(img, QRect(11, 11, 98, 28), qRgb(0, 0, 255)));
    EXPECT_FALSE(hasColour(img, QRect(160, 10, 60, 60), qRgb(0, 255, 0)));

    hidden->show();
    label->setText(QString());
    img = rendered(host);
    EXPECT_TRUE(hasColour(img, QRect(160, 10, 60, 60), qRgb(0, 255, 0)));
    EXPECT_FALSE(hasColour(img, QRect(11, 11, 98, 58), qRgb(0, 0, 255)));
}

TEST(PaintedControls, ATouchGoesToTheTopmostVisibleClickableLabel) {
    Layered w;
    QWidget& host = w.host;
    PaintedLayer* layer = w.layer;
    std::vector<QString> touched;
    auto* below = layer->make<PaintedLabel>(S("below"));
    pcb::ui::setTwips(below, {0, 0, 1500, 1500});
    below->onClick = [&] { touched.push_back(S("below")); };
    auto* above = layer->make<PaintedLabel>(S("above"));
    pcb::ui::setTwips(above, {750, 0, 1500, 1500});
    above->onClick = [&] { touched.push_back(S("above")); };
    auto* plain = layer->make<PaintedLabel>(S("plain"));  // no handler: lets touches through
    pcb::ui::setTwips(plain, {0, 0, 4500, 1500});
    host.show();

    QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(20, 50));  // only below
    QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(70, 50));  // both: the later one
    above->hide();
    QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(70, 50));   // hidden: the one below
    QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(250, 50));  // nothing there
    EXPECT_EQ(touched, (std::vector<QString>{S("below"), S("above"), S("below")}));
}

// Screen readers see the clickable labels that have a touch name as buttons, and can press
// them; hidden ones are not offered.
TEST(PaintedControls, ClickableLabelsAreButtonsForAccessibilityTools) {
    Layered w;
    QWidget& host = w.host;
    PaintedLayer* layer = w.layer;
    int pressed = -1;
    std::vector<PaintedLabel*> labels;
    for (int i = 0; i < 3; ++i) {
        auto* l = layer->make<PaintedLabel>(QStringLiteral("place(%1)").arg(i));
        pcb::ui::setTwips(l, {i * 1500, 0, 1500, 1500});
        l->onClick = [&pressed, i] { pressed = i; };
        l->touchName = QStringLiteral("Tray position %1").arg(i + 1);
        labels.push_back(l);
    }
    layer->make<PaintedLabel>(S("caption"));  // not clickable: not offered
    labels[1]->hide();
    host.show();

    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(layer);
    ASSERT_NE(iface, nullptr);
    ASSERT_EQ(iface->childCount(), 2);
    QAccessibleInterface* third = iface->child(1);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->text(QAccessible::Name), S("Tray position 3"));
    EXPECT_EQ(third->role(), QAccessible::Button);
    EXPECT_EQ(iface->indexOfChild(third), 1);
    EXPECT_EQ(third->parent(), iface);
    EXPECT_EQ(third->rect().size(), QSize(100, 100));
    ASSERT_NE(third->actionInterface(), nullptr);
    third->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(pressed, 2);
    const QPoint middle = layer->mapToGlobal(QPoint(50, 50));
    EXPECT_EQ(iface->childAt(middle.x(), middle.y()), iface->child(0));
}

}  // namespace
