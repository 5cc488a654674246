// The station's language: chosen from [station] language or the system's languages, English
// when there is no translation, and the translations built into the program, the pseudo
// language's holding every text of the sources.
#include "common/language.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QXmlStreamReader>

namespace {

QCoreApplication& coreApplication() {
    static int argc = 1;
    static char name[] = "pcbench-tests";
    static char* argv[] = {name, nullptr};
    static auto* app = new QCoreApplication(argc, argv);  // lives for the whole run
    return *app;
}

// The text of the element the reader stands on, as lupdate writes it: a character XML cannot
// carry (a carriage return) is a <byte value="xd"/> element.
QString elementText(QXmlStreamReader& xml) {
    const QString element = xml.name().toString();
    QString out;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isCharacters()) out += xml.text();
        if (xml.isStartElement() && xml.name() == QLatin1String("byte")) {
            const QString v = xml.attributes().value(QLatin1String("value")).toString();
            out += QChar(v.startsWith(QLatin1Char('x')) ? v.mid(1).toInt(nullptr, 16) : v.toInt());
        }
        if (xml.isEndElement() && xml.name() == element) break;
    }
    return out;
}

struct Language : ::testing::Test {
    Language() { coreApplication(); }
    ~Language() override { pcb::i18n::useLanguage(pcb::i18n::kEnglish); }
};

TEST_F(Language, ChosenFromTheSettingOrTheSystem) {
    struct Case {
        const char* setting;
        const char* system;
        const char* language;
        const char* locale;  // QLocale::name() of the numbers and dates
        const char* note;    // a piece of the log's note, "" for none
    };
    const Case cases[] = {
        {"de", "fr_FR", "de", "de_DE", ""},
        {" es ", "de_DE", "es", "es_ES", ""},
        {"de_AT", "en_US", "de", "de_AT", ""},
        {"de-CH", "en_US", "de", "de_CH", ""},
        {"pseudo", "de_DE", "pseudo", "en_US", ""},
        {"en", "de_DE", "en", "en_US", ""},
        {"EN_gb", "en_GB", "en", "en_GB", ""},
        {"fr", "de_DE", "en", "en_US",
         "[station] language fr has no translation (there are de, es"},
        {"Deutsch", "de_DE", "en", "en_US", "is not a language code"},
        {"de;rm -rf", "de_DE", "en", "en_US", "is not a language code"},
        // Empty: the system's language, its own locale; English where there is no translation.
        {"", "de_CH", "de", "de_CH", ""},
        {"", "es_MX", "es", "es_MX", ""},
        {"", "en_GB", "en", "en_GB", ""},
        {"", "C", "en", "en_US", ""},
        {"", "fr_FR", "en", "en_US", "the system's languages (fr-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.setting) + " on " + c.system);
        const pcb::i18n::Choice choice =
            pcb::i18n::choose(QString::fromUtf8(c.setting), QLocale(QString::fromUtf8(c.system)));
        EXPECT_EQ(choice.language, QString::fromUtf8(c.language));
        EXPECT_EQ(choice.locale.name(), QString::fromUtf8(c.locale));
        if (*c.note)
            EXPECT_TRUE(choice.note.contains(QString::fromUtf8(c.note)))
                << choice.note.toStdString();
        else
            EXPECT_TRUE(choice.note.isEmpty()) << choice.note.toStdString();
    }
}

TEST_F(Language, TranslationsAreBuiltInAndEnglishInstallsNone) {
    EXPECT_EQ(pcb::i18n::translations(),
              (QStringList{QStringLiteral("de"), QStringLiteral("es"), QStringLiteral("pseudo")}));
    EXPECT_EQ(pcb::i18n::currentLanguage(), QStringLiteral("en"));

    EXPECT_TRUE(pcb::i18n::useLanguage(u"de"));
    EXPECT_EQ(pcb::i18n::currentLanguage(), QStringLiteral("de"));
    EXPECT_EQ(QLocale().toString(1234.5, 'f', 1), QStringLiteral("1.234,5"));

    EXPECT_TRUE(pcb::i18n::useLanguage(u"pseudo"));
    EXPECT_EQ(pcb::i18n::currentLanguage(), QStringLiteral("pseudo"));
    EXPECT_EQ(QLocale().language(), QLocale::English);

    // No translation: English, nothing installed.
    EXPECT_FALSE(pcb::i18n::useLanguage(u"fr"));
    EXPECT_EQ(pcb::i18n::currentLanguage(), QStringLiteral("en"));
    EXPECT_EQ(QLocale().language(), QLocale::English);
    EXPECT_TRUE(pcb::i18n::useLanguage(u"en"));
    EXPECT_EQ(pcb::i18n::currentLanguage(), QStringLiteral("en"));
}

// Dates and times: the station's own form in English, the language's (the year in full)
// otherwise.
TEST_F(Language, DatesAndTimesInTheLanguagesForm) {
    const QDateTime made(QDate(2026, 3, 7), QTime(5, 3), Qt::UTC);
    const struct {
        const char16_t* language;
        const char* dateTime;
        const char* date;
    } cases[] = {
        {u"en", "2026-03-07 05:03", "2026-03-07"},
        {u"de", "07.03.2026 05:03", "07.03.2026"},
        {u"es", "7/3/2026 5:03", "7/3/2026"},
        {u"pseudo", "3/7/2026 5:03 AM", "3/7/2026"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.language).toStdString());
        pcb::i18n::useLanguage(c.language);
        EXPECT_EQ(pcb::i18n::dateTimeText(made), QString::fromUtf8(c.dateTime));
        EXPECT_EQ(pcb::i18n::dateText(made.date()), QString::fromUtf8(c.date));
    }
}

// Every text lupdate finds in the sources comes out of the pseudo language in [ ]: nothing is
// lost between lupdate, the pseudo texts and lrelease, and English (no translator) keeps the
// source itself.
TEST_F(Language, EveryTextOfTheSourcesIsInThePseudoLanguage) {
    QFile file(QStringLiteral(TEST_BINARY_DIR "/../src/pseudo/sources.ts"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the build makes it";
    struct Message {
        QString context, source, comment;
        bool numerus = false;
    };
    std::vector<Message> messages;
    QXmlStreamReader xml(&file);
    QString context;
    Message m;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == QLatin1String("message")) messages.push_back(m);
        if (!xml.isStartElement()) continue;
        if (xml.name() == QLatin1String("name")) context = xml.readElementText();
        if (xml.name() == QLatin1String("message"))
            m = {context,
                 {},
                 {},
                 xml.attributes().value(QLatin1String("numerus")) == QLatin1String("yes")};
        if (xml.name() == QLatin1String("source")) m.source = elementText(xml);
        if (xml.name() == QLatin1String("comment")) m.comment = elementText(xml);
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();

    const auto translated = [](const Message& m) {
        return QCoreApplication::translate(
            m.context.toUtf8().constData(), m.source.toUtf8().constData(),
            m.comment.isEmpty() ? nullptr : m.comment.toUtf8().constData(), m.numerus ? 1 : -1);
    };
    ASSERT_TRUE(pcb::i18n::useLanguage(pcb::i18n::kPseudo));
    for (const Message& m : messages) {
        const QString text = translated(m);
        EXPECT_TRUE(text.contains(QLatin1Char('[')) && text.contains(QLatin1Char(']')) &&
                    text.size() > m.source.size())
            << m.context.toStdString() << ": " << m.source.toStdString() << " -> "
            << text.toStdString();
    }
    pcb::i18n::useLanguage(pcb::i18n::kEnglish);
    for (const Message& m : messages) EXPECT_EQ(translated(m), m.source);
}

}  // namespace
