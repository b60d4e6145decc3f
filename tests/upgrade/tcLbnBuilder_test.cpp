// The script builder: the committed example is exactly what the builder makes of its folder,
// and step lists it cannot turn into a valid script are refused with their line.

#include "n8test.h"
#include "tcLbnBuilder.h"
#include "tcLbnScript.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Turns a built script back into steps, so that the tests compare meaning and not only bytes. The
// script is taken by value because QBuffer needs an array it can point to for as long as it is
// read.
QVector<tsLbnStep> steps_of(QByteArray script) {
    QBuffer b(&script);
    b.open(QIODevice::ReadOnly);
    EXPECT_EQ(tcLbnScript::validate(b, tcLbnScript::HEADER).result, tsLbnValidation::VALID);
    // Validation has moved the read position, and parsing has to begin at the header again.
    b.seek(0);
    QVector<QByteArray> blobs;
    QVector<tsLbnStep> steps;
    tcLbnScript::parse(b, &blobs, &steps);
    return steps;
}

} // namespace

TEST(LbnBuilder, TheExampleIsWhatTheBuilderMakesOfItsFolder) {
    const QDir src(QStringLiteral(N8_SOURCE_DIR "/examples"));
    const tsLbnBuildResult r =
        lbn_build(src.filePath("lbn/files"), n8test::read_file(src.filePath("lbn/steps.txt")),
                  tcLbnScript::HEADER);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // The comparison is byte for byte, so a change to the builder's output or to a file in the
    // folder fails here until the example is rebuilt.
    EXPECT_EQ(r.script, n8test::read_file(src.filePath("SolvaneN8_Left_example.lbn")))
        << "rebuild it with lbnbuild (see examples/lbn/steps.txt)";
    const QVector<tsLbnStep> steps = steps_of(r.script);
    // An assertion rather than an expectation, since the next line indexes the third step.
    ASSERT_GE(steps.size(), 3);
    EXPECT_EQ(steps[2].kind, LBN_STEP_MKDIR);
}

TEST(LbnBuilder, StepsAndBlobReuse) {
    QTemporaryDir dir;
    // The explicit length is needed because the data starts with a zero byte, where a plain string
    // would end.
    ASSERT_TRUE(n8test::write_file(dir.filePath("f/a.bin"), QByteArray("\x00\x01\xFF", 3)));
    // The comment, the blank line and the CR LF end are there to be tolerated; they must yield no
    // step and leave no stray character in an argument.
    const QByteArray list = "# comment\n\nFPUT a.bin /opt/a.bin\r\nFPUT - /opt/copy.bin\n"
                            "CHMOD 0755 /opt/a.bin\nFGET /etc/hostname\nSAVE - host.txt\n"
                            "DELAY 3\nREBOOT\n";
    const tsLbnBuildResult r = lbn_build(dir.filePath("f"), list, tcLbnScript::HEADER);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const QVector<tsLbnStep> steps = steps_of(r.script);
    // Seven list lines become nine steps, because the parsed script is framed by a connect and a
    // disconnect that the list does not name.
    const teLbnStep want[] = {LBN_STEP_CONNECT, LBN_STEP_FPUT,   LBN_STEP_FPUT,
                              LBN_STEP_CHMOD,   LBN_STEP_FGET,   LBN_STEP_SAVE,
                              LBN_STEP_DELAY,   LBN_STEP_REBOOT, LBN_STEP_DISCONNECT};
    ASSERT_EQ(steps.size(), int(std::size(want)));
    for (int i = 0; i < steps.size(); ++i)
        EXPECT_EQ(steps[i].kind, want[i]) << i;
    // Blobs are numbered in order of appearance: a.bin is 0, and FGET reserves 1 for what it will
    // fetch. A "-" takes the latest number, so it means 0 for the second FPUT but 1 for the SAVE
    // after FGET.
    EXPECT_EQ(steps[1].blob, 0);
    EXPECT_EQ(steps[2].blob, 0); // "-": the same blob again
    EXPECT_EQ(steps[3].args, (QStringList{"0755", "/opt/a.bin"}));
    EXPECT_EQ(steps[5].blob, 1); // the fetched one
}

