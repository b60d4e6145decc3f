// Choosing skins in the main window: the shipped packed skin against the folder it was packed
// from, and a packed skin that fails falling back with its reasons in "skinfile.log".

#include "tcAPBench.h"
#include "tcApWidget.h"
#include "tcAppGlobal.h"
#include "tcTouchy.h"

#include "n8test.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

class SkinChoiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        QStandardPaths::setTestModeEnabled(true);
        ASSERT_TRUE(m_tmp.isValid());
    }
    void TearDown() override {
        m_window.reset();
        m_globals.reset();
    }
    // The window of a program at `program` (its skins folder is the "gp_skins" beside it).
    tcApWidget& start(const QString& program) {
        const QStringList args{program, "-data", m_tmp.filePath("data"), "-nic", "127.0.0.1"};
        m_globals = std::make_unique<tcAppGlobal>(args);
        m_window = std::make_unique<AP3Widget>();
        m_window->startup(args);
        return *m_window;
    }
    QByteArray log() const { return n8test::read_file(m_window->ap_bench()->log_path()); }

    QTemporaryDir m_tmp;
    std::unique_ptr<tcAppGlobal> m_globals;
    std::unique_ptr<AP3Widget> m_window;
};

// Every screen of the shipped packed skin, pixel for pixel against the staged folder.
TEST_F(SkinChoiceTest, PackedSkinRendersLikeItsFolder) {
    tcApWidget& w = start(QStringLiteral(N8REMOTE_PATH));
    auto shots = [&](const QString& name) {
        std::vector<QImage> out;
        EXPECT_EQ(w.load_skin(name, true), 0) << log().constData();
        std::vector<int> ids;
        for (const auto& s : w.ap_bench()->screens())
            ids.push_back(s.first);
        for (int id : ids) {
            w.ap_bench()->show_screen_page(id, -1);
            QApplication::processEvents();
            out.push_back(w.grab().toImage());
        }
        return out;
    };
    const std::vector<QImage> folder = shots("default");
    const std::vector<QImage> packed = shots("SolvaneN8Pro.skin");
    EXPECT_EQ(w.skin_name(), "SolvaneN8Pro.skin");
    ASSERT_GE(folder.size(), 5u);
    ASSERT_EQ(folder.size(), packed.size());
    EXPECT_FALSE(folder[0] == folder[1]); // the screens were really drawn
    for (size_t i = 0; i < folder.size(); ++i) {
        EXPECT_EQ(folder[i].size(), QSize(1280, 800));
        EXPECT_TRUE(folder[i] == packed[i]) << "screen " << i;
    }
    EXPECT_EQ(log(), "");
    // The unpacked copy stays for the next load; its stamp says what it was made from.
    EXPECT_TRUE(QFileInfo::exists(m_tmp.filePath("data/SkinTemp/skin.xml")));
    EXPECT_TRUE(QFileInfo::exists(m_tmp.filePath("data/SkinTemp.stamp")));
}

// Packed skins that cannot be used fall back as start-up does and say why.
TEST_F(SkinChoiceTest, BrokenPackedSkinsFallBackWithTheirReasons) {
    const QDir skins(m_tmp.filePath("app/gp_skins"));
    ASSERT_TRUE(skins.mkpath("."));
    n8test::write_file(skins.filePath("Short.skin"), "SKIN");
    n8test::write_file(skins.filePath("Empty.skin"), QByteArray("SKIN") + QByteArray(12, '\0'));
    const struct {
        const char* name;
        const char* why;
    } cases[] = {
        {"Short.skin", "Failed attempting to read header of skin \"Short.skin\""},
        {"Empty.skin", "holds no skin.xml"},
        {"Missing.skin", "Failed attempting to open skin"},
    };
    tcApWidget& w = start(m_tmp.filePath("app/n8remote"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(w.ap_bench()->log_path());
        m_globals->set_skin_name(c.name);
        EXPECT_EQ(w.load_startup_skin(), 2); // no "default" folder here: the built-in skin
        EXPECT_TRUE(log().contains(c.why)) << log().constData();
        EXPECT_TRUE(log().contains("Falling back")) << log().constData();
        EXPECT_FALSE(QFileInfo::exists(m_tmp.filePath("data/SkinTemp")));
    }
}

// A "SkinTemp" that is a link is never emptied or written through: the packed skin goes to a
// fresh folder beside it, one at a time however often it loads, and the log says why.
TEST_F(SkinChoiceTest, LinkedSkinTempIsLeftAloneAndAFreshFolderIsUsed) {
    const QDir elsewhere(m_tmp.filePath("elsewhere"));
    ASSERT_TRUE(elsewhere.mkpath("."));
    ASSERT_TRUE(n8test::write_file(elsewhere.filePath("precious.txt"), "mine"));
    ASSERT_TRUE(QDir().mkpath(m_tmp.filePath("data")));
    ASSERT_TRUE(QFile::link(elsewhere.path(), m_tmp.filePath("data/SkinTemp")));
    tcApWidget& w = start(QStringLiteral(N8REMOTE_PATH));
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load);
        QFile::remove(w.ap_bench()->log_path());
        ASSERT_EQ(w.load_skin("SolvaneN8Pro.skin", true), 0) << log().constData();
        EXPECT_EQ(n8test::tree(elsewhere.path()), QStringList{"precious.txt"});
        EXPECT_EQ(n8test::read_file(elsewhere.filePath("precious.txt")), "mine");
        EXPECT_TRUE(QFileInfo(m_tmp.filePath("data/SkinTemp")).isSymLink());
        EXPECT_TRUE(log().contains("is a link")) << log().constData();
        const QStringList fresh =
            QDir(m_tmp.filePath("data")).entryList({"SkinTemp-*"}, QDir::Dirs);
        ASSERT_EQ(fresh.size(), 1) << fresh.join(' ').toStdString();
        EXPECT_TRUE(QFileInfo::exists(m_tmp.filePath("data/" + fresh[0] + "/skin.xml")));
    }
}

} // namespace

namespace {

// A choice that loads is stored; one that fails is not, the configured skin comes back and
// the user is shown why.
TEST_F(SkinChoiceTest, ChosenSkinIsStoredAndAFailureIsShown) {
    tcApWidget& w = start(QStringLiteral(N8REMOTE_PATH));
    ASSERT_EQ(w.load_startup_skin(), 0);
    EXPECT_EQ(w.apply_skin_choice("default"), 0);
    EXPECT_EQ(m_globals->options().skin_name, "default");
    EXPECT_EQ(w.skin_name(), "default");
    EXPECT_EQ(w.apply_skin_choice("SolvaneN8Pro.skin"), 0);
    EXPECT_EQ(m_globals->options().skin_name, "SolvaneN8Pro.skin");

    QStringList shown;
    tcTouchy::tsResponderGuard guard([&](const tcTouchy::tsRequest& r) {
        shown << r.title + "|" + r.text;
        return tcTouchy::accept();
    });
    EXPECT_EQ(w.apply_skin_choice("Nowhere.skin"), -1);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith("Skin Load Error|ERROR: Packed skin \"Nowhere.skin\""))
        << shown[0].toStdString();
    EXPECT_EQ(m_globals->options().skin_name, "SolvaneN8Pro.skin");
    EXPECT_EQ(w.skin_name(), "SolvaneN8Pro.skin");
}

} // namespace
