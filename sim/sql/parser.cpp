/*
 * Turns one batch of SQL text into a Statement. The tokens from tokenize are first checked for an
 * unclosed string or invalid token. The first word then chooses between a procedure call (with or
 * without exec/execute), a SET that is accepted without further checks, a fixed list of rejected
 * keywords, or a SELECT. SELECTs are recognised only by matching the tokens against the patterns
 * in selectShapes. compilePattern compiles those patterns once from SQL-like text, and Matcher
 * runs them as a backtracking matcher that records captured literals, captured identifiers and
 * which optional parts matched. When nothing fits, the result is an SqlError with a number, class
 * and text, pointing at the furthest token any pattern reached.
 */
#include "sql/parser.h"

#include <cctype>
#include <functional>
#include <sstream>

#include "logtext/ascii.h"
#include "logtext/sql_lexer.h"

namespace sql {

// Builds error 102 at class 15; near is inserted exactly as given, so any quote inside it appears
// unescaped in the message.
SqlError syntaxErrorNear(const std::string& near) {
    return SqlError{102, 15, "Incorrect syntax near '" + near + "'."};
}

namespace {

// ---------------------------------------------------------------------------------------------
// Token patterns. A pattern is written as SQL text; whitespace-separated special pieces:
//   @name   capture a literal (string, number with sign, null) under name
//   %name   capture an identifier under name
//   {name   start of an optional part, recorded in SelectQuery::present when matched
//   }       end of the optional part
// Everything else is tokenized and compared token by token (identifiers case-insensitively,
// bracketed or not).

struct Element {
    // One compiled pattern piece: a token to compare, a literal or identifier capture stored under
    // name, or an optional group whose children are tried first and skipped on failure; name is
    // also the key used in MatchState.
    enum class Kind { Token, Capture, CaptureWord, Optional };
    Kind kind = Kind::Token;
    Token token;
    std::string name;
    std::vector<Element> children;
};

// Pieces are split on whitespace only, so every marker must stand alone: "{nolock" opens a group,
// the matching "}" closes it, and group() recurses for nested groups. A lone "@" or "%" has no
// name and is tokenized as ordinary text, and a stray "}" at the top level ends compilation,
// dropping the pieces after it.
std::vector<Element> compilePattern(const std::string& text) {
    // Recursive descent over whitespace-separated pieces.
    std::istringstream in(text);
    std::vector<std::string> pieces;
    for (std::string p; in >> p;) pieces.push_back(p);
    std::size_t index = 0;
    std::function<std::vector<Element>()> group = [&]() {
        std::vector<Element> out;
        while (index < pieces.size()) {
            const std::string& p = pieces[index++];
            if (p == "}") return out;
            if (p[0] == '{') {
                Element e;
                e.kind = Element::Kind::Optional;
                e.name = p.substr(1);
                e.children = group();
                out.push_back(std::move(e));
            } else if (p[0] == '@' && p.size() > 1) {
                Element e;
                e.kind = Element::Kind::Capture;
                e.name = p.substr(1);
                out.push_back(std::move(e));
            } else if (p[0] == '%' && p.size() > 1) {
                Element e;
                e.kind = Element::Kind::CaptureWord;
                e.name = p.substr(1);
                out.push_back(std::move(e));
            } else {
                // Any other piece is tokenized, so "sop.dbo.documents" becomes five tokens. The
                // End token is not copied, so a pattern never matches end of input itself; that
                // check is left to the continuation.
                for (Token& t : tokenize(p)) {
                    if (t.kind == TokenKind::End) break;
                    Element e;
                    e.kind = Element::Kind::Token;
                    e.token = std::move(t);
                    out.push_back(std::move(e));
                }
            }
        }
        return out;
    };
    return group();
}

// A bracketed identifier never counts as a keyword here, so a bracketed null or from is treated as
// a plain name.
bool isWord(const Token& t, const char* word) {
    return t.kind == TokenKind::Identifier && !t.bracketed && ascii::iequals(t.text, word);
}

// Reads a literal at tokens[pos]; returns the number of tokens used (0 when none).
std::size_t readLiteral(const std::vector<Token>& tokens, std::size_t pos, Literal* out,
                        bool allowWord) {
    // Order matters: null is tested before the allowWord branches, so an unbracketed null always
    // yields Null, and only other identifiers (a bracketed null included) become Word.
    const Token& t = tokens[pos];
    if (t.kind == TokenKind::String) {
        *out = Literal{Literal::Kind::String, t.text};
        return 1;
    }
    if (t.kind == TokenKind::Number) {
        *out = Literal{Literal::Kind::Number, t.text};
        return 1;
    }
    // A sign is folded only into a number token directly after it: "- 5" gives Number "-5", "+5"
    // gives "5", and a sign before anything else is no literal.
    if (t.kind == TokenKind::Symbol && (t.text == "-" || t.text == "+") &&
        tokens[pos + 1].kind == TokenKind::Number) {
        *out = Literal{Literal::Kind::Number, (t.text == "-" ? "-" : "") + tokens[pos + 1].text};
        return 2;
    }
    if (isWord(t, "null")) {
        *out = Literal{Literal::Kind::Null, ""};
        return 1;
    }
    if (allowWord && isWord(t, "default")) {
        *out = Literal{Literal::Kind::Default, ""};
        return 1;
    }
    if (allowWord && t.kind == TokenKind::Identifier) {
        *out = Literal{Literal::Kind::Word, t.text};
        return 1;
    }
    return 0;
}

// The bracketed flag is not compared, so a pattern word also matches its bracketed form; numbers
// compare by exact text, so 1 and 1.0 differ.
bool sameToken(const Token& pattern, const Token& input) {
    if (pattern.kind != input.kind) return false;
    if (pattern.kind == TokenKind::Identifier) return ascii::iequals(pattern.text, input.text);
    if (pattern.kind == TokenKind::Number) return pattern.text == input.text;
    return pattern.text == input.text;
}

// Copied whole before each capture or optional attempt and restored on failure, so a failed branch
// leaves no stray captures or present names.
struct MatchState {
    std::map<std::string, Literal> values;
    std::map<std::string, std::string> words;
    std::set<std::string> present;
};

// Continuation-passing backtracker: match consumes elements from elems[i] and, once they run out,
// calls rest with the position reached. This lets an optional group hand control to the elements
// after it and be retried as absent if they fail. One Matcher serves one pattern attempt, and
// steps_ and furthest_ accumulate across all of its backtracking.
class Matcher {
public:
    explicit Matcher(const std::vector<Token>& tokens) : tokens_(tokens) {}

