// Outside text in log lines: escaped and cut; and the per-kind rate limit of peer-triggered
// lines, driven by a clock the test sets.

#include "tcLogRate.h"
#include "tcLogText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(tcLogText, BytesAreEscapedAndCut) {
    struct Case {
        std::string in;
        size_t max;
        std::string out;
    } const cases[] = {
        {"solvanen8", 120, "solvanen8"},
        {"\x1b[31mred\x1b[0m", 120, "\\x1B[31mred\\x1B[0m"},
        {"line\nforged: ERROR x\r\t", 120, "line\\nforged: ERROR x\\r\\t"},
        {"back\\slash \x7f \xff \x9b", 120, "back\\\\slash \\x7F \\xFF \\x9B"},
        {std::string("nul\0after", 9), 120, "nul"},
        {"abcdefghij", 4, "abcd...(+6 bytes)"},
        {"", 120, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tcLogText::escaped(c.in.data(), c.in.size(), c.max), c.out) << c.in;
    EXPECT_EQ(tcLogText::escaped(nullptr), "");
    // The length counted is the outside text's, not the escapes'.
    const std::string flood(95450, '\x1b');
    const std::string out = tcLogText::escaped(flood.data(), flood.size());
    EXPECT_EQ(out.find('\x1b'), std::string::npos);
    EXPECT_LE(out.size(), tcLogText::MAX_CHARS * 4 + 32);
}

TEST(tcLogText, CharactersAreEscapedAndCut) {
    struct Case {
        QString in;
        int max;
        QString out;
    } const cases[] = {
        {QStringLiteral("Studio Ä 4"), 120, QStringLiteral("Studio Ä 4")},
        {QStringLiteral("a\x1b"
                        "b\nc"),
         120, QStringLiteral("a\\x1Bb\\nc")},
        {QString(QChar(0x9B)) + "2J", 120, QStringLiteral("\\x9B2J")},
        {QString("x") + QChar(0x202E) + "gnp.exe", 120, QStringLiteral("x\\u{202E}gnp.exe")},
        {QString("a") + QChar(0x2028) + "b", 120, QStringLiteral("a\\u{2028}b")},
        {QStringLiteral("0123456789"), 3, QStringLiteral("012...(+7 chars)")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tcLogText::escaped(c.in, c.max), c.out) << c.in.toStdString();
}

std::vector<std::string>& printed() {
    static std::vector<std::string> lines;
    return lines;
}

void capture(const char*, char* text) {
    printed().push_back(text);
}

struct tsCaptureHooks {
    tsCaptureHooks() {
        printed().clear();
        tc_print_hooks_install(&capture);
    }
    ~tsCaptureHooks() { tc_print_hooks_install(nullptr); }
};

// A flood of one kind: a burst per interval, then one summary line naming the count; another
// kind keeps its own budget; the clock may wrap.
TEST(tcLogRate, BurstThenOneSummaryPerInterval) {
    for (uint32_t t0 : {0u, 0xFFFFF000u}) {
        tsCaptureHooks hooks;
        tcLogRate rate(2, 3, 1000);
        for (int i = 0; i < 1000; ++i)
            rate.print(0, PRINT_INFO, "t", t0 + uint32_t(i / 2), "frame %d", i);
        rate.print(1, PRINT_INFO, "t", t0 + 10, "other kind");
        ASSERT_EQ(printed().size(), 4u) << t0;
        EXPECT_EQ(printed()[2], "frame 2");
        EXPECT_EQ(rate.held(0), 997u);
        // The first line of the next interval comes after the count of the last one.
        rate.print(0, PRINT_INFO, "t", t0 + 1000, "frame again");
        ASSERT_EQ(printed().size(), 6u);
        EXPECT_EQ(printed()[4], "frame 2 ... repeated 997 times in 1 s");
        EXPECT_EQ(printed()[5], "frame again");
        EXPECT_EQ(rate.held(0), 0u);
    }
}

// Lines held back when the flood stops are reported by a flush: once the interval has ended,
// or at once when everything is asked for.
TEST(tcLogRate, FlushReportsWhatWasHeldBack) {
    tsCaptureHooks hooks;
    tcLogRate rate(1, 1, 1000);
    for (int i = 0; i < 5; ++i)
        rate.print(0, PRINT_WARN, "t", 100, "x %d", i);
    rate.flush_print(PRINT_WARN, "t", 500, false);
    EXPECT_EQ(printed().size(), 1u);
    rate.flush_print(PRINT_WARN, "t", 1100, false);
    ASSERT_EQ(printed().size(), 2u);
    EXPECT_EQ(printed()[1], "x 0 ... repeated 4 times in 1 s");
    rate.print(0, PRINT_WARN, "t", 1200, "y");
    rate.print(0, PRINT_WARN, "t", 1200, "y");
    std::vector<std::pair<int, uint64_t>> seen;
    rate.flush(1300, true, [&](int k, uint64_t n) { seen.emplace_back(k, n); });
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], std::make_pair(0, uint64_t(1)));
    // Kinds outside the table are never held back.
    uint64_t repeated = 9;
    EXPECT_TRUE(rate.admit(7, 0, &repeated));
    EXPECT_EQ(repeated, 0u);
}

} // namespace