TEST(LbnBuilder, RefusesWhatCannotBecomeAValidScript) {
    QTemporaryDir dir;
    ASSERT_TRUE(n8test::write_file(dir.filePath("f/a.bin"), "a"));
    // The file really exists beside the folder, so ../secret has to be refused for where it lies
    // and not for being missing.
    ASSERT_TRUE(n8test::write_file(dir.filePath("secret"), "s"));
    // Links: one out of the folder (to a file and to a folder), one that stays inside.
    ASSERT_TRUE(QFile::link(dir.filePath("secret"), dir.filePath("f/link.bin")));
    ASSERT_TRUE(QDir(dir.path()).mkdir("outside"));
    ASSERT_TRUE(n8test::write_file(dir.filePath("outside/x.bin"), "x"));
    // Here the link is the folder, while x.bin inside it is an ordinary file. Checking only the
    // last part of sub/x.bin would miss it.
    ASSERT_TRUE(QFile::link(dir.filePath("outside"), dir.filePath("f/sub")));
    ASSERT_TRUE(QFile::link(dir.filePath("f/a.bin"), dir.filePath("f/same.bin")));
    const struct {
        const char* list;
        const char* error;
    } cases[] = {
        {"MSG ok\nFROB x\n", "line 2: unknown step FROB"},
        {"FPUT ../secret /opt/s\n", "line 1: ../secret is outside the folder"},
        {"FPUT /etc/passwd /opt/p\n", "line 1: /etc/passwd is outside the folder"},
        {"FPUT missing.bin /opt/m\n", "line 1: cannot read"},
        {"MSG x\nFPUT link.bin /opt/l\n", "line 2: link.bin is a link to outside the folder"},
        {"FPUT sub/x.bin /opt/x\n", "line 1: sub/x.bin is a link to outside the folder"},
        {"FGET /etc/hostname\nSAVE - ../host.txt\n", "line 2: SAVE ../host.txt leads outside"},
        {"SAVE a.bin /etc/cron.d/x\n", "line 1: SAVE /etc/cron.d/x leads outside"},
        {"SAVE a.bin presets/../../x\n", "line 1: SAVE presets/../../x leads outside"},
        {"SAVE a.bin C:\\x\n", "line 1: SAVE C:\\x leads outside"},
        {"SAVE a.bin \\\\server\\x\n", "line 1: SAVE \\\\server\\x leads outside"},
        {"FPUT - /opt/x\n", "line 1: \"-\" but no blob before"},
        {"SAVE a.bin\n", "line 1: SAVE needs a file and a path"},
        {"CHMOD 9x9 /opt/a\n", "line 1: CHMOD needs an octal mode and a path"},
        {"DELAY soon\n", "line 1: DELAY needs whole seconds"},
        {"MKDIR\n", "line 1: MKDIR needs an argument"},
    };
    for (const auto& c : cases) {
        const tsLbnBuildResult r = lbn_build(dir.filePath("f"), c.list, tcLbnScript::HEADER);
        EXPECT_FALSE(r.ok) << c.list;
        // Only the start is compared, which leaves the builder free to add details such as the
        // reason a file could not be read.
        EXPECT_TRUE(r.error.startsWith(QLatin1String(c.error)))
            << c.list << " -> " << r.error.toStdString();
    }
    // A link that stays inside the folder packs its file; SAVE below the data folder builds.
    const tsLbnBuildResult ok = lbn_build(
        dir.filePath("f"), "FPUT same.bin /opt/a\nSAVE a.bin presets/a.bin\n", tcLbnScript::HEADER);
    EXPECT_TRUE(ok.ok) << ok.error.toStdString();
}
