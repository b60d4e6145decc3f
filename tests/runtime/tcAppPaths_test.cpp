// Where a program finds itself and its read-only data, in a build tree and an installed tree.

#include "tcAppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(tcAppPaths, ProgramFolderComesFromThePathOrFromTheRunningProgram) {
    const QString cwd = QDir::currentPath();
    EXPECT_EQ(tcAppPaths::program_dir("/opt/n8/bin/n8remote"), "/opt/n8/bin");
    EXPECT_EQ(tcAppPaths::program_dir("bin/n8remote"), cwd + "/bin");
    EXPECT_EQ(tcAppPaths::program_dir("./n8remote"), cwd);
    EXPECT_EQ(tcAppPaths::program_dir(""), cwd);
    // Started by name from a menu or a shell: the folder PATH found it in, not the current
    // folder (which is then the home folder or anything at all).
    EXPECT_EQ(tcAppPaths::program_dir("n8remote"), QCoreApplication::applicationDirPath());
}

TEST(tcAppPaths, DataIsUnderShareOnceInstalledAndBesideTheProgramOtherwise) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QDir root(tmp.path());
    ASSERT_TRUE(root.mkpath("usr/bin") && root.mkpath("usr/share/n8remote/gp_skins"));
    ASSERT_TRUE(root.mkpath("build/src/app/gp_skins") && root.mkpath("opt/bare/bin"));
    struct Case {
        const char* program_dir;
        const char* data_dir;
    } const cases[] = {
        {"usr/bin", "usr/share/n8remote"},
        {"build/src/app", "build/src/app"},
        // A program copied somewhere without its data keeps to its own folder.
        {"opt/bare/bin", "opt/bare/bin"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tcAppPaths::data_dir(root.filePath(c.program_dir)), root.filePath(c.data_dir))
            << c.program_dir;
    EXPECT_EQ(tcAppPaths::installed_data_relative(), "../share/n8remote");
}

} // namespace
