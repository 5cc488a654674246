/*
 * Splits T-SQL text into tokens in one pass. tokenize skips white space and comments, keeping
 * comments as tokens when asked. It then reads one string, delimited name, variable, word, number
 * or symbol at a time, and stops at the first thing it cannot read with a final Invalid token
 * holding the rest. readDelimited serves strings and delimited names alike; nearText turns a token
 * back into the text an error message quotes.
 */
#include "logtext/sql_lexer.h"

#include <cctype>

namespace sql {

namespace {

bool isSpace(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}
bool isDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}
// Bytes from 0x80 up start and continue words, so a name written in UTF-8 is read as one
// identifier without being decoded.
bool isIdentStart(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '#' || c >= 0x80;
}
bool isIdentPart(unsigned char c) {
    return isIdentStart(c) || isDigit(c) || c == '$' || c == '@';
}

// Reads a delimited text ('literal', [name], "name") from `from`, just past the opening mark,
// up to the closing mark; a doubled closing mark stands for one. Returns the offset past the
// closing mark, or npos when the text ends first.
std::size_t readDelimited(const std::string& text, std::size_t from, char close, std::string& out) {
    // From just past the opening quote of 'it''s', this yields it's and the offset after the last
    // quote.
    for (std::size_t k = from; k < text.size(); ++k) {
        if (text[k] != close) {
            out.push_back(text[k]);
        } else if (k + 1 < text.size() && text[k + 1] == close) {
            out.push_back(close);
            ++k;
        } else {
            return k + 1;
        }
    }
    return std::string::npos;
}

}  // namespace

std::string toLower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string toUpper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string nearText(const Token& token) {
    switch (token.kind) {
        case TokenKind::String:
            return token.text;
        case TokenKind::Variable:
            return "@" + token.text;
        case TokenKind::Identifier:
            return token.text;
        case TokenKind::End:
            return "";
        case TokenKind::Invalid:
            // An Invalid token holds the whole rest of the text, so only its first 30 bytes are
            // quoted.
            return token.text.substr(0, 30);
        default:
            return token.text;
    }
}

std::vector<Token> tokenize(const std::string& text, bool withComments) {
    std::vector<Token> out;
    const std::size_t n = text.size();
    std::size_t i = 0;
    // Reads past the end as 0, which matches no class or mark, so the one- and two-byte lookaheads
    // below need no bounds checks.
    auto at = [&](std::size_t k) -> unsigned char {
        return k < n ? static_cast<unsigned char>(text[k]) : 0;
    };
    // Ends the split: the tokens so far plus one Invalid token from `from` to the end. Each caller
    // returns this result at once.
    auto invalid = [&](std::size_t from) {
        Token t;
        t.kind = TokenKind::Invalid;
        t.text = text.substr(from);
        t.offset = from;
        t.end = n;
        out.push_back(std::move(t));
        return out;
    };
    // Called after i has moved past the comment, so the token spans from `from` up to i.
    auto comment = [&](std::size_t from) {
        if (!withComments) return;
        Token t;
        t.kind = TokenKind::Comment;
        t.text = text.substr(from, i - from);
        t.offset = from;
        t.end = i;
        out.push_back(std::move(t));
    };
    while (true) {
        // White space and comments.
        while (i < n) {
            if (isSpace(at(i))) {
                ++i;
            } else if (at(i) == '-' && at(i + 1) == '-') {
                const std::size_t start = i;
                while (i < n && at(i) != '\n') ++i;
                comment(start);
            } else if (at(i) == '/' && at(i + 1) == '*') {
                // T-SQL block comments nest.
                std::size_t start = i;
                int depth = 0;
                while (i < n) {
                    if (at(i) == '/' && at(i + 1) == '*') {
                        ++depth;
                        i += 2;
                    } else if (at(i) == '*' && at(i + 1) == '/') {
                        --depth;
                        i += 2;
                        if (depth == 0) break;
                    } else {
                        ++i;
                    }
                }
                if (depth != 0) return invalid(start);
                comment(start);
            } else {
                break;
            }
        }
        Token t;
        t.offset = i;
        if (i >= n) {
            t.kind = TokenKind::End;
            t.end = n;
            out.push_back(std::move(t));
            return out;
        }
        const unsigned char c = at(i);
        // N in either case just before a quote makes a national string, which is read from past
        // both marks.
        if (c == '\'' || ((c == 'N' || c == 'n') && at(i + 1) == '\'')) {
            t.kind = TokenKind::String;
            t.national = c != '\'';
            const std::size_t end = readDelimited(text, i + (t.national ? 2 : 1), '\'', t.text);
            if (end == std::string::npos) return invalid(i);
            i = end;
        } else if (c == '[' || c == '"') {
            t.kind = TokenKind::Identifier;
            t.bracketed = true;
            const std::size_t end = readDelimited(text, i + 1, c == '[' ? ']' : '"', t.text);
            if (end == std::string::npos) return invalid(i);
            i = end;
        } else if (c == '@') {
            std::size_t k = i + 1;
            if (at(k) == '@') ++k;
            std::size_t start = k;
            while (k < n && isIdentPart(at(k))) ++k;
            if (k == start) return invalid(i);
            t.kind = TokenKind::Variable;
            // The text keeps the second @ of a double-@ name, so @@rowcount gives @rowcount. A
            // lone @ or @@ with no name after it is Invalid.
            t.text = text.substr(i + 1, k - i - 1);
            i = k;
        } else if (isIdentStart(c)) {
            std::size_t k = i;
            while (k < n && isIdentPart(at(k))) ++k;
            t.kind = TokenKind::Identifier;
            t.text = text.substr(i, k - i);
            i = k;
        } else if (isDigit(c) || (c == '.' && isDigit(at(i + 1)))) {
            std::size_t k = i;
            while (isDigit(at(k))) ++k;
            if (at(k) == '.') {
                ++k;
                while (isDigit(at(k))) ++k;
            }
            // An exponent is taken only when a digit follows e or its sign, so 1e reads as the
            // number 1 and then the word e. Both .5 and 1. read as numbers.
            if ((at(k) == 'e' || at(k) == 'E') &&
                (isDigit(at(k + 1)) ||
                 ((at(k + 1) == '+' || at(k + 1) == '-') && isDigit(at(k + 2))))) {
                k += 2;
                while (isDigit(at(k))) ++k;
            }
            t.kind = TokenKind::Number;
            t.text = text.substr(i, k - i);
            i = k;
        } else {
            // The two-character symbols are tried first, so <= is one token rather than < and =.
            // At the last character, compare sees fewer than two characters and matches none.
            static const std::string pairs[] = {"<=", ">=", "<>", "!="};
            t.kind = TokenKind::Symbol;
            bool paired = false;
            for (const auto& p : pairs) {
                if (text.compare(i, 2, p) == 0) {
                    t.text = p;
                    i += 2;
                    paired = true;
                    break;
                }
            }
            if (!paired) {
                static const std::string singles = "(),.=*;<>-+!/%";
                if (singles.find(static_cast<char>(c)) == std::string::npos) return invalid(i);
                t.text = std::string(1, static_cast<char>(c));
                ++i;
            }
        }
        t.end = i;
        out.push_back(std::move(t));
    }
}

}  // namespace sql
