// The settings file: values read whole (a ';' inside the connection string included), every
// problem said once at start with the file and the key, and a warning when the file holding the
// LIMS password is readable by every user.
#include "common/settings.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <future>

#include "support/marking_translator.h"
#include "support/station_settings.h"

namespace {

// Every quoted or unquoted form in the first test must give this whole string; its ';' separators
// are why the reader must not cut the value at the first ';'.
const QString kDesign = QStringLiteral("DSN=LIMSLINK_ODBC;UID=labclient;PWD=s3cret;QuotedID=No");

// Each test gets its own temporary folder, so the file it writes and the folder modes it changes
// go away with it.
struct SettingsFile : ::testing::Test {
    QTemporaryDir dir;
    QString path;
    void SetUp() override { path = dir.filePath(QStringLiteral("pcbench.ini")); }
    // Replaces the whole file with bytes, sets its permission bits to mode and parses it. The
    // default 0600 is owner-only, so no readability or change warning is added unless a test asks
    // for one.
    pcb::StationSettings load(const QByteArray& bytes, mode_t mode = 0600) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        ::chmod(QFile::encodeName(path).constData(), mode);
        return pcb::StationSettings::load(path);
    }
};

TEST_F(SettingsFile, TheConnectionStringIsReadWholeQuotedOrNot) {
    // One setting spelt four ways: bare; double-quoted; quoted with CRLF line ends and blanks
    // after the closing quote; and after a byte order mark, ';' and '#' comment lines and spaces
    // around key, '=' and value.
    const char* const forms[] = {
        "[database]\nconnection_string = DSN=LIMSLINK_ODBC;UID=labclient;PWD=s3cret;QuotedID=No\n",
        "[database]\nconnection_string=\"DSN=LIMSLINK_ODBC;UID=labclient;PWD=s3cret;QuotedID="
        "No\"\n",
        "[database]\r\nconnection_string = "
        "\"DSN=LIMSLINK_ODBC;UID=labclient;PWD=s3cret;QuotedID=No\""
        "  \r\n",
        "\xEF\xBB\xBF; station\n# settings\n[database]\n"
        "  connection_string   =   DSN=LIMSLINK_ODBC;UID=labclient;PWD=s3cret;QuotedID=No   \n",
    };
    for (const char* form : forms) {
        SCOPED_TRACE(form);
        const auto s = load(form);
        EXPECT_EQ(s.connectionString, kDesign);
        // A clean file leaves problems empty, and startupAlertText is then empty too, so no alert
        // is shown.
        EXPECT_TRUE(s.problems.isEmpty()) << s.startupAlertText().toStdString();
        EXPECT_EQ(s.startupAlertText(), QString());
    }
    // A braced password is the driver's business: the string is handed over as written.
    EXPECT_EQ(load("[database]\nconnection_string = DSN=X;PWD={pa;ss}}w} ;QuotedID=No\n")
                  .connectionString,
              QStringLiteral("DSN=X;PWD={pa;ss}}w} ;QuotedID=No"));
    // Escapes inside quotes: a password with a quote and a backslash.
    EXPECT_EQ(load("[database]\nconnection_string = \"DSN=X;PWD=a\\\"b\\\\c;\"\n").connectionString,
              QStringLiteral("DSN=X;PWD=a\"b\\c;"));
}

TEST_F(SettingsFile, OtherKeysAreReadAsWritten) {
    const auto s = load(
        "[database]\nconnection_string=DSN=X\nconnect_timeout = 45\nconnection_reuse_seconds = 0\n"
        "[paths]\nimages_folder=/srv/images,2;x\n"
        "[documents]\nserver_host=docs.example\nbrowser_command=/usr/bin/env open --new\n"
        "[station]\nidle_lock_seconds=300\nlanguage = de_AT\n");
    EXPECT_EQ(s.imagesFolder, QStringLiteral("/srv/images,2;x"));
    EXPECT_EQ(s.documentServerHost, QStringLiteral("docs.example"));
    // browser_command is split at spaces into the program and its arguments.
    EXPECT_EQ(s.browserCommand, (QStringList{QStringLiteral("/usr/bin/env"), QStringLiteral("open"),
                                             QStringLiteral("--new")}));
    EXPECT_EQ(s.idleLockSeconds, 300);
    EXPECT_EQ(s.language, QStringLiteral("de_AT"));
    EXPECT_EQ(s.connectTimeoutSeconds, 45);
    // 0 is a valid reuse time and is kept; the next line shows 5 when the key is absent.
    EXPECT_EQ(s.connectionReuseSeconds, 0);
    EXPECT_TRUE(s.problems.isEmpty()) << s.startupAlertText().toStdString();
    EXPECT_EQ(load("[database]\nconnection_string=DSN=X\n").connectionReuseSeconds, 5);
}

