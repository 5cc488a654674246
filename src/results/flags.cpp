/*
 * Keeps one table that maps each flag to its English words and a one-character mark. flagSource
 * returns the words as written, flagWord looks them up through Qt's translation, and flagMark
 * returns the mark. QT_TRANSLATE_NOOP only marks the strings for extraction, so its context must
 * equal the one flagWord passes to translate.
 */
#include "results/flags.h"

#include <QCoreApplication>

namespace pcb::results {

namespace {
struct FlagText {
    const char* words;
    char mark;
};

FlagText textOf(Flag f) {
    switch (f) {
        case Flag::LowCount:
            return {QT_TRANSLATE_NOOP("pcb::results::Flag", "Low count"), 'L'};
        case Flag::RepeatSpread:
            return {QT_TRANSLATE_NOOP("pcb::results::Flag", "Repeats disagree"), 'R'};
        case Flag::HistoryJump:
            return {QT_TRANSLATE_NOOP("pcb::results::Flag", "Jump against history"), 'J'};
        case Flag::NotInBatch:
            return {QT_TRANSLATE_NOOP("pcb::results::Flag", "Not in batch"), 'B'};
        case Flag::NoResult:
            return {QT_TRANSLATE_NOOP("pcb::results::Flag", "No result"), 'N'};
        case Flag::WrongPosition:
            return {QT_TRANSLATE_NOOP("pcb::results::Flag", "Wrong position"), 'P'};
        case Flag::BadLines:
            return {QT_TRANSLATE_NOOP("pcb::results::Flag", "Bad lines"), 'X'};
        case Flag::NoRepeat:
            return {QT_TRANSLATE_NOOP("pcb::results::Flag", "No accepted repeat"), 'A'};
        case Flag::ControlOutside:
            return {QT_TRANSLATE_NOOP("pcb::results::Flag", "Outside certified code"), 'C'};
    }
    // Reached only for a value outside the enumeration: empty words and a '?' mark.
    return {"", '?'};
}
}  // namespace

QString flagSource(Flag f) {
    return QString::fromLatin1(textOf(f).words);
}

QString flagWord(Flag f) {
    // Returns the English words when the station's language has no translation for them.
    return QCoreApplication::translate("pcb::results::Flag", textOf(f).words);
}

QString flagMark(Flag f) {
    return QString(QLatin1Char(textOf(f).mark));
}

}  // namespace pcb::results
