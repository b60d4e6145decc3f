/*
 * Tests a store of text settings, held as section, key and value and saved as XML with one element
 * per section and one attribute per key. A typical test opens a store on a path in a temporary
 * directory, changes it and lets an inner scope end, because the destructor writes pending
 * changes. It then compares the bytes on disk or opens a second store on the same path and reads
 * the values back. Warnings are caught through a print hook and full-disk errors come from a file
 * size limit; both are process-wide, so their helpers undo them on scope exit.
 */
#include "tcPrintHooks.h"
#include "tcXmlIni.h"

#include "n8test.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Collects warning texts while it lives. The hook is a static function with no object behind it,
// so the list is static too, and two captures alive at once would share and clear the same lines.
struct tsWarnCapture {
    static std::vector<std::string>& lines() {
        static std::vector<std::string> captured;
        return captured;
    }
    static void hook(const char*, char* text) { lines().emplace_back(text); }
    tsWarnCapture() {
        // Emptied before the hook is set, so counts start at zero even when an earlier test left
        // lines behind.
        lines().clear();
        tc_print_hook_set(PRINT_WARN, hook);
    }
    ~tsWarnCapture() { tc_print_hook_set(PRINT_WARN, nullptr); }
};

// While alive, files of this process cannot grow past `bytes`: writes fail as on a full disk.
struct tsFileSizeLimit {
    // The limits found at construction, put back by the destructor.
    rlimit old{};
    explicit tsFileSizeLimit(rlim_t bytes) {
        // Growing a file past the limit raises SIGXFSZ, which ends the process by default. With
        // the signal ignored, the write call fails with an error that the store can handle.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old);
        // Only the soft limit changes. A lowered hard limit could not be raised again by an
        // ordinary user, and the destructor would fail to restore it.
        rlimit small = old;
        small.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~tsFileSizeLimit() {
        // The limit is lifted before the signal gets its deadly default back.
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, SIG_DFL);
    }
};

int mode_of(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    // Masks out the file type bits, so a regular file with st_mode 0100600 gives 0600. The -1
    // above cannot equal a real mode.
    return int(st.st_mode & 0777);
}

const char* const k_header = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

} // namespace

TEST(tcXmlIni, WritesSectionsInKeyOrderWithEscapedValues) {
    QTemporaryDir dir;
    const QString path = dir.filePath("n8pro.ini");
    {
        tcXmlIni ini(path);
        // Keys and sections go in against the alphabet, so the expected text shows sorted output
        // and not insertion order.
        ini.set_text("OPTIONS", "zeta", "1");
        ini.set_text("OPTIONS", "alpha", QString("a&b<c>d\"e'f"));
        ini.set_text("NETWORK", "ip", tcGString("10.0.0.1"));
        EXPECT_FALSE(QFile::exists(path)); // written on flush, not on set
    }
    EXPECT_EQ(n8test::read_file(path), QByteArray(k_header) + "<INI>\n"
                                                              "<NETWORK\n"
                                                              "    ip=\"10.0.0.1\"\n"
                                                              "/>\n"
                                                              "<OPTIONS\n"
                                                              "    alpha=\"a&amp;b&lt;c&gt;d&quot;"
                                                              "e'f\"\n"
                                                              "    zeta=\"1\"\n"
                                                              "/>\n"
                                                              "</INI>\n");

    tcXmlIni empty(dir.filePath("empty.ini"));
    EXPECT_EQ(empty.to_xml(), QByteArray(k_header) + "<INI>\n</INI>\n");
}

TEST(tcXmlIni, ValuesSurviveAWriteAndARead) {
    // An XML parser turns a raw tab or line break inside an attribute into a blank, so those
    // values survive only if written as character references. The text that already holds &amp;
    // survives only if its ampersand is escaped again.
    const QString values[] = {"&",
                              "<tag>",
                              "\"quoted\"",
                              "it's",
                              "&amp; already escaped",
                              "",
                              "  blanks  ",
                              "tab\there",
                              "two\nlines\r\n",
                              QString::fromUtf8("Ünïcødé €"),
                              "a=b;c:d/e\\f"};
    QTemporaryDir dir;
    const QString path = dir.filePath("rt.ini");
    {
        tcXmlIni ini(path);
        for (int i = 0; i < int(std::size(values)); ++i)
            ini.set_text("VALUES", QString("k%1").arg(i), values[i]);
        // A control character has no XML form; it is dropped and breaks nothing after it.
        ini.set_text("VALUES", "ctl",
                     QString("a\x01"
                             "b"));
        // ZLAST sorts after VALUES and so lies behind the control character in the file; finding
        // it proves that parsing went on past that point.
        ini.set_text("ZLAST", "key", "still here");
    }
    tcXmlIni back(path);
    // The default "missing" differs from every stored value, so the empty string under k5 cannot
    // be mistaken for a lost entry.
    for (int i = 0; i < int(std::size(values)); ++i)
        EXPECT_EQ(back.get_text("VALUES", QString("k%1").arg(i), "missing"), values[i]) << i;
    EXPECT_EQ(back.get_text("VALUES", "ctl", ""), "ab");
    EXPECT_EQ(back.get_text("ZLAST", "key", ""), "still here");
    EXPECT_FALSE(back.is_modified());
}

