// The script format: what the validator accepts and where it stops, and what the parser builds.

#include "tcCrc32.h"
#include "tcLbnScript.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using S = tcLbnScript;

// Validates a script held in memory. The copy is there because QBuffer takes a pointer to an array
// it could modify, which a const reference cannot give.
tsLbnValidation check(const QByteArray& text) {
    QByteArray copy = text;
    QBuffer b(&copy);
    b.open(QIODevice::ReadOnly);
    return S::validate(b, S::HEADER);
}

// This header includes its line end, unlike S::HEADER, which one case below uses to test a file
// that ends right after the header text.
QByteArray head() {
    return S::header_line();
}

QByteArray mkdir_block(const QByteArray& path) {
    return S::block("MKDIR", {path});
}

// The digits that follow the colon of an end line: the CRC of the content without line ends,
// padded to eight places, so a value of 0xAB becomes 000000AB. Scripts need the uppercase form;
// the lowercase one exists to be refused.
QByteArray crc_text(const QByteArray& content, bool lower) {
    const uint32_t crc = tcCrc32::calc(content.constData(), size_t(content.size()));
    const QByteArray hex = QByteArray::number(crc, 16).rightJustified(8, '0');
    return lower ? hex.toLower() : hex.toUpper();
}

struct tsCase {
    const char* name;
    QByteArray text;
    bool valid;
    qint64 line; // where an invalid script stops
};

} // namespace

TEST(LbnValidate, AcceptsAndRefusesAtTheRightLine) {
    const QByteArray m = mkdir_block("/opt/a"); // 3 lines
    // A digest that differs from the right one only in case: "abcdef" appears in it.
    QByteArray lower_path = "/opt/x";
    // A digest made of decimal digits alone reads the same in both cases and would prove nothing.
    // The loop tries up to 100 more paths until the digest contains an "a".
    for (int i = 0; !crc_text(lower_path, true).contains(QByteArray("a")) && i < 100; ++i)
        lower_path = "/opt/x" + QByteArray::number(i);
    // Lines count from 1 with the header as the first. For a BLOB inside MKDIR the header is 1,
    // MKDIR 2 and the offending BLOB 3. A wrong end line is reported at itself, and a file that
    // ends too early at its last line. An empty MKDIR block passes because the CRC of no bytes is
    // 00000000, while CHMOD without content is refused despite the same digits. FGET counts as a
    // blob source, so a SAVE may follow it.
    const tsCase cases[] = {
        {"header only", head(), true, 0},
        {"header without a line end", S::HEADER, true, 0},
        {"header plus a space", "SOLVANE N8 LBN UPGRADE \n" + m, false, 1},
        {"other header", "SOLVANE N9 LBN UPGRADE\n", false, 1},
        {"empty file", "", false, 1},
        {"blocks and text between them", head() + "note\n" + m + "\nmore\n" + S::reboot_block(),
         true, 0},
        {"CR LF line ends", QByteArray(head() + m).replace("\n", "\r\n"), true, 0},
        {"CRC in lowercase",
         head() + "MKDIR\n" + lower_path + "\n/MKDIR:" + crc_text(lower_path, true) + "\n", false,
         4},
        {"CRC of other bytes", head() + "MKDIR\n/opt/a\n/MKDIR:" + crc_text("/opt/b", false) + "\n",
         false, 4},
        {"end line of another block", head() + "MKDIR\n/opt/a\n/RMDIR:" + crc_text("/opt/a", false),
         false, 4},
        {"BLOB inside MKDIR", head() + "MKDIR\nBLOB\n", false, 3},
        {"end of file inside a block", head() + "MKDIR\n/opt/a\n", false, 3},
        {"end of file inside REBOOT", head() + "REBOOT\n", false, 2},
        {"end line outside a block", head() + "/MKDIR:00000000\n", false, 2},
        {"REBOOT content is not summed", head() + "REBOOT\nanything\n/REBOOT\n", true, 0},
        {"REBOOT with a CRC", head() + "REBOOT\n/REBOOT:00000000\n", false, 3},
        {"CHMOD end before any content", head() + "CHMOD\n/CHMOD:00000000\n", false, 3},
        {"CHMOD mode and path", head() + S::block("CHMOD", {"755", "/opt/a"}), true, 0},
        {"SAVE before any BLOB", head() + S::block("SAVE", {"x.bin"}), false, 2},
        {"FPUT before any BLOB", head() + S::block("FPUT", {"/opt/x"}), false, 2},
        {"SAVE after FGET", head() + S::block("FGET", {"/a"}) + S::block("SAVE", {"a"}), true, 0},
        {"BLOB with a non-hex pair", head() + "BLOB\n0A0G\n/BLOB:" + crc_text("0A0G", false), false,
         3},
        {"five-character BLOB line", head() + "BLOB\n0a0B1\n/BLOB:" + crc_text("0a0B1", false),
         true, 0},
        {"FDEL with a wrong CRC", head() + "FDEL\n/opt/a\n/FDEL:00000000\n", false, 4},
        {"empty MKDIR block", head() + "MKDIR\n/MKDIR:00000000\n", true, 0},
    };
    for (const tsCase& c : cases) {
        const tsLbnValidation v = check(c.text);
        EXPECT_EQ(v.result == tsLbnValidation::VALID, c.valid) << c.name;
        // The line means something only for a refused script, so valid cases do not check it.
        if (!c.valid) {
            EXPECT_EQ(v.line, c.line) << c.name;
        }
    }
}

