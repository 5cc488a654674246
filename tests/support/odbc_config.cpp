#include "support/odbc_config.h"

#include <glob.h>
#include <stdlib.h>

#include <fstream>
#include <stdexcept>

namespace testsupport {

namespace fs = std::filesystem;

namespace {
void writeText(const fs::path& path, const std::string& text) {
    const fs::path tmp = path.string() + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out) throw std::runtime_error("cannot write " + tmp.string());
    }
    fs::rename(tmp, path);
}
}  // namespace

std::string findTdsDriver() {
    const char* direct[] = {"/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so",
                            "/usr/lib/odbc/libtdsodbc.so", "/usr/local/lib/libtdsodbc.so",
                            "/usr/lib64/libtdsodbc.so"};
    for (const char* p : direct)
        if (fs::exists(p)) return p;
    glob_t g{};
    std::string found;
    if (::glob("/usr/lib/*/odbc/libtdsodbc.so*", 0, nullptr, &g) == 0 && g.gl_pathc > 0)
        found = g.gl_pathv[0];
    ::globfree(&g);
    if (found.empty())
        throw std::runtime_error("the FreeTDS ODBC driver libtdsodbc.so is not installed");
    return found;
}

void writeOdbcConfig(const fs::path& folder, int port, const std::string& caFile) {
    writeText(folder / "odbcinst.ini",
              "[ODBC]\nPooling = No\n\n[FreeTDS]\nDescription = FreeTDS\nDriver = " +
                  findTdsDriver() + "\n");
    const std::string global = "[global]\n\ttds version = 7.4\n\tclient charset = UTF-8\n";
    if (caFile.empty()) {
        writeText(folder / "odbc.ini",
                  "[LIMSLINK_ODBC]\nDriver = FreeTDS\nServer = 127.0.0.1\nPort = " +
                      std::to_string(port) + "\nTDS_Version = 7.4\nClientCharset = UTF-8\n");
        writeText(folder / "freetds.conf", global);
    } else {
        writeText(folder / "odbc.ini",
                  "[LIMSLINK_ODBC]\nDriver = FreeTDS\nServername = lims_sim\nTDS_Version = "
                  "7.4\nClientCharset = UTF-8\n");
        writeText(folder / "freetds.conf",
                  global + "\n[lims_sim]\n\thost = localhost\n\tport = " + std::to_string(port) +
                      "\n\ttds version = 7.4\n\tclient charset = UTF-8\n\tencryption = "
                      "require\n\tca file = " +
                      caFile + "\n\tcheck certificate hostname = yes\n");
    }
    ::setenv("ODBCSYSINI", folder.c_str(), 1);
    ::setenv("ODBCINI", (folder / "odbc.ini").c_str(), 1);
    ::setenv("FREETDSCONF", (folder / "freetds.conf").c_str(), 1);
}

namespace {
int g_stickyPort = 0;
}

int stickyPort() {
    return g_stickyPort;
}
void setStickyPort(int port) {
    g_stickyPort = port;
}

}  // namespace testsupport
