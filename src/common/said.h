// A text the station says to a person, kept in English (for the station log and the tests)
// and said in the station's language only when it is shown. A text made before the translator
// is loaded (the settings file's problems are read to learn the language) is translated late,
// where it is shown.
//
//   Said(QT_TRANSLATE_NOOP("pcb::Settings", "Line %1 is not a setting."), "pcb::Settings")
//       .arg(lineNo)
//
// The source is marked with QT_TRANSLATE_NOOP so that lupdate finds it; arguments are either
// plain texts (names, numbers, the system's words: the same in every language) or other Said
// texts, translated with it.
#pragma once

#include <QList>
#include <QString>
#include <functional>

namespace pcb {

class Said {
public:
    Said() = default;
    Said(const char* source, const char* context);
    // A text that is not ours to translate (a file name, the system's words).
    static Said plain(const QString& text);

    Said arg(const QString& a) const;
    Said arg(const Said& a) const;
    Said arg(long long a) const;
    Said arg(const QString& a1, const QString& a2) const;
    // Both at once: a %2 inside the first is left as it is.
    Said arg(const Said& a1, const Said& a2) const;
    // %1, %2, ... (up to four) in one pass: a text put in is never searched for markers again.
    Said args(const QList<Said>& parts) const;
    // Texts joined: each part said in its own words.
    Said operator+(const Said& other) const;

    const QString& english() const { return english_; }
    QString shown() const { return shown_ ? shown_() : english_; }
    bool isEmpty() const { return english_.isEmpty(); }

private:
    QString english_;
    std::function<QString()> shown_;  // empty: the English text is shown
};

}  // namespace pcb
