#include "common/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>

namespace pcb::wholefile {

namespace {
QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// What a mode names when it is not a regular file or a link; "" when it is one of those.
QString kindOf(mode_t mode) {
    if (S_ISREG(mode) || S_ISLNK(mode)) return {};
    if (S_ISDIR(mode)) return QStringLiteral("a folder");
    if (S_ISCHR(mode) || S_ISBLK(mode)) return QStringLiteral("a device");
    if (S_ISFIFO(mode)) return QStringLiteral("a named pipe");
    if (S_ISSOCK(mode)) return QStringLiteral("a socket");
    return QStringLiteral("not a regular file");
}

// Closes a descriptor when it goes out of scope.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};
}  // namespace

QString notAFileAt(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return {};
    return kindOf(st.st_mode);
}

Written write(const QString& folder, const QString& fileName, const QByteArray& bytes,
              const char* kind) {
    QByteArray dirPath = QFile::encodeName(folder);
    while (dirPath.size() > 1 && dirPath.endsWith('/')) dirPath.chop(1);
    Fd dir{::open(dirPath.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
    if (dir.fd < 0) {
        const int error = errno;
        struct stat st {};
        if (::lstat(dirPath.constData(), &st) == 0 && S_ISLNK(st.st_mode))
            return {false, QStringLiteral("The folder is a symbolic link; a file is written only "
                                          "into a real folder.")};
        return {false, systemError(error)};
    }

    // A new file of the folder's own, under a name nobody else has.
    QByteArray temp;
    Fd file;
    for (int attempt = 0; attempt < 100 && file.fd < 0; ++attempt) {
        temp = ".pcbench-" + QByteArray(kind) + "-" +
               QByteArray::number(QRandomGenerator::global()->generate64(), 16) + ".tmp";
        file.fd = ::openat(dir.fd, temp.constData(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (file.fd < 0 && errno != EEXIST) break;
    }
    if (file.fd < 0) return {false, systemError(errno)};

    const auto fail = [&](int error) {
        ::close(file.fd);
        file.fd = -1;
        ::unlinkat(dir.fd, temp.constData(), 0);
        return Written{false, systemError(error)};
    };
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(file.fd, p, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return fail(n < 0 ? errno : ENOSPC);
        p += n;
        left -= n;
    }
    if (::fsync(file.fd) != 0) return fail(errno);
    const int closed = ::close(file.fd);
    file.fd = -1;
    if (closed != 0) {
        const int error = errno;
        ::unlinkat(dir.fd, temp.constData(), 0);
        return {false, systemError(error)};
    }
    // The rename replaces a file or a link at the name and never follows a link; a device, a
    // pipe or a folder there is no file of ours to replace.
    const QByteArray name = QFile::encodeName(fileName);
    struct stat there {};
    if (::fstatat(dir.fd, name.constData(), &there, AT_SYMLINK_NOFOLLOW) == 0) {
        if (const QString what = kindOf(there.st_mode); !what.isEmpty()) {
            ::unlinkat(dir.fd, temp.constData(), 0);
            return {false, QStringLiteral("The name is taken by ") + what +
                               QStringLiteral(", not a regular file; it was left as it is.")};
        }
    }
    if (::renameat(dir.fd, temp.constData(), dir.fd, name.constData()) != 0) {
        const int error = errno;
        ::unlinkat(dir.fd, temp.constData(), 0);
        return {false, systemError(error)};
    }
    ::fsync(dir.fd);  // the new name on the disk too; the file itself is already there
    return {true, {}};
}

}  // namespace pcb::wholefile