TEST(tcXmlIni, TypedValuesAndDefaults) {
    QTemporaryDir dir;
    tcXmlIni ini(dir.filePath("t.ini"));
    ini.set_int("N", "neg", -42);
    ini.set_bool("N", "on", true);
    ini.set_bool("N", "off", false);
    ini.set_float("N", "f", 1.5f);
    // The typed setters store plain text: booleans as 1 or 0 and floats with six decimals.
    EXPECT_EQ(ini.get_text("N", "neg", ""), "-42");
    EXPECT_EQ(ini.get_text("N", "on", ""), "1");
    EXPECT_EQ(ini.get_text("N", "off", ""), "0");
    EXPECT_EQ(ini.get_text("N", "f", ""), "1.500000");
    EXPECT_EQ(ini.get_int("N", "neg", 7), -42);
    EXPECT_TRUE(ini.get_bool("N", "on", false));
    EXPECT_FALSE(ini.get_bool("N", "off", true));
    EXPECT_FLOAT_EQ(ini.get_float("N", "f", 0.0f), 1.5f);

    // Missing entries give the defaults.
    EXPECT_EQ(ini.get_int("N", "none", 7), 7);
    EXPECT_TRUE(ini.get_bool("N", "none", true));
    EXPECT_FLOAT_EQ(ini.get_float("N", "none", 2.5f), 2.5f);
    EXPECT_EQ(ini.get_text("N", "none", "d"), "d");
    EXPECT_EQ(ini.get_gstring("N", "none", "g"), "g");

    // Stored text is read back the way atoi/atof read it, whatever the process locale.
    struct Case {
        const char* text;
        // Reading stops at the first character that does not fit an int, so "-0.5e1" gives 0 here
        // but -5 as a float. "99999999999" is too large and must clamp to INT_MAX.
        int as_int;
        float as_float;
    } cases[] = {{"12abc", 12, 12.0f},
                 {"abc", 0, 0.0f},
                 {" 3.75", 3, 3.75f},
                 {"+8", 8, 8.0f},
                 {"99999999999", INT_MAX, 1e11f},
                 {"-0.5e1", 0, -5.0f}};
    for (const auto& c : cases) {
        ini.set_text("P", "v", c.text);
        EXPECT_EQ(ini.get_int("P", "v", -1), c.as_int) << c.text;
        EXPECT_FLOAT_EQ(ini.get_float("P", "v", -1.0f), c.as_float) << c.text;
        // The boolean follows the int reading: "-0.5e1" is false although its float value is not
        // zero.
        EXPECT_EQ(ini.get_bool("P", "v", true), c.as_int != 0) << c.text;
    }
}

TEST(tcXmlIni, CallerBufferIsTruncatedAndAlwaysTerminated) {
    tcXmlIni ini;
    ini.set_text("S", "ascii", "abcdef");
    ini.set_text("S", "utf8", QString::fromUtf8("aé")); // é is two bytes
    struct Case {
        const char* key;
        // The size counts the terminator. With 3, "aé" has room for two bytes, but é would need
        // bytes two and three, so it is dropped whole and "a" remains; 4 holds everything. A
        // default is cut the same way, "def" to "de".
        size_t n;
        const char* want;
    } cases[] = {{"ascii", 4, "abc"}, {"ascii", 1, ""},  {"ascii", 64, "abcdef"},
                 {"utf8", 3, "a"},    {"utf8", 4, "aé"}, {"missing", 3, "de"}};
    for (const auto& c : cases) {
        char buf[64];
        // The filler makes a missing terminator show, as the compared string would run on into X
        // characters.
        std::memset(buf, 'X', sizeof buf);
        ini.get_text("S", c.key, "def", buf, c.n);
        EXPECT_STREQ(buf, c.want) << c.key << " " << c.n;
    }
    // With size 0 there is no room even for a terminator, so nothing may be written.
    char untouched = 'X';
    ini.get_text("S", "ascii", "def", &untouched, 0);
    EXPECT_EQ(untouched, 'X');
}

