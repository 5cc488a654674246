// pcbench-artgen: renders the six status pictures of the screening stations from their SVG
// sources into JPEG files of the images folder:
//   pcbench-artgen <resources folder> <images folder>
// status_<k>_<state>.svg becomes cs_<k>_<state>.jpg for k in s (screen), w (water),
// p (picture) and state in ready, done.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: pcbench-artgen <resources folder> <images folder>\n");
        return 2;
    }
    // Rendering needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QDir sources(QString::fromLocal8Bit(argv[1]));
    const QString outDir = QString::fromLocal8Bit(argv[2]);
    if (!QDir().mkpath(outDir)) {
        std::fprintf(stderr, "pcbench-artgen: cannot create %s\n", argv[2]);
        return 1;
    }
    const QDir out(outDir);
    int failures = 0;
    for (const char* kind : {"s", "w", "p"}) {
        for (const char* state : {"ready", "done"}) {
            const QString name = QLatin1String(kind) + QLatin1Char('_') + QLatin1String(state);
            const QString svg =
                sources.filePath(QStringLiteral("status_") + name + QStringLiteral(".svg"));
            QSvgRenderer renderer(svg);
            if (!renderer.isValid()) {
                std::fprintf(stderr, "pcbench-artgen: cannot read %s\n", qPrintable(svg));
                ++failures;
                continue;
            }
            QImage image(renderer.defaultSize() * 2, QImage::Format_RGB32);
            image.fill(Qt::white);
            {
                QPainter p(&image);
                p.setRenderHint(QPainter::Antialiasing);
                renderer.render(&p);
            }
            const QString jpg = out.filePath(QStringLiteral("cs_") + name + QStringLiteral(".jpg"));
            if (!image.save(jpg, "JPG", 92)) {
                std::fprintf(stderr, "pcbench-artgen: cannot write %s\n", qPrintable(jpg));
                ++failures;
            }
        }
    }
    return failures == 0 ? 0 : 1;
}
