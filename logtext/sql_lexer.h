// T-SQL tokens: the simulator's statement vocabulary reads them, and the logs of both programs
// find the passwords in statement texts with them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace sql {

enum class TokenKind {
    Identifier,  // plain word or [bracketed] name; text without brackets
    Variable,    // @name; text without the @
    String,      // 'literal' or N'literal'; text unescaped ('' -> ')
    Number,      // digits with optional fraction / exponent; sign is a separate Symbol
    Symbol,      // one of ( ) , . = * ; < > - + ! / and the pairs <= >= <> !=
    End,         // end of text
    Invalid,     // a character or construct that cannot start a token (text: the rest)
    Comment,     // -- to the end of the line, or /* */ (nested); only when asked for
};

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;
    std::size_t offset = 0;  // byte offset in the statement
    std::size_t end = 0;     // byte offset just past the token
    bool bracketed = false;  // Identifier written as [name]
    bool national = false;   // String written as N'...'
};

// Splits the whole text; the last token is always End, or Invalid when the text cannot be
// tokenized (an unterminated string, comment or bracket, or a stray character). Comments
// (-- and /* */) are skipped, or given as Comment tokens (text as written) with
// `withComments`; white space is skipped.
std::vector<Token> tokenize(const std::string& text, bool withComments = false);

// Text to show for a token in "Incorrect syntax near '...'".
std::string nearText(const Token& token);

std::string toLower(std::string s);
std::string toUpper(std::string s);

}  // namespace sql
