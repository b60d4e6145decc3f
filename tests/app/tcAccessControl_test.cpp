// The access passwords on their own: the check of every class and mode, unlock and lock, the
// time-out, the security screen's change and clear, with scripted answers to every prompt.

#include "tcAccessControl.h"
#include "tcCrc32.h"
#include "tcSecurityKey.h"
#include "tcTouchy.h"

#include <QStringList>
#include <deque>
#include <gtest/gtest.h>
#include <map>

namespace {

// The stored form of a password: the tests expect change_password() to write this number, not the
// text. qstrlen() leaves out the closing null byte, so the checksum covers the characters alone.
uint32_t crc(const char* text) {
    return tcCrc32::calc(text, qstrlen(text));
}

// The hooks of the tested object are lambdas over the fixture's own members. A test sets the
// stored passwords, the link, the secret and the time by assigning fields, and reads the results
// from the recorded lists.
class AccessTest : public ::testing::Test {
protected:
    AccessTest() {
        tcAccessControl::tsHooks h;
        // operator[] adds a missing class with the value 0, which stands for "no password".
        h.stored = [this](int cls) { return m_globals[cls]; };
        h.store = [this](int cls, uint32_t v) {
            // Returns before the map and m_written are touched, so a failed store leaves no trace.
            // The "off line" case depends on this.
            if (!m_connected)
                return -1;
            m_globals[cls] = v;
            m_written.push_back(cls);
            return 0;
        };
        h.changed = [this](int cls) { m_changed.push_back(cls); };
        h.timed_out = [this](int cls) { m_timeouts.push_back(cls); };
        // The clear test makes its key from this same address, so the two texts must stay equal.
        h.coproc_mac = [] { return QStringLiteral("00:1A:2B:3C:4D:5E"); };
        // Read at the time of the call, so a test can set the secret after the object is built.
        h.service_secret = [this] { return m_secret; };
        h.clock = [this] { return m_now; };
        m_access = std::make_unique<tcAccessControl>(std::move(h), 900000);
    }

    // Prompts take the scripted texts in order (none left: cancel); boxes are recorded.
    tcTouchy::tsResponderGuard m_guard{[this](const tcTouchy::tsRequest& r) {
        if (r.kind == TOUCHY_PASSWORD || r.kind == TOUCHY_STR_ENTRY) {
            // The title is noted before the script is looked at, so a prompt that ends in a cancel
            // still counts.
            m_prompts << r.title;
            if (m_typed.empty())
                return tcTouchy::reject();
            const QString t = m_typed.front();
            m_typed.pop_front();
            return tcTouchy::accept(t);
        }
        m_boxes << r.title + ": " + r.text;
        return tcTouchy::accept();
    }};

    // Starts each check with a new script and empty box and prompt lists, so that expectations see
    // this call alone. m_written, m_changed and m_timeouts keep growing until a test clears them.
    bool check(int cls, int mode, std::deque<QString> typed = {}) {
        m_typed = std::move(typed);
        m_boxes.clear();
        m_prompts.clear();
        return m_access->check(nullptr, cls, mode);
    }

