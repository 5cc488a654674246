// pcbench-startup-art: draws the station's first picture (the splash picture with the
// "Connecting to the LIMS …" line under it, on black) at build time, into the compressed
// pixel file app/startup_picture.h describes:
//   pcbench-startup-art <splash.svg> <startup.pixels>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

#include "app/startup_picture.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: pcbench-startup-art <splash.svg> <startup.pixels>\n");
        return 2;
    }
    // Drawing needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    using namespace pcb::startup;
    QSvgRenderer splash(QString::fromLocal8Bit(argv[1]));
    if (!splash.isValid()) {
        std::fprintf(stderr, "pcbench-startup-art: cannot read %s\n", argv[1]);
        return 1;
    }
    QImage image(kPictureWidth, kPictureHeight, QImage::Format_RGB32);
    // 96 dots per inch, as the station's screen: the line's points become the same pixels.
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    image.fill(Qt::black);
    {
        QPainter p(&image);
        // As the login window draws the splash picture over its black background.
        splash.render(&p, QRectF(0, 0, kSplashWidth, kSplashHeight));
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPointSize(kLinePointSize);
        p.setFont(font);
        p.setPen(QColor(kLineGrey, kLineGrey, kLineGrey));
        p.drawText(QRect(0, kSplashHeight + kLineGap, kPictureWidth, kLineHeight), Qt::AlignCenter,
                   QString::fromUtf8(kLineText));
    }
    const QByteArray pixels(reinterpret_cast<const char*>(image.constBits()),
                            static_cast<qsizetype>(image.sizeInBytes()));
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (image.bytesPerLine() != kPictureWidth * 4 || !out.open(QIODevice::WriteOnly) ||
        out.write(qCompress(pixels, 9)) < 0 || !out.flush()) {
        std::fprintf(stderr, "pcbench-startup-art: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