    // Matches elements[i..] then the continuation.
    bool match(const std::vector<Element>& elems, std::size_t i, std::size_t pos, MatchState& st,
               const std::function<bool(std::size_t, MatchState&)>& rest) {
        if (++steps_ > 100000) return false;  // a pattern set is small; this only bounds it
        // furthest_ is the deepest input position any branch reached; parseSelect uses it to place
        // the syntax error where the best attempt stalled.
        if (pos > furthest_) furthest_ = pos;
        if (i == elems.size()) return rest(pos, st);
        const Element& e = elems[i];
        switch (e.kind) {
            case Element::Kind::Token:
                // Pattern tokens are never End, so the input End token fails here and pos cannot
                // move past it.
                if (!sameToken(e.token, tokens_[pos])) return false;
                return match(elems, i + 1, pos + 1, st, rest);
            case Element::Kind::Capture: {
                Literal lit;
                std::size_t used = readLiteral(tokens_, pos, &lit, false);
                if (used == 0) return false;
                MatchState saved = st;
                st.values[e.name] = lit;
                if (match(elems, i + 1, pos + used, st, rest)) return true;
                st = std::move(saved);
                return false;
            }
            case Element::Kind::CaptureWord: {
                if (tokens_[pos].kind != TokenKind::Identifier) return false;
                MatchState saved = st;
                st.words[e.name] = tokens_[pos].text;
                if (match(elems, i + 1, pos + 1, st, rest)) return true;
                st = std::move(saved);
                return false;
            }
            // The group is tried first with its name already in present, and after continues with
            // the elements that follow the group; if that whole path fails, the state is restored
            // and the group is skipped. Example: "select ibl.* from ..." takes the alias branch
            // and present gains alias, while "select * from ..." fails on ibl inside the group and
            // goes on without it.
            case Element::Kind::Optional: {
                MatchState saved = st;
                st.present.insert(e.name);
                auto after = [&](std::size_t p, MatchState& s) {
                    return match(elems, i + 1, p, s, rest);
                };
                if (match(e.children, 0, pos, st, after)) return true;
                st = saved;
                return match(elems, i + 1, pos, st, rest);
            }
        }
        return false;
    }

