#include "lims/secrets.h"

#include <utility>
#include <variant>
#include <vector>

#include "ascii.h"
#include "sql/lexer.h"
#include "sql/parser.h"

namespace lims {

namespace {

constexpr const char* kProcedure = "validate_password";
constexpr const char* kParameter = "UserPassword";
constexpr std::size_t kPosition = 1;  // @source, @UserPassword, @labcode
constexpr std::string_view kMask = "'*****'";

using Spans = std::vector<std::pair<std::size_t, std::size_t>>;

Spans callSpans(const sql::ExecCall& call) {
    Spans spans;
    const bool validate = ascii::iequals(call.nameParts.back(), kProcedure);
    for (std::size_t k = 0; k < call.args.size(); ++k) {
        const sql::Argument& a = call.args[k];
        const bool secret =
            a.name.empty() ? validate && k == kPosition : ascii::iequals(a.name, kParameter);
        const auto kind = a.value.kind;
        if (secret && kind != sql::Literal::Kind::Null && kind != sql::Literal::Kind::Default)
            spans.emplace_back(a.valueBegin, a.valueEnd);
    }
    return spans;
}

// A text the engine would refuse may still carry a password: after a mention of the procedure
// or the parameter, every token but symbols and variables is masked up to the next ';'.
Spans fallbackSpans(const std::string& text) {
    Spans spans;
    bool after = false;
    for (const sql::Token& t : sql::tokenize(text)) {
        if (t.kind == sql::TokenKind::End) break;
        if (t.kind == sql::TokenKind::Symbol && t.text == ";") after = false;
        if (!after) {
            after = (t.kind == sql::TokenKind::Identifier && ascii::iequals(t.text, kProcedure)) ||
                    (t.kind == sql::TokenKind::Variable && ascii::iequals(t.text, kParameter));
            continue;
        }
        if (t.kind != sql::TokenKind::Symbol && t.kind != sql::TokenKind::Variable)
            spans.emplace_back(t.offset, t.end);
    }
    return spans;
}

}  // namespace

std::string maskSecrets(std::string_view statement) {
    const std::string text(statement);
    const sql::Statement st = sql::parse(text);
    const auto* call = std::get_if<sql::ExecCall>(&st);
    const Spans spans = call ? callSpans(*call) : fallbackSpans(text);
    if (spans.empty()) return text;
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    for (const auto& [begin, end] : spans) {
        if (begin < at || end < begin || end > text.size()) continue;
        out.append(text, at, begin - at);
        out.append(kMask);
        at = end;
    }
    out.append(text, at, std::string::npos);
    return out;
}

}  // namespace lims
