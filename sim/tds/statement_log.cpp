#include "tds/statement_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "logtext/log_line.h"
#include "logtext/statement_mask.h"

namespace tds {

std::string logLine(std::string_view statement) {
    return logtext::escapeLine(logtext::maskSecrets(statement), kMaxLine);
}

StatementLog::~StatementLog() {
    if (file_) std::fclose(file_);
}

bool StatementLog::open(const std::string& path, std::string* error) {
    // Created readable by its owner only: the statements name employees and their work.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) file_ = ::fdopen(fd, "a");
    if (!file_) {
        if (error) *error = path + ": " + std::strerror(errno);
        if (fd >= 0) ::close(fd);
        return false;
    }
    return true;
}

void StatementLog::write(std::string_view statement) {
    if (!file_) return;
    std::string line = logLine(statement);
    line.push_back('\n');
    std::lock_guard lock(mutex_);
    std::fwrite(line.data(), 1, line.size(), file_);
    std::fflush(file_);
}

}  // namespace tds