TEST(LbnValidate, BinaryJunkAndOverlongLinesAreRefused) {
    QByteArray junk;
    // 7919 leaves 239 when divided by 256, an odd number, so the low byte runs through all 256
    // values before it repeats (0, 239, 222 and so on). The 4096 bytes therefore hold 16 line
    // feeds and no very long line. They also hold slashes, which are replaced in the second check
    // so that no line can look like the end of a block.
    for (int i = 0; i < 4096; ++i)
        junk.append(char((i * 7919) & 0xFF));
    const tsLbnValidation v_junk = check(junk);
    EXPECT_EQ(v_junk.result, tsLbnValidation::INVALID);
    EXPECT_EQ(v_junk.line, 1);
    // After a good header, junk that opens no block is text between blocks.
    EXPECT_EQ(check(head() + junk.replace('/', 'x')).result, tsLbnValidation::VALID);

    // A file of 2 GB whose second line never ends: refused at that line after reading only
    // as much as one line may hold, with positions past 32 bits.
    QTemporaryDir dir;
    QFile big(dir.filePath("big.lbn"));
    ASSERT_TRUE(big.open(QIODevice::ReadWrite));
    big.write(head());
    // Growing the file this way adds zero bytes without writing them. The size, 2147483648, is one
    // more than a signed 32-bit number can hold.
    ASSERT_TRUE(big.resize(qint64(2) << 30)) << "sparse file";
    big.seek(0);
    int last_run = -1;
    const tsLbnValidation v =
        S::validate(big, S::HEADER, nullptr, [&](int run, int) { last_run = run; });
    EXPECT_EQ(v.result, tsLbnValidation::INVALID);
    EXPECT_EQ(v.line, 2);
    // The start value of -1 would fail here, so progress was reported at least once. The upper
    // limit shows that reading stopped near the beginning of the file.
    EXPECT_GE(last_run, 1);
    EXPECT_LE(last_run, 3);
}

TEST(LbnValidate, AbortStopsBeforeTheNextLine) {
    QByteArray text = head();
    for (int i = 0; i < 2000; ++i)
        text += mkdir_block("/opt/" + QByteArray::number(i));
    QBuffer b(&text);
    b.open(QIODevice::ReadOnly);
    // The header and 2000 blocks of three lines make 6001 lines. The flag is set from the progress
    // callback once step reaches 50, and the limits at the end leave a wide band around the
    // middle, because progress need not be reported for every line.
    std::atomic<bool> abort{false};
    const tsLbnValidation v = S::validate(b, S::HEADER, &abort, [&](int run, int step) {
        EXPECT_LE(run, 34);
        if (step >= 50)
            abort.store(true);
    });
    EXPECT_EQ(v.result, tsLbnValidation::ABORTED);
    EXPECT_GT(v.line, 2000);
    EXPECT_LT(v.line, 4500);
}