    std::map<int, uint32_t> m_globals{{1, 0}, {2, 0}};
    bool m_connected = true;
    QByteArray m_secret;
    // Moves only when a test adds to it, so the fifteen-minute period needs no real waiting.
    uint32_t m_now = 1000;
    std::vector<int> m_written, m_changed, m_timeouts;
    std::deque<QString> m_typed;
    QStringList m_boxes, m_prompts;
    // Declared last, so it is destroyed first, while the members its hooks refer to still exist.
    std::unique_ptr<tcAccessControl> m_access;
};

TEST_F(AccessTest, ClassesWithoutAPasswordOpenWithoutAPrompt) {
    for (int cls : {0, 1, 2, 3})
        EXPECT_TRUE(check(cls, 0)) << cls;
    EXPECT_TRUE(m_prompts.isEmpty());
    EXPECT_TRUE(m_boxes.isEmpty());
    // Class 3 with the output password only: the processing class has none, so it is open.
    m_globals[2] = crc("out");
    EXPECT_TRUE(check(3, 1));
    EXPECT_TRUE(m_prompts.isEmpty());
    // The script is empty, so the prompt is cancelled. A false result therefore shows that this
    // class did ask.
    EXPECT_FALSE(check(2, 0)) << "the output class itself is locked";
}

TEST_F(AccessTest, LockedClassesAskAndSayWhy) {
    m_globals[1] = crc("proc");
    m_globals[2] = crc("out");
    // Mode 0 words the first box for screens, modes 1 and 2 for a dialog box, and a wrong password
    // in mode 2 adds the read-only sentence. A null last_box means that no second box may follow.
    const struct {
        int cls, mode;
        const char* typed; // null: cancel
        bool granted;
        const char* first_box;
        const char* prompt;
        const char* last_box;
    } cases[] = {
        {1, 0, "proc", true,
         "Device Access: The processing screens are not accessible.\nPlease enter the password.",
         "Processing Control Password",
         "Device Access: The processing screens and dialog boxes are now accessible."},
        {2, 1, "out", true,
         "Device Access: The output dialog box is not accessible.\nPlease enter the password.",
         "Output Control Password",
         "Device Access: The output screens and dialog boxes are now accessible."},
        {3, 0, "wrong", false,
         "Device Access: This screen is not accessible.\nPlease enter the password.",
         "Access Password", "Device Access: Incorrect Password"},
        {1, 2, "wrong", false,
         "Device Access: The processing dialog box is not accessible.\nPlease enter the password.",
         "Processing Control Password",
         "Device Access: Incorrect Password\nThe dialog box will be shown read only."},
        // Cancel says nothing more.
        {2, 1, nullptr, false,
         "Device Access: The output dialog box is not accessible.\nPlease enter the password.",
         "Output Control Password", nullptr},
        // The other class's password does not open this one.
        {1, 1, "out", false,
         "Device Access: The processing dialog box is not accessible.\nPlease enter the password.",
         "Processing Control Password", "Device Access: Incorrect Password"},
    };
    for (const auto& c : cases) {
        // A granted row leaves its class open. Without these locks the first row's unlock of class
        // 1 would let the later class 1 rows pass with no prompt.
        m_access->lock(1);
        m_access->lock(2);
        std::deque<QString> typed;
        if (c.typed)
            typed.push_back(c.typed);
        EXPECT_EQ(check(c.cls, c.mode, typed), c.granted) << c.cls << "/" << c.mode;
        // One prompt exactly: a wrong password ends the check and is not asked for again. The
        // assertion also guards the index in the next line.
        ASSERT_EQ(m_prompts.size(), 1);
        EXPECT_EQ(m_prompts[0], c.prompt);
        ASSERT_EQ(m_boxes.size(), c.last_box ? 2 : 1);
        EXPECT_EQ(m_boxes.front(), c.first_box);
        if (c.last_box) {
            EXPECT_EQ(m_boxes.back(), c.last_box);
        }
        // For the class 3 row the state of class 1 is looked at instead, and the wrong password
        // must leave it locked.
        EXPECT_EQ(m_access->locked(c.cls == 3 ? 1 : c.cls), !c.granted);
    }
}

TEST_F(AccessTest, OneEntryMatchingBothPasswordsUnlocksBoth) {
    m_globals[1] = m_globals[2] = crc("same");
    // Only one text is scripted, so a second prompt would be cancelled and the output class would
    // stay locked.
    EXPECT_TRUE(check(3, 1, {"same"}));
    // The "not accessible" box plus one "now accessible" box for each class. The order of the last
    // two is left open.
    EXPECT_EQ(m_boxes.size(), 3);
    EXPECT_TRUE(m_boxes.contains(
        "Device Access: The processing screens and dialog boxes are now accessible."));
    EXPECT_TRUE(
        m_boxes.contains("Device Access: The output screens and dialog boxes are now accessible."));
    EXPECT_FALSE(m_access->locked(1));
    EXPECT_FALSE(m_access->locked(2));
}

TEST_F(AccessTest, AnUnlockLastsUntilTheTimeOutPassesWithoutUse) {
    m_globals[1] = crc("proc");
    ASSERT_TRUE(check(1, 0, {"proc"}));
    m_changed.clear();
    // Every granted check in between starts the period again.
    for (int i = 0; i < 3; ++i) {
        // Each step is 1000 short of the period, but the three together are 2697000. The class can
        // still be open only because each check restarted the count.
        m_now += 899000;
        m_access->tick();
        EXPECT_TRUE(check(1, 0)) << i;
        EXPECT_TRUE(m_prompts.isEmpty());
    }
    // The last granted check was at 2698000, so this is 3597999, one short of the end.
    m_now += 899999;
    m_access->tick();
    EXPECT_FALSE(m_access->locked(1));
    // Now exactly 900000 have passed, and that already counts as run out. It also shows that the
    // locked() and tick() calls just before did not restart the period.
    m_now += 1;
    m_access->tick();
    EXPECT_TRUE(m_access->locked(1));
    EXPECT_EQ(m_timeouts, std::vector<int>{1});
    m_access->tick();
    EXPECT_EQ(m_timeouts.size(), 1u) << "it runs out once";
    EXPECT_FALSE(check(1, 0)) << "the next check asks again";
    EXPECT_EQ(m_prompts.size(), 1);
    // Across the wrap of the tick counter.
    m_now = 0xFFFFFF00u;
    ASSERT_TRUE(check(1, 0, {"proc"}));
    // The counter goes from 0xFFFFFF00 to 0x100. The unsigned difference is still 0x200, or 512,
    // far below the period.
    m_now += 0x200;
    m_access->tick();
    EXPECT_FALSE(m_access->locked(1));
}

TEST_F(AccessTest, ChangingAPassword) {
    // With 0 stored there is no current password to ask for, so the first row scripts two texts
    // and not three.
    const struct {
        const char* what;
        uint32_t before;
        std::deque<QString> typed; // current (when set), new, verify
        bool connected;
        uint32_t after;
        const char* last_box;
    } cases[] = {
        {"first password",
         0,
         {"Studio 4", "Studio 4"},
         true,
         crc("Studio 4"),
         "Device Access: Password Changed"},
        {"new one",
         crc("old"),
         {"old", "new", "new"},
         true,
         crc("new"),
         "Device Access: Password Changed"},
        {"empty new one disables",
         crc("old"),
         {"old", "", ""},
         true,
         0,
         "Device Access: Password Disabled"},
        {"wrong current",
         crc("old"),
         {"guess", "new", "new"},
         true,
         crc("old"),
         "Device Access: Incorrect Password"},
        {"verify differs",
         crc("old"),
         {"old", "new", "newt"},
         true,
         crc("old"),
         "Device Access: The Passwords Do Not Match"},
        {"cancelled verify", crc("old"), {"old", "new"}, true, crc("old"), nullptr},
        {"off line",
         crc("old"),
         {"old", "new", "new"},
         false,
         crc("old"),
         "Device Access: The password could not be changed: the SolvaneN8 is not connected."},
    };
    for (const auto& c : cases) {
        m_globals[1] = c.before;
        // Drops the access won by the row before, so that an open class at the end is due to this
        // row's change.
        m_access->lock(1);
        m_connected = c.connected;
        m_written.clear();
        m_boxes.clear();
        m_prompts.clear();
        m_typed = c.typed;
        m_access->change_password(nullptr, 1);
        EXPECT_EQ(m_globals[1], c.after) << c.what;
        // A write is expected just when the stored value moves. The rows that keep crc("old") must
        // leave m_written empty.
        EXPECT_EQ(m_written.empty(), c.after == c.before && c.before != 0) << c.what;
        if (c.last_box) {
            ASSERT_FALSE(m_boxes.isEmpty()) << c.what;
            EXPECT_EQ(m_boxes.back(), c.last_box) << c.what;
        } else {
            EXPECT_TRUE(m_boxes.isEmpty()) << c.what;
        }
        // A successful change leaves the user with access.
        if (c.after != c.before) {
            EXPECT_FALSE(m_access->locked(1)) << c.what;
        }
    }
    // Three wrong current passwords in a row: each refused, nothing written.
    m_globals[1] = crc("old");
    m_written.clear();
    m_prompts.clear();
    // Each call stops at the current password and leaves "x" and "x" unused. Assigning the script
    // anew keeps them from being taken as the next call's first answer.
    for (int i = 0; i < 3; ++i) {
        m_typed = {"nope", "x", "x"};
        m_access->change_password(nullptr, 1);
    }
    EXPECT_TRUE(m_written.empty());
    EXPECT_EQ(m_prompts.filter("New").size(), 0);
}

TEST_F(AccessTest, TheLockButtonLocksOrAsks) {
    m_globals[2] = crc("out");
    m_typed = {"wrong"};
    // The class is locked from the start, so the button asks. It bypasses check(), so the lists
    // grow and the test looks at their last entries.
    m_access->lock_button(nullptr, 2);
    EXPECT_TRUE(m_access->locked(2));
    EXPECT_EQ(m_boxes.back(), "Device Access: Incorrect Password");
    m_typed = {"out"};
    m_access->lock_button(nullptr, 2);
    EXPECT_FALSE(m_access->locked(2));
    EXPECT_EQ(m_prompts.back(), "Enter Output Control Password");
    // On an open class the button locks. The script is empty here, and no password is needed.
    m_access->lock_button(nullptr, 2);
    EXPECT_TRUE(m_access->locked(2));
}

TEST_F(AccessTest, ThePasswordClearNeedsTheServiceKeyOfThisProcessor) {
    m_globals[1] = crc("lost");
    m_globals[2] = crc("also lost");
    // No secret configured: said at once, nothing asked.
    m_access->clear_passwords(nullptr);
    ASSERT_EQ(m_boxes.size(), 1);
    EXPECT_TRUE(m_boxes[0].contains("the service key is not configured"));
    EXPECT_TRUE(m_prompts.isEmpty());

    m_secret = "station secret";
    const QString key = tcSecurityKey::make("00:1A:2B:3C:4D:5E", m_secret);
    // Another text, a prompt confirmed with a null text (not a cancel), and the right key without
    // its end: a matching beginning is not enough.
    for (const QString& wrong : {QString("AAAAAAAA"), QString(), key.left(7)}) {
        m_boxes.clear();
        m_typed = {wrong};
        m_access->clear_passwords(nullptr);
        EXPECT_EQ(m_boxes.back(), "ERROR: Invalid security key.");
        EXPECT_NE(m_globals[1], 0u);
    }
    m_boxes.clear();
    // Leaves only the reports of the successful clear for the comparison at the end.
    m_changed.clear();
    // The key must also be taken when typed in lower case.
    m_typed = {key.toLower()};
    m_access->clear_passwords(nullptr);
    EXPECT_EQ(m_prompts.back(), "SolvaneN8 Password Clear");
    ASSERT_EQ(m_boxes.size(), 2);
    EXPECT_EQ(m_boxes[0],
              "SolvaneN8 Password Clear: " + tcAccessControl::clear_intro("00:1A:2B:3C:4D:5E"));
    EXPECT_EQ(m_boxes[1], "SUCCESS: Passwords have been cleared.");
    EXPECT_EQ(m_globals[1], 0u);
    EXPECT_EQ(m_globals[2], 0u);
    // Each class is reported once, class 1 before class 2.
    EXPECT_EQ(m_changed, (std::vector<int>{1, 2}));
}

} // namespace