// What cannot be read is said (file, key or line), never guessed at, and never quotes a value.
TEST_F(SettingsFile, EveryProblemIsNamedInTheOneStartUpAlert) {
    struct Case {
        const char* name;
        QByteArray bytes;
        std::vector<const char*> said;  // pieces of the alert
        // True where the problems lie elsewhere and the connection string is still taken.
        bool configured;                // the connection string is still used
    };
    // The last case mixes problems. connect_timeout = 0 is outside 1 to 3600. connection_string
    // appears twice and the later line wins. It also has a garbled line, an unclosed section
    // header, idle values that are not whole numbers or are negative, a language name instead of a
    // code and a fractional reuse time.
    const std::vector<Case> cases = {
        {"unclosed quote",
         "[database]\nconnection_string = \"DSN=X;PWD=s3cret\n",
         {"[database] connection_string (line 2) cannot be read whole", "never closed",
          "LIMS login is not configured"},
         false},
        {"text after the closing quote",
         "[database]\nconnection_string = \"DSN=X;PWD=s3cret\";QuotedID=No\n",
         {"[database] connection_string (line 2) cannot be read whole", "closing quote",
          "LIMS login is not configured"},
         false},
        {"no connection string",
         "[paths]\nimages_folder=/x\n",
         {"The LIMS login is not configured: [database] connection_string is missing"},
         false},
        {"binary file",
         QByteArray("[database]\nconnection_string = DSN=X;PWD=s3cret\n") +
             QByteArray("\0\x01\x02", 3),
         {"not a text file", "LIMS login is not configured"},
         false},
        {"not UTF-8",
         "[database]\nconnection_string = DSN=X;PWD=s3cret\xff\n",
         {"not a text file", "LIMS login is not configured"},
         false},
        {"garbled line, bad section, twice, bad idle value, bad connect timeout",
         "[database]\nconnect_timeout = 0\nconnection_string = DSN=X;PWD=old\nwhat is this\n"
         "connection_string = DSN=X;PWD=s3cret\n[station\nidle_lock_seconds = soon\n"
         "[station]\nidle_lock_seconds = -5\nlanguage = Deutsch\n[database]\n"
         "connection_reuse_seconds = 2.5\n",
         {"Line 4 is not a setting", "[database] connection_string is given twice (lines 3 and 5)",
          "line 5 is used", "Line 6 is not a [section] name",
          "[station] idle_lock_seconds is not a whole number",
          "[database] connect_timeout is not a whole number of seconds from 1 to 3600; the "
          "station waits 300 s",
          "[database] connection_reuse_seconds is not a whole number of seconds; a connection "
          "serves the next statement for 5 s.",
          "[station] language is not a language code such as de or es; the station speaks "
          "English."},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto s = load(c.bytes);
        const QString alert = s.startupAlertText();
        // Every alert opens with the file's path and a colon, before any problem.
        EXPECT_TRUE(alert.startsWith(QStringLiteral("Settings file ") + path + QLatin1Char(':')))
            << alert.toStdString();
        for (const char* piece : c.said)
            EXPECT_TRUE(alert.contains(QString::fromUtf8(piece))) << alert.toStdString();
        // A value is never quoted in the alert, so the password text must not appear even when its
        // own line is the one at fault.
        EXPECT_FALSE(alert.contains(QStringLiteral("s3cret")));
        EXPECT_EQ(s.connectionString.isEmpty(), !c.configured);
        if (c.configured) {
            EXPECT_EQ(s.connectionString, QStringLiteral("DSN=X;PWD=s3cret"));
        }
        // No case supplies a valid idle lock, so it stays 0. The rejected timeout 0 is replaced,
        // not clamped, by the 300 s default.
        EXPECT_EQ(s.idleLockSeconds, 0);
        EXPECT_EQ(s.connectTimeoutSeconds, 300);
    }
}

// A key or section the station does not know is no setting left at its default: each is
// named with its line (a misspelt idle lock is not an idle lock), never with its value.
TEST_F(SettingsFile, EverySectionAndKeyTheStationDoesNotKnowIsNamed) {
    // The file has a key before any section, and a bare connection string read as key DSN. It also
    // has a misspelt key, a misspelt section, a key containing a space, and [Station], which shows
    // that section names are matched with their case.
    const auto s = load(
        "idle_lock_seconds = 60\n"
        "[database]\n"
        "connection_string = DSN=X;PWD=s3cret\n"
        "DSN=LIMSLINK_ODBC;UID=labclient;PWD=s3cret\n"
        "[station]\n"
        "idle_lock_secnds = 60\n"
        "[staton]\n"
        "idle_lock_seconds = 60\n"
        "[paths]\n"
        "s3 cret=s3cret\n"
        "[Station]\n");
    EXPECT_EQ(s.problems,
              (QStringList{
                  QStringLiteral("idle_lock_seconds (line 1) stands before any [section]: it is "
                                 "not a setting the station knows; it was ignored."),
                  QStringLiteral("[database] DSN (line 4) is not a setting the station knows; it "
                                 "was ignored. A connection string belongs in [database] as "
                                 "connection_string = DSN=…"),
                  QStringLiteral("[station] idle_lock_secnds (line 6) is not a setting the "
                                 "station knows; it was ignored."),
                  QStringLiteral("[staton] (line 7) is not a section the station knows; the "
                                 "settings under it were ignored."),
                  QStringLiteral("Line 10 is not a setting the station knows; it was ignored."),
                  QStringLiteral("[Station] (line 11) is not a section the station knows; the "
                                 "settings under it were ignored."),
              }));
    // Both idle_lock_seconds lines sit outside a known [station] section, so neither sets the idle
    // lock.
    EXPECT_EQ(s.idleLockSeconds, 0);
    EXPECT_EQ(s.connectionString, QStringLiteral("DSN=X;PWD=s3cret"));
    EXPECT_FALSE(s.startupAlertText().contains(QStringLiteral("s3")));
}

// The alert holds every kind of problem: the first ones of the lines, how many more (all in
// the log), and the warnings about the login and the file whole at its end.
TEST_F(SettingsFile, TheAlertShowsTheFirstProblemsTheCountOfTheRestAndEveryWarning) {
    // 60 unknown keys under [station], plus mode 0644 on a file holding a password.
    QByteArray bytes = "[database]\nconnection_string = " + kDesign.toUtf8() + "\n[station]\n";
    for (int i = 0; i < 60; ++i) bytes += "idle_" + QByteArray::number(i) + " = 60\n";
    const auto s = load(bytes, 0644);
    // 61 problems: the 60 unknown keys and the readability warning, which is also kept in
    // warnings.
    ASSERT_EQ(s.problems.size(), 61);
    ASSERT_EQ(s.warnings.size(), 1);
    EXPECT_TRUE(s.warnings[0].contains(QStringLiteral("every user of this computer can read it")));
    const QStringList paragraphs = s.startupAlertText().split(QStringLiteral("\r\n\r\n"));
    // Split at blank CRLF lines: a heading, the first 8 line problems, one count paragraph (60 - 8
    // = 52 more) and the warning.
    ASSERT_EQ(paragraphs.size(), 1 + 8 + 1 + 1) << s.startupAlertText().toStdString();
    EXPECT_TRUE(paragraphs[1].startsWith(QStringLiteral("[station] idle_0 (line 4)")));
    EXPECT_TRUE(paragraphs[8].startsWith(QStringLiteral("[station] idle_7 (line 11)")));
    EXPECT_EQ(paragraphs[9], QStringLiteral("… and 52 more problems of the file's lines, every "
                                            "one in the station log."));
    EXPECT_EQ(paragraphs[10], s.warnings[0]);

    // Exactly as many as the alert shows: no count.
    QByteArray eight = "[database]\nconnection_string = DSN=X\n";
    // Exactly eight junk lines fill the eight shown slots, so no count paragraph follows.
    for (int i = 0; i < 8; ++i) eight += "junk\n";
    EXPECT_FALSE(load(eight).startupAlertText().contains(QStringLiteral("more problems")));
}

// The file is read before the station knows its language (the file names it): its problems
// are said in the language installed afterwards, where the alert shows them, and stay English
// for the station log; a problem made of pieces is said in its pieces' translations.
TEST_F(SettingsFile, ProblemsAreShownInTheLanguageInstalledAfterReading) {
    // Mode 0666 adds the readability and change warnings to an unknown key, a junk line and a
    // non-numeric idle value.
    const auto s = load(
        "[database]\nconnection_string = DSN=X\n[paths]\nzz = 1\njunk\n"
        "[station]\nidle_lock_seconds = soon\n",
        0666);
    testsupport::MarkingTranslator translated;
    const auto m = &testsupport::MarkingTranslator::marked;
    const QString english = s.startupAlertText();
    // Called without an argument, startupAlertText gives the English built at load time, untouched
    // by the translator installed since.
    EXPECT_FALSE(english.contains(QStringLiteral("⟪"))) << english.toStdString();
    // problemsSaid keeps one entry for each problem, from which the translation is made on demand.
    EXPECT_EQ(s.problemsSaid.size(), s.problems.size());
    // Passing true translates each problem now.
    const QStringList shown = s.startupAlertText(true).split(QStringLiteral("\r\n\r\n"));
    ASSERT_EQ(shown.size(), 1 + s.problems.size()) << s.startupAlertText(true).toStdString();
    EXPECT_EQ(shown[0], m(QStringLiteral("Settings file %1:")).arg(path));
    // A composed problem is translated in pieces: the key-and-line piece and the outer sentence
    // separately, then joined with arg.
    EXPECT_EQ(shown[1], m(QStringLiteral("%1 is not a setting the station knows; it was ignored."))
                            .arg(m(QStringLiteral("[paths] zz (line 4)"))));
    EXPECT_EQ(shown[2], m(QStringLiteral("Line 5 is not a setting (key = value), a [section] or a "
                                         "comment; it was ignored.")));
    EXPECT_TRUE(shown[3].startsWith(QStringLiteral("⟪[station] idle_lock_seconds is not")));
    // The change warning for 0666 comes last.
    EXPECT_TRUE(shown.last().startsWith(QStringLiteral("⟪Every user of this computer can change")))
        << shown.last().toStdString();
    EXPECT_EQ(s.startupAlertText(), english);  // the English stays as it was
}

TEST_F(SettingsFile, MissingOrUnreadableFileSaysTheLoginIsNotConfigured) {
    // Missing file: one problem for the file and one for the missing login. imagesFolder still has
    // a non-empty default.
    const auto missing = pcb::StationSettings::load(dir.filePath(QStringLiteral("none.ini")));
    EXPECT_TRUE(missing.connectionString.isEmpty());
    EXPECT_EQ(missing.problems,
              (QStringList{QStringLiteral("The file does not exist."),
                           QStringLiteral("The LIMS login is not configured: [database] "
                                          "connection_string is missing or empty. No statement "
                                          "can reach the LIMS until it is set.")}));
    EXPECT_FALSE(missing.imagesFolder.isEmpty());

    // A folder where the file should be, and a file too large to be a settings file.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("pcbench.ini")));
    // A folder where the file should be cannot be read as a file, and the alert still says the
    // login is not configured.
    EXPECT_TRUE(pcb::StationSettings::load(path).startupAlertText().contains(
        QStringLiteral("LIMS login is not configured")));
    ASSERT_TRUE(QDir(dir.path()).rmdir(QStringLiteral("pcbench.ini")));

    // A named pipe where the file should be is no settings file either: said at once, never
    // waited on for a writer that may not come (the start-up used to hang in the open).
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    // Loading runs on another thread, so a blocking open of the pipe shows up as a timeout instead
    // of stopping the test run.
    auto fromPipe =
        std::async(std::launch::async, [this] { return pcb::StationSettings::load(path); });
    // Opening the write end without blocking lets a reader stuck in open return, so get() below
    // can finish.
    if (fromPipe.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Let the blocked reader go so the test ends.
        const int writer = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) ::close(writer);
        ADD_FAILURE() << "reading a named pipe as the settings file waits for a writer";
    }
    const auto pipe = fromPipe.get();
    EXPECT_TRUE(pipe.startupAlertText().contains(QStringLiteral("It is not a plain file")))
        << pipe.startupAlertText().toStdString();
    EXPECT_TRUE(pipe.connectionString.isEmpty());
    ASSERT_TRUE(QFile::remove(path));

    // 70000 bytes is over 65536, so the whole file is refused, although the connection string
    // stands on its first lines.
    const auto big = load("[database]\nconnection_string = DSN=X\n" + QByteArray(70000, ';'));
    EXPECT_TRUE(big.startupAlertText().contains(QStringLiteral("larger than 64 KiB")));
    EXPECT_TRUE(big.connectionString.isEmpty());
}