TEST(LbnParse, BlobsAndStepsInOrder) {
    QByteArray text = head() + "ignored text\n" + S::blob_block("\x01\x02\x03", 2) +
                      S::block("FPUT", {"/opt/a.bin"}) + S::block("FGET", {"/etc/hostname"}) +
                      S::block("SAVE", {"host.txt"}) + S::block("FEDIT", {"/etc/x", "s/a/b/"}) +
                      S::block("CHMOD", {"750", "/opt/a.bin"}) + S::block("DELAY", {}) +
                      "BLOB\n0a0B1\n/BLOB:" + crc_text("0a0B1", false) + "\n" +
                      S::block("FPUT", {"/opt/b.bin"}) + S::reboot_block();
    ASSERT_EQ(check(text).result, tsLbnValidation::VALID);
    QBuffer b(&text);
    b.open(QIODevice::ReadOnly);
    QVector<QByteArray> blobs;
    QVector<tsLbnStep> steps;
    QList<int> loaded;
    S::parse(b, &blobs, &steps, nullptr, [&](int n) { loaded.append(n); });

    // Four blobs from two BLOB blocks: FGET and FEDIT each reserve one of their own, numbers 1 and
    // 2, which pushes the second BLOB to 3. The loaded callback fires just for the blocks that
    // carry data, hence 0 and 3.
    ASSERT_EQ(blobs.size(), 4);
    EXPECT_EQ(blobs[0], QByteArray("\x01\x02\x03"));
    EXPECT_TRUE(blobs[1].isEmpty()); // FGET fills it when it runs
    EXPECT_EQ(blobs[3], QByteArray("\x0A\x0B"));
    EXPECT_EQ(loaded, (QList<int>{0, 3}));

    struct tsWant {
        teLbnStep kind;
        int blob;
        QStringList args;
    };
    // SAVE uses the latest blob, the one FGET reserved, and the last FPUT uses number 3. Steps
    // that need no data carry -1. BLOB blocks and loose text give no step, so eight blocks plus
    // the added connect and disconnect make ten.
    const tsWant want[] = {
        {LBN_STEP_CONNECT, -1, {}},
        {LBN_STEP_FPUT, 0, {"/opt/a.bin"}},
        {LBN_STEP_FGET, 1, {"/etc/hostname"}},
        {LBN_STEP_SAVE, 1, {"host.txt"}},
        {LBN_STEP_FEDIT, 2, {"/etc/x", "s/a/b/"}},
        {LBN_STEP_CHMOD, -1, {"750", "/opt/a.bin"}},
        {LBN_STEP_DELAY, -1, {}},
        {LBN_STEP_FPUT, 3, {"/opt/b.bin"}},
        {LBN_STEP_REBOOT, -1, {}},
        {LBN_STEP_DISCONNECT, -1, {}},
    };
    // The loop indexes both lists by the same number, so a different length has to stop the test
    // first.
    ASSERT_EQ(steps.size(), int(std::size(want)));
    for (int i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i].kind, want[i].kind) << i;
        EXPECT_EQ(steps[i].blob, want[i].blob) << i;
        EXPECT_EQ(steps[i].args, want[i].args) << i;
    }
}

TEST(LbnParse, BlobBytesDropATrailingCharacter) {
    // Bytes are made from pairs of digits in either case: 0a and 0B give two bytes and the
    // leftover 1 is dropped. A single F forms no pair and gives nothing.
    EXPECT_EQ(S::blob_bytes("0a0B1"), QByteArray("\x0A\x0B"));
    EXPECT_EQ(S::blob_bytes("ff00"), QByteArray("\xFF\x00", 2));
    EXPECT_EQ(S::blob_bytes("F"), QByteArray());
}
