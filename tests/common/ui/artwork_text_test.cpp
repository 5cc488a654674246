// The words inside the artwork: every one is listed for the translators with its room, every
// translation (the pseudo language's, longer than any, among them) is drawn inside its room,
// English leaves every picture byte for byte as drawn, and the pictures the windows load
// follow the installed language.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cmath>

#include "common/language.h"
#include "common/ui/artwork_text.h"
#include "common/ui/controls.h"
#include "dialogs/keymap.h"
#include "support/application.h"

namespace {

namespace artwork = pcb::ui::artwork;

// Every picture of the artwork by name, the keypad as the keyboard draws it among them.
QList<std::pair<QString, QByteArray>> pictures() {
    QList<std::pair<QString, QByteArray>> out;
    const QDir dir(QStringLiteral(SOURCE_DIR "/resources"));
    for (const QFileInfo& f : dir.entryInfoList({QStringLiteral("*.svg")}, QDir::Files)) {
        QFile file(f.filePath());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << f.filePath().toStdString();
        out.append({f.completeBaseName(), file.readAll()});
    }
    out.append({QStringLiteral("keypad"), pcb::keys::keypadSvg().toUtf8()});
    return out;
}

// Where one element's text is drawn: the pixels that change when its content is left out.
QRect inkOf(const QByteArray& svg, const artwork::Element& e) {
    QSvgRenderer with(svg);
    const QSize size = with.viewBoxF().size().toSize();
    auto draw = [&](QSvgRenderer& r) {
        QImage img(size, QImage::Format_ARGB32);
        img.fill(Qt::black);
        QPainter p(&img);
        r.render(&p);
        return img;
    };
    QSvgRenderer without(svg.left(e.contentStart) + svg.mid(e.contentEnd));
    const QImage a = draw(with), b = draw(without);
    QRect ink;
    for (int y = 0; y < size.height(); ++y) {
        const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < size.width(); ++x)
            if (ra[x] != rb[x]) ink |= QRect(x, y, 1, 1);
    }
    return ink;
}

TEST(ArtworkText, EveryWordOfThePicturesIsListedWithItsRoomAndNoListedWordIsGone) {
    QSet<QString> seen;
    for (const auto& [name, svg] : pictures()) {
        for (const artwork::Element& e : artwork::elements(svg)) {
            if (artwork::keptAsItStands(e.text)) continue;
            EXPECT_GT(artwork::roomOf(name, e.text), 0)
                << name.toStdString() << ".svg: \"" << e.text.toStdString()
                << "\" is not in the artwork's texts (common/ui/artwork_text.cpp)";
            seen << name + QLatin1Char('/') + e.text;
        }
    }
    for (const artwork::Text& t : artwork::texts()) {
        if (QLatin1String(t.pictures) == QLatin1String("startup")) continue;  // drawn in code
        for (const QString& name : QString::fromLatin1(t.pictures).split(QLatin1Char(' ')))
            EXPECT_TRUE(seen.contains(name + QLatin1Char('/') + QString::fromUtf8(t.source)))
                << name.toStdString() << ".svg has no \"" << t.source << "\"";
    }
}

TEST(ArtworkText, EnglishLeavesEveryPictureAsItIs) {
    testsupport::application();
    for (const auto& [name, svg] : pictures())
        EXPECT_EQ(artwork::translated(svg, name), svg) << name.toStdString();
}

TEST(ArtworkText, EveryWordIsDrawnInsideItsRoomInEveryLanguage) {
    testsupport::application();
    QStringList languages = pcb::i18n::translations();
    languages.prepend(QString::fromUtf16(pcb::i18n::kEnglish));
    ASSERT_TRUE(languages.contains(QString::fromUtf16(pcb::i18n::kPseudo)));
    for (const QString& language : languages) {
        ASSERT_TRUE(pcb::i18n::useLanguage(language)) << language.toStdString();
        const bool pseudo = language == QStringView(pcb::i18n::kPseudo);
        for (const auto& [name, source] : pictures()) {
            const QByteArray svg = artwork::translated(source, name);
            const QList<artwork::Element> english = artwork::elements(source);
            const QList<artwork::Element> shown = artwork::elements(svg);
            ASSERT_EQ(shown.size(), english.size()) << name.toStdString();
            for (qsizetype i = 0; i < shown.size(); ++i) {
                const artwork::Element& e = shown[i];
                const std::string what =
                    QStringLiteral("%1: %2.svg \"%3\"").arg(language, name, e.text).toStdString();
                if (artwork::keptAsItStands(english[i].text)) continue;
                // The pseudo language is longer than any: every word is in it.
                if (pseudo) {
                    EXPECT_TRUE(e.text.startsWith(QLatin1Char('['))) << what;
                }
                const double room = artwork::roomOf(name, english[i].text);
                const artwork::Span span = artwork::roomAround(e, room);
                const QRect ink = inkOf(svg, e);
                ASSERT_FALSE(ink.isEmpty()) << what;
                EXPECT_GE(ink.left(), std::floor(span.left)) << what;
                EXPECT_LE(ink.right(), std::ceil(span.right)) << what;
                // Narrowed no more than it must be: a narrowed word fills most of its room.
                if (e.fontSize < english[i].fontSize) {
                    EXPECT_GE(ink.width(), room * 0.85) << what;
                }
            }
        }
    }
    pcb::i18n::useLanguage(pcb::i18n::kEnglish);
}

TEST(ArtworkText, APictureLoadedByAWindowShowsTheInstalledLanguageAndEnglishAgainAfter) {
    testsupport::application();
    const QString art = QStringLiteral(":/art/save_on.svg");
    auto load = [&] {
        pcb::ui::Picture p;
        p.resize(96, 64);
        EXPECT_TRUE(p.loadPicture(art));
        return p.picture().toImage();
    };
    const QImage english = load();
    ASSERT_TRUE(pcb::i18n::useLanguage(pcb::i18n::kPseudo));
    const QImage translated = load();
    EXPECT_EQ(translated, pcb::ui::renderSvg(art, {96, 64}).toImage());
    pcb::i18n::useLanguage(pcb::i18n::kEnglish);
    EXPECT_NE(translated, english);
    EXPECT_EQ(load(), english);
}

}  // namespace
