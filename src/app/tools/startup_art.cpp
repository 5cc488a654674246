// pcbench-startup-art: draws the station's first picture (the splash picture with the
// "Connecting to the LIMS …" line under it, on black) at build time, into the compressed
// pixel file app/startup_picture.h describes, in English or, given a language's translations,
// with the words the login window then shows in that language:
//   pcbench-startup-art <splash.svg> <startup.pixels> [<translations.qm>]
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTranslator>
#include <cstdio>

#include "app/startup_picture.h"
#include "common/ui/artwork_text.h"

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr,
                     "usage: pcbench-startup-art <splash.svg> <startup.pixels> "
                     "[<translations.qm>]\n");
        return 2;
    }
    // Drawing needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    using namespace pcb::startup;
    QTranslator language;
    if (argc == 4) {
        if (!language.load(QString::fromLocal8Bit(argv[3]))) {
            std::fprintf(stderr, "pcbench-startup-art: cannot read %s\n", argv[3]);
            return 1;
        }
        QCoreApplication::installTranslator(&language);
    }
    QFile svg(QString::fromLocal8Bit(argv[1]));
    QSvgRenderer splash;
    if (svg.open(QIODevice::ReadOnly))
        splash.load(pcb::ui::artwork::translated(svg.readAll(), u"splash"));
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
        const QString line = QCoreApplication::translate(pcb::ui::artwork::kContext, kLineText);
        // A line longer than the picture is narrowed to it.
        const double room = pcb::ui::artwork::roomOf(u"startup", QString::fromUtf8(kLineText));
        const double width = QFontMetricsF(font, &image).horizontalAdvance(line);
        if (width > room) font.setPointSizeF(kLinePointSize * room / width);
        p.setFont(font);
        p.setPen(QColor(kLineGrey, kLineGrey, kLineGrey));
        p.drawText(QRect(0, kSplashHeight + kLineGap, kPictureWidth, kLineHeight), Qt::AlignCenter,
                   line);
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
