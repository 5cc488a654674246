#include "common/language.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTranslator>
#include <memory>

namespace pcb::i18n {

namespace {

const QString kFolder = QStringLiteral(":/i18n");

QString qmFile(const QString& language) {
    return kFolder + QStringLiteral("/pcbench_") + language + QStringLiteral(".qm");
}

// The translator installed now (none for English).
std::unique_ptr<QTranslator>& installed() {
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

QString& current() {
    static QString language = QString::fromUtf16(kEnglish);
    return language;
}

// The locale of a language: the system's own when it is of that language (de_CH keeps its
// numbers, an English system its dates). The pseudo language has English ones.
QLocale localeOf(const QString& language, const QLocale& system = QLocale::system()) {
    const QLocale l =
        language == QStringView(kPseudo) ? QLocale(QLocale::English) : QLocale(language);
    return system.language() == l.language() ? system : l;
}

// The translation of a language code or of its language alone ("de_AT" -> "de").
QString translationOf(const QString& code, const QStringList& available) {
    QString c = code;
    c.replace(QLatin1Char('-'), QLatin1Char('_'));
    if (available.contains(c)) return c;
    const QString base = c.section(QLatin1Char('_'), 0, 0).toLower();
    return available.contains(base) ? base : QString();
}

bool isEnglish(const QString& code) {
    return code.section(QLatin1Char('_'), 0, 0).section(QLatin1Char('-'), 0, 0).toLower() ==
           QStringView(kEnglish);
}

}  // namespace

QStringList translations() {
    QStringList out;
    const QStringList files =
        QDir(kFolder).entryList({QStringLiteral("pcbench_*.qm")}, QDir::Files, QDir::Name);
    for (const QString& f : files) out.append(f.mid(8, f.size() - 8 - 3));
    return out;
}

bool isLanguage(const QString& value) {
    const QString v = value.trimmed();
    if (v == QStringView(kPseudo) || isEnglish(v)) return true;
    // QLocale takes what it cannot read for the C locale; a code of letters it can read names a
    // language (de, es_MX, pt-BR).
    static const QRegularExpression code(QStringLiteral("^[a-zA-Z]{2,3}([_-][a-zA-Z0-9]{2,4})*$"));
    const QLocale l(v);
    return code.match(v).hasMatch() && l.language() != QLocale::C &&
           l.language() != QLocale::AnyLanguage;
}

Choice choose(const QString& setting, const QLocale& system) {
    const QStringList available = translations();
    const QString value = setting.trimmed();
    const auto english = [&system](QString note) {
        return Choice{QString::fromUtf16(kEnglish), localeOf(QString::fromUtf16(kEnglish), system),
                      std::move(note)};
    };
    if (value.isEmpty()) {
        // The system's languages in the user's order: the first the station speaks.
        for (const QString& code : system.uiLanguages()) {
            if (isEnglish(code)) return english({});
            const QString t = translationOf(code, available);
            if (t.isEmpty()) continue;
            return Choice{t, localeOf(t, system), {}};
        }
        const QStringList asked = system.uiLanguages();
        return english(asked.isEmpty() || asked == QStringList{QStringLiteral("C")}
                           ? QString()
                           : QStringLiteral("the system's languages (%1) have no translation: "
                                            "the station speaks English")
                                 .arg(asked.join(QStringLiteral(", "))));
    }
    if (isEnglish(value)) return english({});
    if (!isLanguage(value))
        return english(
            QStringLiteral("[station] language is not a language code such as de "
                           "or es: the station speaks English"));
    const QString t = translationOf(value, available);
    if (t.isEmpty())
        return english(QStringLiteral("[station] language %1 has no translation (there are %2): "
                                      "the station speaks English")
                           .arg(value, available.join(QStringLiteral(", "))));
    return Choice{t, value == t ? localeOf(t, system) : QLocale(value), {}};
}

bool useLanguage(QStringView language) {
    const QString code = language.toString();
    if (code == QStringView(kEnglish)) {
        use(Choice{code, localeOf(code), {}});
        return true;
    }
    if (!translations().contains(code)) {
        use(Choice{QString::fromUtf16(kEnglish), localeOf(QString::fromUtf16(kEnglish)), {}});
        return false;
    }
    use(Choice{code, localeOf(code), {}});
    return true;
}

void use(const Choice& choice) {
    std::unique_ptr<QTranslator>& translator = installed();
    if (translator) {
        QCoreApplication::removeTranslator(translator.get());
        translator.reset();
    }
    current() = QString::fromUtf16(kEnglish);
    if (choice.language != QStringView(kEnglish)) {
        auto t = std::make_unique<QTranslator>();
        const QString file = qmFile(choice.language);
        if (t->load(file) && !t->isEmpty()) {
            QCoreApplication::installTranslator(t.get());
            translator = std::move(t);
            current() = choice.language;
        } else if (QFile::exists(file)) {
            // A translation that holds no text yet: the language is spoken in the sources'
            // words (Qt installs no empty translator).
            current() = choice.language;
        }
    }
    QLocale::setDefault(current() == choice.language ? choice.locale
                                                     : localeOf(QString::fromUtf16(kEnglish)));
}

QString currentLanguage() {
    return current();
}

namespace {

// The language's short date with the year in full: a laboratory's papers outlive a century's
// two digits.
QString shortDateFormat(const QLocale& l) {
    QString format = l.dateFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

}  // namespace

QString dateTimeText(const QDateTime& t) {
    if (current() == QStringView(kEnglish)) return t.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    const QLocale l;
    return l.toString(t,
                      shortDateFormat(l) + QLatin1Char(' ') + l.timeFormat(QLocale::ShortFormat));
}

QString dateText(const QDate& d) {
    if (current() == QStringView(kEnglish)) return d.toString(QStringLiteral("yyyy-MM-dd"));
    const QLocale l;
    return l.toString(d, shortDateFormat(l));
}

}  // namespace pcb::i18n
