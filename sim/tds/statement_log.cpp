#include "tds/statement_log.h"

#include <cctype>
#include <cerrno>
#include <cstring>

namespace tds {

namespace {
bool isWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '@' || c == '#' ||
           c == '$';
}
}  // namespace

std::string maskSecrets(std::string_view s) {
    static constexpr std::string_view kName = "@userpassword";
    std::string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        bool hit = s.size() - i >= kName.size() &&
                   (i + kName.size() == s.size() || !isWordChar(s[i + kName.size()]));
        for (std::size_t k = 0; hit && k < kName.size(); ++k)
            hit = std::tolower(static_cast<unsigned char>(s[i + k])) == kName[k];
        if (!hit) {
            out.push_back(s[i++]);
            continue;
        }
        std::size_t j = i + kName.size();
        while (j < s.size() && std::isspace(static_cast<unsigned char>(s[j]))) ++j;
        if (j >= s.size() || s[j] != '=') {
            out.append(s.substr(i, j - i));
            i = j;
            continue;
        }
        ++j;
        while (j < s.size() && std::isspace(static_cast<unsigned char>(s[j]))) ++j;
        out.append(s.substr(i, j - i));
        std::size_t v = j;
        if (v < s.size() && (s[v] == 'N' || s[v] == 'n') && v + 1 < s.size() && s[v + 1] == '\'')
            ++v;
        if (v < s.size() && s[v] == '\'') {
            // Quoted literal: '' inside stands for one apostrophe.
            ++v;
            while (v < s.size()) {
                if (s[v] == '\'') {
                    if (v + 1 < s.size() && s[v + 1] == '\'') {
                        v += 2;
                        continue;
                    }
                    ++v;
                    break;
                }
                ++v;
            }
        } else {
            while (v < s.size() && s[v] != ',' && s[v] != ';' &&
                   !std::isspace(static_cast<unsigned char>(s[v])))
                ++v;
        }
        if (v > j) out.append("'*****'");
        i = v;
    }
    return out;
}

std::string escapeLogLine(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 8);
    for (char c : s) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out.push_back(c);
        }
    }
    return out;
}

StatementLog::~StatementLog() {
    if (file_) std::fclose(file_);
}

bool StatementLog::open(const std::string& path, std::string* error) {
    file_ = std::fopen(path.c_str(), "a");
    if (!file_) {
        if (error) *error = path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

void StatementLog::write(std::string_view statement) {
    if (!file_) return;
    std::string line = escapeLogLine(maskSecrets(statement));
    line.push_back('\n');
    std::lock_guard lock(mutex_);
    std::fwrite(line.data(), 1, line.size(), file_);
    std::fflush(file_);
}

}  // namespace tds
