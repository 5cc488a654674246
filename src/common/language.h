// The language the station speaks. The texts of the program are its English sources; a
// translation is a Qt message file built into the program (":/i18n/pcbench_<code>.qm", made
// from translations/pcbench_<code>.ts), and the pseudo language ("pseudo": every text longer
// and in [ ]) is built from the sources for testing. English installs no translator at all,
// so its texts are the sources byte for byte.
//
// The settings file's [station] language chooses it; empty, the system's languages do (the
// first of them the station speaks, or English). Numbers and dates follow the chosen
// language (QLocale's default).
//
// In a test: pcb::i18n::useLanguage(u"pseudo") before the window is made (it needs the
// application object), and useLanguage(u"en") afterwards. Tests start in English whatever the
// computer's LANG is.
#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace pcb::i18n {

inline constexpr char16_t kEnglish[] = u"en";
inline constexpr char16_t kPseudo[] = u"pseudo";

// The languages with a translation built in (the pseudo language among them), sorted.
QStringList translations();

// Whether a value of [station] language names a language at all (de, es_MX, en, pseudo):
// a language without a translation is still one (the station then speaks English).
bool isLanguage(const QString& value);

// The language the station speaks for a value of [station] language: its code when the
// station has its translation, "en" when the value is English, names no language or one
// without a translation. Empty: the first of the system's languages (QLocale::uiLanguages)
// that is English or has a translation, else English.
struct Choice {
    QString language;  // "en", "de", "pseudo" ...
    // The locale numbers and dates follow: the system's for the system's language.
    QLocale locale;
    // For the station log when the language is not the one asked for ("" otherwise).
    QString note;
};
Choice choose(const QString& setting, const QLocale& system = QLocale::system());

// Installs the translator of the language (the one installed before goes) and makes its
// locale the default one; "en" installs none. Returns false, leaving English, when the
// language has no translation. Needs the application object.
bool useLanguage(QStringView language);
// Installs the choice (see useLanguage) and makes its locale the default one.
void use(const Choice& choice);
// The language in use: "en" until a translation is installed.
QString currentLanguage();

// A date and time as the station shows them: "yyyy-MM-dd HH:mm" in English (the station's own
// form, unchanged), else the language's short form with the year in full ("14.12.2026 05:03").
QString dateTimeText(const QDateTime& t);
// A date alone, the same way: "yyyy-MM-dd" in English, "14.12.2026" in German.
QString dateText(const QDate& d);

}  // namespace pcb::i18n