TEST(tcXmlIni, DisabledStoreGivesDefaultsAndWritesNothing) {
    QTemporaryDir dir;
    const QString path = dir.filePath("d.ini");
    const QByteArray original = QByteArray(k_header) + "<INI>\n<S\n    k=\"file\"\n/>\n</INI>\n";
    ASSERT_TRUE(n8test::write_file(path, original));
    {
        tcXmlIni ini(path, true);
        EXPECT_TRUE(ini.is_disabled());
        EXPECT_EQ(ini.get_text("S", "k", "def"), "def");
        ini.set_text("S", "k", "new");
        ini.set_int("S", "n", 3);
        // A disabled store still notes that it was changed, although reads keep giving the
        // default; flush clears that mark without touching the file.
        EXPECT_TRUE(ini.is_modified());
        EXPECT_EQ(ini.get_int("S", "n", 9), 9);
        ini.flush();
        EXPECT_FALSE(ini.is_modified());
        ini.set_text("S", "k", "again"); // and once more for the destructor
    }
    EXPECT_EQ(n8test::read_file(path), original);

    { tcXmlIni(dir.filePath("never.ini"), true).set_text("S", "k", "v"); }
    EXPECT_FALSE(QFile::exists(dir.filePath("never.ini")));
}

TEST(tcXmlIni, ReadingKeepsEntriesBeforeAnErrorAndTakesEveryElementButIni) {
    QTemporaryDir dir;
    const QString path = dir.filePath("r.ini");
    // Over 1000 bytes of good entries, so the error sits in a later read chunk.
    QByteArray text = QByteArray(k_header) + "<INI>\n<A\n";
    // Both %1 take the same two-digit number, so i = 7 gives key07="value 07". Sixty lines of 21
    // bytes make 1260 bytes.
    for (int i = 0; i < 60; ++i)
        text += QString("    key%1=\"value %1\"\n").arg(i, 2, 10, QChar('0')).toUtf8();
    // The tag of D breaks off at a stray "<". E is well formed but comes after the error, so it
    // has to be lost.
    text += "/>\n<B x=\"1\"><C y=\"2\"/></B>\n<B x=\"3\"/>\n<INI z=\"no\"/>\n"
            "<N:s c=\"5\"/><:x a=\"1\"/><INI:y b=\"2\"/>\n"
            "<D broken=\"1\" <oops/>\n<E lost=\"1\"/>\n</INI>\n";
    ASSERT_GT(text.indexOf("<D"), 1000);
    ASSERT_TRUE(n8test::write_file(path, text));

    // Hooked before the store is built, so that a warning from the constructor's read is caught.
    tsWarnCapture capture;
    tcXmlIni ini(path);
    EXPECT_EQ(ini.get_text("A", "key00", ""), "value 00");
    EXPECT_EQ(ini.get_text("A", "key59", ""), "value 59");
    EXPECT_EQ(ini.get_int("B", "x", 0), 3); // the later element overwrites
    EXPECT_EQ(ini.get_int("C", "y", 0), 2); // nesting does not matter
    EXPECT_EQ(ini.get_text("INI", "z", "none"), "none");
    EXPECT_EQ(ini.get_text("E", "lost", "none"), "none");
    // Element names with a colon cannot be written back as read; they are left out.
    EXPECT_EQ(ini.get_int("N", "s:c", 0), 0);
    // Sixty keys of A plus one each for B and C; the attribute of the unfinished D does not count.
    EXPECT_EQ(ini.entries().size(), 60u + 2u);
    // What was read is written so that it reads back the same.
    ASSERT_TRUE(n8test::write_file(dir.filePath("copy.ini"), ini.to_xml()));
    EXPECT_EQ(tcXmlIni(dir.filePath("copy.ini")).entries(), ini.entries());
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_NE(capture.lines()[0].find("Parse error at line"), std::string::npos);

    // A missing file is an empty store, quietly.
    tcXmlIni none(dir.filePath("none.ini"));
    EXPECT_TRUE(none.entries().empty());
    EXPECT_EQ(capture.lines().size(), 1u);
}

TEST(tcXmlIni, FlushesWhenModifiedOnReopenAndOnDestruction) {
    QTemporaryDir dir;
    const QString first = dir.filePath("first.ini");
    const QString second = dir.filePath("second.ini");
    {
        tcXmlIni ini(first);
        ini.flush();
        EXPECT_FALSE(QFile::exists(first)); // nothing changed, nothing written
        ini.set_int("S", "n", 1);
        ini.open(second); // the first file gets its change before the switch
        EXPECT_TRUE(QFile::exists(first));
        // The value 1 belongs to the first file; open drops it and does not carry it into the
        // second.
        EXPECT_EQ(ini.get_int("S", "n", 0), 0);
        ini.set_int("S", "n", 2);
    }
    EXPECT_EQ(tcXmlIni(first).get_int("S", "n", 0), 1);
    EXPECT_EQ(tcXmlIni(second).get_int("S", "n", 0), 2);
}

