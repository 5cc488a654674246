// The flags a vial's result can carry, one list for the whole station: the matching of a file
// against its batch sets them (batch_results.h), the review shows some of them on the rows
// (review.h), and the --results report prints them. Each has its words (English as the report
// and the station log write them, translated where the window shows them) and a mark.
#pragma once

#include <QString>

namespace pcb::results {

enum class Flag {
    LowCount,        // fewer than 20 particles counted for a scale number ('≥' in the code)
    RepeatSpread,    // the accepted repeats' >=5 µm counts lie too far apart
    HistoryJump,     // a scale number two or more steps above the component's previous result
    NotInBatch,      // the file's sample id is not a sample of the batch at that place
    NoResult,        // a filled place without a result, or a vial whose lines were refused
    WrongPosition,   // the file puts the sample at another position than the batch
    BadLines,        // lines of the vial could not be read or say something impossible
    NoRepeat,        // no accepted repeat (the only one was discarded)
    ControlOutside,  // the control standard lies outside its certified code
};

// The flag's words in English ("Low count"), as written where nothing is translated.
QString flagSource(Flag f);
// The flag's words in the station's language, as the window shows them.
QString flagWord(Flag f);
// The short mark painted inside the flag's warning sign (one character, readable without colour;
// a sign, not a word: the same in every language).
QString flagMark(Flag f);

}  // namespace pcb::results