    std::size_t furthest() const { return furthest_; }

private:
    const std::vector<Token>& tokens_;
    std::size_t furthest_ = 0;
    std::size_t steps_ = 0;
};

// Pairs a compiled pattern with the kind reported when it matches.
struct SelectShape {
    SelectKind kind;
    std::vector<Element> pattern;
};

// Built once on first use as a function-local static. Shapes are tried in this order and the first
// full match wins. The nolock fragment accepts nothing, "(nolock)" or "with (nolock)", recording
// nolock and, for the latter, with as well.
const std::vector<SelectShape>& selectShapes() {
    static const std::vector<SelectShape> shapes = [] {
        const std::string nolock = " {nolock {with with } ( nolock ) } ";
        std::vector<SelectShape> s;
        s.push_back({SelectKind::Documents,
                     compilePattern("select * from sop.dbo.documents" + nolock +
                                    "where charindex ( @pattern , test_group ) > 0")});
        // Each column may carry the ibl. prefix independently, and the table alias ibl is itself
        // optional; a1 to a4 only record which prefixes were written.
        s.push_back({SelectKind::OpenBatches,
                     compilePattern("select {alias ibl . } * from labrack.dbo.instrument_batch_log "
                                    "{name ibl }" +
                                    nolock +
                                    "where {a1 ibl . } date_completed is null "
                                    "and {a2 ibl . } filename is null "
                                    "and {a3 ibl . } test_group = @test_group "
                                    "and {a4 ibl . } lab_code = @lab_code")});
        s.push_back({SelectKind::BatchesByName,
                     compilePattern("select {alias ibl . } * from labrack.dbo.instrument_batch_log "
                                    "{name ibl }" +
                                    nolock +
                                    "where {a1 ibl . } batch = @batch "
                                    "and {a3 ibl . } test_group = @test_group "
                                    "and {a4 ibl . } lab_code = @lab_code")});
        // %alias stores the written column alias in words under alias; without the "alias =" part,
        // words stays empty.
        s.push_back({SelectKind::BatchFileDirectory,
                     compilePattern("select {alias %alias = } labrack.dbo.get_batchfile_directory "
                                    "( @instrument , @test_group )")});
        s.push_back({SelectKind::SoftwareSettings,
                     compilePattern("select * from labrack.dbo.lab_software_settings" + nolock +
                                    "{order order by software_id , setting }")});
        // values receives is_weighed, and present receives weighed, only when the where clause is
        // written.
        s.push_back({SelectKind::TestGroupCount,
                     compilePattern("select * from labrack.dbo.tbl_testgroup_count "
                                    "( @lab_code , @test_group ) "
                                    "{weighed where isweighed = @is_weighed }")});
        // The three view copies differ only in the optional-part name; because present is a set,
        // one shared name could not tell which copy carried the nolock hint.
        const std::string view = " staffdb.dbo.view_employees {nolock ( nolock ) } ";
        const std::string view2 = " staffdb.dbo.view_employees {nolock2 ( nolock ) } ";
        const std::string view3 = " staffdb.dbo.view_employees {nolock3 ( nolock ) } ";
        // With department, the text continues into a union over supervisors and needs its own
        // lab_code2, func_group2 and dismissed2 captures, since a capture under a repeated name
        // would overwrite the earlier value.
        s.push_back({SelectKind::EmployeeList,
                     compilePattern(
                         "select * from" + view + "where lab_code = @lab_code " +
                         "{active and dismissed = @dismissed } " +
                         "{department and ( func_group is not null and func_group = @func_group ) "
                         "union select * from" +
                         view2 + "where emp_num in ( select distinct supervisor_id from" + view3 +
                         "where lab_code = @lab_code2 "
                         "and ( func_group is not null and func_group = @func_group2 ) "
                         "{active2 and dismissed = @dismissed2 } ) } "
                         "order by job_desc , full_name")});
        return s;
    }();
    return shapes;
}

// Accepts one trailing semicolon; a second one, or any other token, means the text does not end
// here.
bool atEnd(const std::vector<Token>& tokens, std::size_t pos) {
    if (tokens[pos].kind == TokenKind::Symbol && tokens[pos].text == ";") ++pos;
    return tokens[pos].kind == TokenKind::End;
}

// Clamps pos into range and steps back off the End token, so "select * from" is reported near
// from; with only an End token, pos stays 0.
SqlError errorAt(const std::vector<Token>& tokens, std::size_t pos) {
    if (pos >= tokens.size()) pos = tokens.size() - 1;
    if (tokens[pos].kind == TokenKind::End && pos > 0) --pos;
    return syntaxErrorNear(nearText(tokens[pos]));
}

// Each shape gets a fresh Matcher and MatchState, and the continuation accepts only when the
// tokens run out (after an optional ;), so a shape matching just a prefix is no match.
Statement parseSelect(const std::vector<Token>& tokens) {
    std::size_t furthest = 0;
    for (const SelectShape& shape : selectShapes()) {
        Matcher m(tokens);
        MatchState st;
        bool ok = m.match(shape.pattern, 0, 0, st,
                          [&](std::size_t p, MatchState&) { return atEnd(tokens, p); });
        if (ok) {
            SelectQuery q;
            q.kind = shape.kind;
            q.values = std::move(st.values);
            q.words = std::move(st.words);
            q.present = std::move(st.present);
            return q;
        }
        // The furthest point over all shapes is kept, so the error names the token where the
        // closest shape stopped.
        if (m.furthest() > furthest) furthest = m.furthest();
    }
    // Name the object when the text reads "select ... from <name>" with a name we do not have.
    for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
        // Only the first from followed by a name is examined, because the loop breaks after it.
        // The dotted name is joined from single-dot parts, and only its last part is compared
        // case-insensitively with the known objects: "select * from dbo.Foo" gives 208 "Invalid
        // object name 'dbo.Foo'.", while a known table with the wrong shape falls through to the
        // syntax error.
        if (isWord(tokens[i], "from") && tokens[i + 1].kind == TokenKind::Identifier) {
            std::string name = tokens[i + 1].text;
            std::size_t k = i + 2;
            while (k + 1 < tokens.size() && tokens[k].kind == TokenKind::Symbol &&
                   tokens[k].text == "." && tokens[k + 1].kind == TokenKind::Identifier) {
                name += "." + tokens[k + 1].text;
                k += 2;
            }
            static const char* known[] = {"documents", "instrument_batch_log",
                                          "lab_software_settings", "view_employees",
                                          "tbl_testgroup_count"};
            std::string last = toLower(
                name.substr(name.rfind('.') == std::string::npos ? 0 : name.rfind('.') + 1));
            bool isKnown = false;
            for (const char* k2 : known) isKnown = isKnown || last == k2;
            if (!isKnown) return SqlError{208, 16, "Invalid object name '" + name + "'."};
            break;
        }
    }
    return errorAt(tokens, furthest);
}

// Called with pos on the first name token, after any exec word. Two dots in a row add an empty
// part, so lab..proc gives parts {"lab", "", "proc"} and writtenName "lab..proc".
Statement parseCall(const std::vector<Token>& tokens, std::size_t pos) {
    ExecCall call;
    // Name: part (. part)*, with empty middle parts allowed (lab..proc).
    if (tokens[pos].kind != TokenKind::Identifier) return errorAt(tokens, pos);
    call.nameParts.push_back(tokens[pos].text);
    call.writtenName = tokens[pos].text;
    ++pos;
    while (tokens[pos].kind == TokenKind::Symbol && tokens[pos].text == ".") {
        ++pos;
        if (tokens[pos].kind == TokenKind::Symbol && tokens[pos].text == ".") {
            call.nameParts.push_back("");
            call.writtenName += ".";
            continue;
        }
        if (tokens[pos].kind != TokenKind::Identifier) return errorAt(tokens, pos);
        call.nameParts.push_back(tokens[pos].text);
        call.writtenName += "." + tokens[pos].text;
        ++pos;
    }
    // Names of up to four parts are accepted; a longer one is reported at its last name token.
    if (call.nameParts.size() > 4) return errorAt(tokens, pos - 1);
    if (atEnd(tokens, pos)) return call;
    // Once a named argument appears, every later one must be named too; otherwise the result is
    // error 119 with the 1-based position, so "exec p @a = 1, 2" reports parameter number 2.
    bool namedSeen = false;
    while (true) {
        Argument arg;
        if (tokens[pos].kind == TokenKind::Variable) {
            arg.name = tokens[pos].text;
            ++pos;
            if (!(tokens[pos].kind == TokenKind::Symbol && tokens[pos].text == "="))
                return errorAt(tokens, pos);
            ++pos;
            namedSeen = true;
        } else if (namedSeen) {
            return SqlError{119, 15,
                            "Must pass parameter number " + std::to_string(call.args.size() + 1) +
                                " and subsequent parameters as '@name = value'. After the form "
                                "'@name = value' has been used, all subsequent parameters must "
                                "be passed in the form '@name = value'."};
        }
        // allowWord is true here, so bare words and default are accepted as values, unlike in
        // SELECT patterns. valueBegin and valueEnd span the value's first to last token, so for -5
        // they include the sign.
        std::size_t used = readLiteral(tokens, pos, &arg.value, true);
        if (used == 0) return errorAt(tokens, pos);
        arg.valueBegin = tokens[pos].offset;
        arg.valueEnd = tokens[pos + used - 1].end;
        pos += used;
        // An output or out marker after a value is consumed but not recorded.
        if (isWord(tokens[pos], "output") || isWord(tokens[pos], "out")) ++pos;
        call.args.push_back(std::move(arg));
        // After a trailing comma, readLiteral meets the End token and fails, and errorAt then
        // points at the comma.
        if (tokens[pos].kind == TokenKind::Symbol && tokens[pos].text == ",") {
            ++pos;
            continue;
        }
        if (atEnd(tokens, pos)) return call;
        return errorAt(tokens, pos);
    }
}

}  // namespace

