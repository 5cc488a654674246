// The statement log: every batch text as received, one statement per line, with the
// passwords masked (logtext::maskSecrets). Backslash, newline and carriage return inside a
// statement are written as \\, \n and \r so that one line is always one statement.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

namespace tds {

// The one-line form written to the log.
std::string escapeLogLine(std::string_view statement);

class StatementLog {
public:
    StatementLog() = default;
    ~StatementLog();
    StatementLog(const StatementLog&) = delete;
    StatementLog& operator=(const StatementLog&) = delete;
    bool open(const std::string& path, std::string* error);
    bool enabled() const { return file_ != nullptr; }
    void write(std::string_view statement);

private:
    std::mutex mutex_;
    std::FILE* file_ = nullptr;
};

}  // namespace tds
