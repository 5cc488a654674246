// The statement log: every batch text as received, one statement per line, with the
// passwords masked (logtext::maskSecrets) and escaped by logtext::escapeLine: one line is
// always one statement, and nothing a client sends can forge a line or change how a terminal
// shows the file. A line holds at most kMaxLine bytes; a longer one says how much was cut.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

namespace tds {

inline constexpr std::size_t kMaxLine = 64 * 1024;

// The line written to the log for a statement (without its newline).
std::string logLine(std::string_view statement);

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