// Only the final token is checked for Invalid. A string starting with a quote or N-quote that
// never closes gives error 105, quoting the text after the opening quote; any other invalid token
// gives error 102 near it.
Statement parse(const std::string& text) {
    std::vector<Token> tokens = tokenize(text);
    const Token& last = tokens.back();
    if (last.kind == TokenKind::Invalid) {
        if (!last.text.empty() &&
            (last.text[0] == '\'' || ((last.text[0] == 'N' || last.text[0] == 'n') &&
                                      last.text.size() > 1 && last.text[1] == '\''))) {
            std::string rest = last.text.substr(last.text[0] == '\'' ? 1 : 2);
            return SqlError{105, 15,
                            "Unclosed quotation mark after the character string '" + rest + "'."};
        }
        return syntaxErrorNear(nearText(last));
    }
    std::size_t pos = 0;
    if (tokens[pos].kind == TokenKind::End) return SetOption{};  // empty batch: nothing to do
    if (isWord(tokens[pos], "exec") || isWord(tokens[pos], "execute")) {
        ++pos;
        // A lone exec is reported near exec itself, because errorAt steps back from End.
        if (tokens[pos].kind == TokenKind::End) return errorAt(tokens, pos);
        return parseCall(tokens, pos);
    }
    if (isWord(tokens[pos], "select")) return parseSelect(tokens);
    if (isWord(tokens[pos], "set")) {
        // pos is still 0 here, so index 1 is the word after set; nothing after that word is
        // checked.
        if (tokens[1].kind != TokenKind::Identifier) return errorAt(tokens, 1);
        return SetOption{};
    }
    // A statement starting with any of these words is rejected with error 156, naming the word in
    // lowercase.
    static const char* keywords[] = {"insert", "update",  "delete", "drop",     "create", "alter",
                                     "from",   "where",   "and",    "or",       "union",  "order",
                                     "begin",  "declare", "use",    "truncate", "if",     "while"};
    for (const char* k : keywords) {
        if (isWord(tokens[pos], k)) {
            return SqlError{
                156, 15, "Incorrect syntax near the keyword '" + toLower(tokens[pos].text) + "'."};
        }
    }
    // A bare identifier is treated as a call without exec, so "labrack.dbo.p 1" parses the same as
    // "exec labrack.dbo.p 1".
    if (tokens[pos].kind == TokenKind::Identifier) return parseCall(tokens, pos);
    return errorAt(tokens, pos);
}

}  // namespace sql
