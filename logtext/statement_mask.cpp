#include "logtext/statement_mask.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "logtext/ascii.h"
#include "logtext/sql_lexer.h"

namespace logtext {

namespace {

constexpr std::string_view kProcedure = "validate_password";
constexpr std::string_view kParameter = "UserPassword";
constexpr std::string_view kVariable = "@UserPassword";
constexpr std::string_view kMask = "'*****'";

bool isNameChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' ||
           u == '@' || u == '#' || u == '$' || u >= 0x80;
}

// `word` stands in the text as a whole name (case aside), wherever: a comment, a string and
// the rest after an unclosed quote included.
bool holdsName(std::string_view text, std::string_view word) {
    for (std::size_t at = 0; at + word.size() <= text.size(); ++at) {
        if (!ascii::iequals(text.substr(at, word.size()), word)) continue;
        // "@UserPassword" starts a name wherever it stands; other names after a blank or mark.
        const bool startsName = at == 0 || !isNameChar(text[at - 1]) || word.front() == '@';
        const std::size_t end = at + word.size();
        if (startsName && (end == text.size() || !isNameChar(text[end]))) return true;
    }
    return false;
}

bool isSymbol(const sql::Token& t, std::string_view symbol) {
    return t.kind == sql::TokenKind::Symbol && t.text == symbol;
}

bool isKeyword(const sql::Token& t) {
    return t.kind == sql::TokenKind::Identifier && !t.bracketed &&
           (ascii::iequals(t.text, "null") || ascii::iequals(t.text, "default"));
}

// A number or bare word that a call or an assignment takes as a value.
bool isValue(const sql::Token& t) {
    return t.kind == sql::TokenKind::Number ||
           (t.kind == sql::TokenKind::Identifier && !isKeyword(t));
}

struct Span {
    std::size_t begin, end;
    std::string_view replacement;
};

using Tokens = std::vector<sql::Token>;

// Where the password stands when the batch is one plain call and nothing else: [exec] name,
// arguments "[@name =] value" separated by commas, a ';' at most, no comment. The value bound
// to @UserPassword, or the second of validate_password's positional arguments: one span, or
// none (null, default, no such argument). nullopt when the batch is anything else.
std::optional<std::vector<Span>> plainCall(const Tokens& tokens) {
    using K = sql::TokenKind;
    std::size_t i = 0;
    auto at = [&](std::size_t k) -> const sql::Token& {
        return tokens[std::min(k, tokens.size() - 1)];
    };
    auto isWord = [](const sql::Token& t, std::string_view w) {
        return t.kind == K::Identifier && !t.bracketed && ascii::iequals(t.text, w);
    };
    if (isWord(at(i), "exec") || isWord(at(i), "execute")) ++i;
    if (at(i).kind != K::Identifier) return std::nullopt;
    std::string_view procedure = at(i++).text;
    while (isSymbol(at(i), ".")) {
        ++i;
        if (at(i).kind == K::Identifier) procedure = at(i++).text;
    }
    const bool validate = ascii::iequals(procedure, kProcedure);
    std::vector<Span> spans;
    bool named = false;
    for (std::size_t position = 0; at(i).kind != K::End && !isSymbol(at(i), ";"); ++position) {
        if (position > 0 && !isSymbol(at(i++), ",")) return std::nullopt;
        bool secret = false;
        if (at(i).kind == K::Variable && isSymbol(at(i + 1), "=")) {
            secret = ascii::iequals(at(i).text, kParameter);
            named = true;
            i += 2;
        } else if (named) {
            return std::nullopt;  // positional after named: the engine refuses it
        } else {
            secret = validate && position == 1;
        }
        const std::size_t begin = at(i).offset;
        if (isSymbol(at(i), "-") || isSymbol(at(i), "+")) ++i;
        const sql::Token& value = at(i++);
        if (value.kind != K::String && value.kind != K::Number && value.kind != K::Identifier)
            return std::nullopt;
        // SQL given as text to run (sp_executesql 'exec validate_password ...').
        if (value.kind == K::String &&
            (holdsName(value.text, kProcedure) || holdsName(value.text, kVariable)))
            return std::nullopt;
        if (secret && !isKeyword(value)) spans.push_back({begin, value.end, kMask});
    }
    if (isSymbol(at(i), ";")) ++i;
    if (at(i).kind != K::End) return std::nullopt;
    return spans;
}

// Every string, comment and unclosed rest of the batch; numbers given with '='; the value
// bound to @UserPassword; every value after the procedure's name up to the next ';'.
std::vector<Span> everyValue(const Tokens& tokens) {
    std::vector<Span> spans;
    bool afterProcedure = false;       // up to the next ';'
    bool bound = false;                // after "@UserPassword =" (and a sign)
    const sql::Token* prev = nullptr;  // the tokens before, comments aside
    const sql::Token* prev2 = nullptr;
    for (const sql::Token& t : tokens) {
        if (t.kind == sql::TokenKind::Comment) {
            spans.push_back({t.offset, t.end, t.text[0] == '-' ? "-- *****" : "/* ***** */"});
            continue;
        }
        const bool sign = isSymbol(t, "-") || isSymbol(t, "+");
        if (t.kind == sql::TokenKind::String || t.kind == sql::TokenKind::Invalid) {
            spans.push_back({t.offset, t.end, kMask});
        } else if (isValue(t)) {
            // A sign written before a number is part of the value: '*****', not -'*****'.
            std::size_t begin = t.offset;
            const sql::Token* lead = prev;
            if (t.kind == sql::TokenKind::Number && prev &&
                (isSymbol(*prev, "-") || isSymbol(*prev, "+")) &&
                (!prev2 || prev2->kind == sql::TokenKind::Symbol)) {
                begin = prev->offset;
                lead = prev2;
            }
            if (afterProcedure || bound ||
                (t.kind == sql::TokenKind::Number && lead && isSymbol(*lead, "=")))
                spans.push_back({begin, t.end, kMask});
        }
        if (!sign)
            bound = isSymbol(t, "=") && prev && prev->kind == sql::TokenKind::Variable &&
                    ascii::iequals(prev->text, kParameter);
        if (isSymbol(t, ";")) afterProcedure = false;
        if (t.kind == sql::TokenKind::Identifier && ascii::iequals(t.text, kProcedure))
            afterProcedure = true;
        prev2 = prev;
        prev = &t;
    }
    return spans;
}

}  // namespace

std::string maskSecrets(std::string_view statement) {
    std::string text(statement);
    if (!holdsName(text, kProcedure) && !holdsName(text, kVariable)) return text;
    const Tokens tokens = sql::tokenize(text, true);
    // One plain call keeps its other arguments readable (the lab, the station); any other
    // batch may hold the password elsewhere.
    const std::optional<std::vector<Span>> plain = plainCall(tokens);
    const std::vector<Span> spans = plain ? *plain : everyValue(tokens);
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    for (const Span& s : spans) {
        out.append(text, at, s.begin - at);
        out.append(s.replacement);
        at = s.end;
    }
    out.append(text, at, std::string::npos);
    return out;
}

}  // namespace logtext