TEST(tcXmlIni, FailedWriteKeepsTheOldFileAndWarnsOnce) {
    QTemporaryDir dir;
    const QString path = dir.filePath("n8pro.ini");
    {
        tcXmlIni ini(path);
        ini.set_text("S", "k", "old");
    }
    const QByteArray before = n8test::read_file(path);
    ASSERT_FALSE(before.isEmpty());

    tsWarnCapture capture;
    // Declared after the directory and the capture, so its destructor runs while both still exist.
    tcXmlIni ini(path);
    ini.set_text("S", "k", QString(5000, 'n'));
    {
        tsFileSizeLimit limit(64); // the write runs out of room part way
        ini.flush();
    }
    EXPECT_EQ(n8test::read_file(path), before);
    // No half-written helper file may stay behind in the directory.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList("n8pro.ini"));
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_NE(capture.lines()[0].find("settings not saved"), std::string::npos);
    EXPECT_NE(capture.lines()[0].find("n8pro.ini"), std::string::npos);

    // Still modified: the next flush tries again and succeeds.
    EXPECT_TRUE(ini.is_modified());
    ini.flush();
    EXPECT_FALSE(ini.is_modified());
    EXPECT_EQ(tcXmlIni(path).get_text("S", "k", ""), QString(5000, 'n'));

    if (::geteuid() != 0) { // permissions do not stop root
        // This forbids creating or renaming files in the directory, while the existing file itself
        // stays writable. The old value can therefore survive only if the store does not write in
        // place.
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        ini.set_text("S", "k", "blocked");
        ini.flush();
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner);
        EXPECT_EQ(tcXmlIni(path).get_text("S", "k", ""), QString(5000, 'n'));
        EXPECT_EQ(capture.lines().size(), 2u);
    }
}

TEST(tcXmlIni, PrivateStoreIsReadableByItsOwnerOnly) {
    QTemporaryDir dir;
    const QString fresh = dir.filePath("fresh.ini");
    const QString widened = dir.filePath("widened.ini");
    const QString shared = dir.filePath("shared.ini");
    // Two files exist beforehand with mode 0644, set by chmod so that the umask has no say; fresh
    // does not exist yet.
    ASSERT_TRUE(n8test::write_file(widened, ""));
    ASSERT_TRUE(n8test::write_file(shared, ""));
    ::chmod(QFile::encodeName(widened).constData(), 0644);
    ::chmod(QFile::encodeName(shared).constData(), 0644);
    for (const QString& path : {fresh, widened}) {
        tcXmlIni ini(path);
        ini.set_private(true);
        ini.set_text("S", "secret", "x");
    }
    {
        tcXmlIni ini(shared);
        ini.set_text("S", "plain", "x");
    }
    EXPECT_EQ(mode_of(fresh), 0600);
    EXPECT_EQ(mode_of(widened), 0600);
    EXPECT_EQ(mode_of(shared), 0644); // an ordinary store keeps what the file had
}

TEST(tcXmlIni, RefusesNamesThatWouldMakeTheFileUnreadable) {
    QTemporaryDir dir;
    const QString path = dir.filePath("names.ini");
    tsWarnCapture capture;
    {
        tcXmlIni ini(path);
        ini.set_text("GOOD", "first", "1");
        const std::pair<const char*, const char*> bad[] = {
            {"BAD SECTION", "k"}, {"INI", "k"}, {"A:B", "k"}, {"", "k"}, {"S", "1x"},
            {"S", "k y"},         {"S", "a&b"}, {"S", ""},    {"S", "é"}};
        for (const auto& [section, key] : bad)
            ini.set_text(QString::fromUtf8(section), QString::fromUtf8(key), "v");
        // Each refused name gives one warning and stores nothing, while the pending change to GOOD
        // stays.
        EXPECT_EQ(capture.lines().size(), std::size(bad));
        EXPECT_TRUE(ini.is_modified());
        ini.set_text("GOOD", "ns:key", "2"); // a colon in the key is a valid name
        ini.set_text("ZZZ", "last", "3");
    }
    tcXmlIni back(path);
    EXPECT_EQ(back.entries().size(), 3u);
    EXPECT_EQ(back.get_int("GOOD", "first", 0), 1);
    EXPECT_EQ(back.get_int("GOOD", "ns:key", 0), 2);
    EXPECT_EQ(back.get_int("ZZZ", "last", 0), 3);
}