TEST_F(SettingsFile, AFileWithThePasswordReadableByEveryUserIsWarnedAbout) {
    const QByteArray withPassword = "[database]\nconnection_string = " + kDesign.toUtf8() + "\n";
    // 0644 lets every user read the password, but this is only warned about and the string is
    // still used.
    const auto open = load(withPassword, 0644);
    EXPECT_EQ(open.connectionString, kDesign);  // still used: a warning, not a refusal
    ASSERT_EQ(open.problems.size(), 1);
    EXPECT_TRUE(
        open.problems[0].contains(QStringLiteral("every user of this computer can read "
                                                 "it (mode 0644)")));
    // 0640 gives read access to the group only and raises nothing. The next line shows that a
    // string without a password raises nothing even at 0644.
    EXPECT_TRUE(load(withPassword, 0640).problems.isEmpty());
    EXPECT_TRUE(load("[database]\nconnection_string = DSN=X;Trusted_Connection=Yes\n", 0644)
                    .problems.isEmpty());
}

// Whoever can change the file can send the station to a server of their own: said in the same
// alert, and the file is still used.
TEST_F(SettingsFile, AFileOthersCanChangeIsWarnedAbout) {
    const QByteArray withPassword = "[database]\nconnection_string = " + kDesign.toUtf8() + "\n";
    const QByteArray trusted = "[database]\nconnection_string = DSN=X;Trusted_Connection=Yes\n";
    const QByteArray folder = QFile::encodeName(dir.path());
    struct Case {
        const char* name;
        QByteArray bytes;
        // Permission bits of the file and of its folder for the case.
        mode_t file, folder;
        std::vector<QByteArray> said;  // one piece of each problem, in order
    };
    const std::vector<Case> cases = {
        {"world-writable, holding the password",
         withPassword,
         0666,
         0700,
         {"every user of this computer can read it (mode 0666)",
          "Every user of this computer can change the file (mode 0666): anyone could point the "
          "station at a server of their own and collect the technicians' passwords."}},
        {"group-writable, no password in it",
         trusted,
         0660,
         0700,
         {"Every member of the file's group can change it (mode 0660)"}},
        {"in a folder everyone may write",
         trusted,
         0600,
         0777,
         {"Every user of this computer can replace the file: its folder " + folder +
          " can be written by all (mode 0777) and has no sticky bit"}},
        {"in a sticky folder", trusted, 0644, 01777, {}},
        {"only the owner may write", withPassword, 0640, 0755, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder mode is set to 0700 again right after loading, before any assertion can end
        // the case early, so the next case and the folder's removal start from owner-only access.
        ASSERT_EQ(::chmod(folder.constData(), c.folder), 0);
        const auto s = load(c.bytes, c.file);
        ::chmod(folder.constData(), 0700);
        EXPECT_FALSE(s.connectionString.isEmpty());  // still used
        ASSERT_EQ(s.problems.size(), static_cast<qsizetype>(c.said.size()))
            << s.startupAlertText().toStdString();
        for (size_t i = 0; i < c.said.size(); ++i)
            EXPECT_TRUE(s.problems[i].contains(QString::fromUtf8(c.said[i])))
                << s.problems[i].toStdString();
        // The station log repeats those about changing the file.
        EXPECT_EQ(s.writeWarnings, s.problems.mid(c.bytes == withPassword ? 1 : 0));
    }
}

TEST(Settings, TheInstalledFileGivesTheDesignedLogin) {
    const auto s = testsupport::installedSettings();
    EXPECT_EQ(s.connectionString,
              QStringLiteral("DSN=LIMSLINK_ODBC;UID=labclient;PWD=rb2716qm;QuotedID=No"));
}

TEST(Settings, RedactedConnectionStringHidesThePassword) {
    // Only the PWD value is replaced by five asterisks; the other pairs and their order stay.
    EXPECT_EQ(pcb::redactedConnectionString(
                  QStringLiteral("DSN=LIMSLINK_ODBC;UID=labclient;PWD=rb2716qm;QuotedID=No")),
              QStringLiteral("DSN=LIMSLINK_ODBC;UID=labclient;PWD=*****;QuotedID=No"));
    // The key keeps its case and the space before '='; everything after '=', the leading space
    // included, becomes the asterisks.
    EXPECT_EQ(pcb::redactedConnectionString(QStringLiteral("pwd = x")),
              QStringLiteral("pwd =*****"));
}

// A value in braces may hold ';' ("}}" is one '}'): the whole of it is the password, hidden
// whole, with its key or echoed bare by a driver.
TEST(Settings, ABracedPasswordIsHiddenWhole) {
    struct Case {
        const char* name;
        const char* connectionString;
        const char* text;  // "" = the connection string itself
        const char* want;
    };
    const Case cases[] = {
        {"plain", "DSN=X;UID=u;PWD=s3cret;QuotedID=No", "", "DSN=X;UID=u;PWD=*****;QuotedID=No"},
        {"braced with ;", "DSN=X;PWD={pa;ss};QuotedID=No", "", "DSN=X;PWD=*****;QuotedID=No"},
        {"braced with }} and ;=", "DSN=X;PWD={a}}b;c=d};UID=u", "", "DSN=X;PWD=*****;UID=u"},
        {"key in any case", "dsn=X;Pwd = {pa;ss} ;UID=u", "", "dsn=X;Pwd =*****;UID=u"},
        {"braces never closed", "DSN=X;PWD={pa;ss;UID=u", "", "DSN=X;PWD=*****"},
        {"PWD twice", "DSN=X;PWD=first;pwd={sec;ond}", "", "DSN=X;PWD=*****;pwd=*****"},
        {"echoed bare by the driver", "DSN=X;PWD={pa;ss}",
         "Login failed for user 'u' (pa;ss), tried {pa;ss}",
         "Login failed for user 'u' (*****), "
         "tried *****"},
        {"echoed bare as read or as written", "DSN=X;PWD={a}}b;c}",
         "password a}b;c or a}}b;c was refused", "password ***** or ***** was refused"},
        {"PWD twice, both echoed", "DSN=X;PWD=first;PWD={sec;ond}", "first, sec;ond",
         "*****, *****"},
        {"a PWD= in a driver message", "DSN=X;PWD={pa;ss}",
         "[Driver]connect DSN=X;UID=u;PWD={pa;ss};APP=pcbench failed",
         "[Driver]connect DSN=X;UID=u;PWD=*****;APP=pcbench failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString cs = QString::fromUtf8(c.connectionString);
        const QString text = *c.text ? QString::fromUtf8(c.text) : cs;
        // redactPassword takes the text to clean and the connection string that supplies the
        // password or passwords to hide.
        EXPECT_EQ(pcb::redactPassword(text, cs), QString::fromUtf8(c.want));
    }
}

// The key look-up reads braces the same way: a key inside a braced value is part of it.
TEST(Settings, KeysAreFoundOutsideBracedValuesOnly) {
    // DSN inside the braced PWD value is part of that value; the DSN pair after it is the one
    // found.
    EXPECT_EQ(pcb::dataSourceName(QStringLiteral("PWD={x;DSN=pa;ss};DSN=LIMS")),
              QStringLiteral("LIMS"));
    // A server key is accepted as the source name, and its braced value is returned without braces
    // or surrounding spaces.
    EXPECT_EQ(pcb::dataSourceName(QStringLiteral("server = {lims;1} ;PWD=x")),
              QStringLiteral("lims;1"));
    // With no source key, a fixed placeholder text is returned.
    EXPECT_EQ(pcb::dataSourceName(QStringLiteral("UID=u")),
              QStringLiteral("(unnamed data source)"));
    // holdsPassword is true only for a non-empty PWD value outside braces: "{;}" holds ';', while
    // "{}" and a blank value count as empty, and a PWD inside another braced value is no key.
    EXPECT_TRUE(pcb::holdsPassword(QStringLiteral("DSN=X;pwd={;}")));
    EXPECT_FALSE(pcb::holdsPassword(QStringLiteral("DSN=X;PWD={}")));
    EXPECT_FALSE(pcb::holdsPassword(QStringLiteral("DSN=X;PWD= ;UID=u")));
    EXPECT_FALSE(pcb::holdsPassword(QStringLiteral("DSN=X;UID={u;PWD=x}")));
}

}  // namespace

// [results]: every key read as written; a value that cannot be read keeps its default and is
// named in the start-up alert with its key.
TEST_F(SettingsFile, TheResultProfileIsReadAndItsBadKeysNamed) {
    const pcb::ResultProfile defaults;
    // With no [results] section, the defaults apply, such as this header for channel 6.
    EXPECT_EQ(load("[database]\nconnection_string = DSN=X\n").results.columnChannels[6],
              QStringLiteral(">=200um"));
    const auto s = load(
        "[database]\nconnection_string = DSN=X\n[results]\nfolder = /srv/counter/out\n"
        "file_pattern = *.txt\nencoding = ANSI\nseparator = tab\ndecimal_mark = ,\n"
        "skip_lines = 3\ncolumn_sample = Probe\ncolumn_5 = 5 µm\ncounts_per = 100 mL\n"
        "channels = differential\ndiscard_first_repeat = yes\nrepeat_spread = 2.5\n"
        "control_code = 18 / 16 / 13\ncontrol_tolerance = 0\n");
    EXPECT_TRUE(s.problems.isEmpty()) << s.startupAlertText().toStdString();
    const pcb::ResultProfile& p = s.results;
    EXPECT_EQ(p.folder, QStringLiteral("/srv/counter/out"));
    EXPECT_EQ(p.filePattern, QStringLiteral("*.txt"));
    EXPECT_EQ(p.encoding, pcb::ResultProfile::Encoding::Ansi);
    EXPECT_EQ(p.separator, QLatin1Char('\t'));
    EXPECT_EQ(p.decimalMark, QLatin1Char(','));
    EXPECT_EQ(p.skipLines, 3);
    EXPECT_EQ(p.columnSample, QStringLiteral("Probe"));
    EXPECT_EQ(p.columnChannels[1], QString::fromUtf8("5 µm"));
    // Only column_5 is given; it sets columnChannels[1], and the other headers keep their
    // defaults.
    EXPECT_EQ(p.columnChannels[0], defaults.columnChannels[0]);
    EXPECT_TRUE(p.per100mL);
    EXPECT_TRUE(p.differential);
    EXPECT_TRUE(p.discardFirstRepeat);
    EXPECT_EQ(p.repeatSpread, 2.5);
    // Spaces around the slashes are allowed, and the three numbers are kept in order.
    EXPECT_EQ(p.controlCode, (std::array<int, 3>{18, 16, 13}));
    // A tolerance of 0 is accepted, not treated as missing.
    EXPECT_EQ(p.controlTolerance, 0);

    // Each bad line is loaded alone under [results]. It must give exactly one problem that names
    // its key, and must leave the checked settings at their defaults.
    const struct {
        const char* line;
        const char* named;
    } bad[] = {
        {"encoding = latin9", "[results] encoding is neither utf-8 nor ansi"},
        {"separator = |", "[results] separator is not one of"},
        {"decimal_mark = '", "[results] decimal_mark is neither"},
        {"skip_lines = -1", "[results] skip_lines is not a whole number"},
        {"column_volume =", "[results] column_volume is empty"},
        {"counts_per = L", "[results] counts_per is neither"},
        {"channels = both", "[results] channels is neither"},
        {"discard_first_repeat = maybe", "[results] discard_first_repeat is neither"},
        {"repeat_spread = 1,5", "[results] repeat_spread is not a factor"},
        {"control_code = 17/15", "[results] control_code is not a code"},
        {"control_code = 17/15/29", "[results] control_code is not a code"},
        {"control_tolerance = one", "[results] control_tolerance is not"},
        {"column_2 = Repeat", "[results] column_repeat and column_2 name the same header"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.line);
        const auto t =
            load(QByteArray("[database]\nconnection_string = DSN=X\n[results]\n") + b.line + "\n");
        ASSERT_EQ(t.problems.size(), 1) << t.startupAlertText().toStdString();
        EXPECT_TRUE(t.problems.constFirst().startsWith(QString::fromUtf8(b.named)))
            << t.problems.constFirst().toStdString();
        EXPECT_EQ(t.results.columnChannels, defaults.columnChannels);
        EXPECT_EQ(t.results.controlCode, defaults.controlCode);
        EXPECT_EQ(t.results.repeatSpread, defaults.repeatSpread);
        EXPECT_EQ(t.results.columnRepeat, defaults.columnRepeat);
    }
}
