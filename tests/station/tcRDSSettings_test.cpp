// The RDS settings file: the exact text written, escaping that survives a round trip, the
// reading rules for missing and malformed attributes, a broken file, and a folder that cannot
// be written.

#include "n8test.h"
#include "tcRDSSettings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {
// Exercises the RDS settings through their text form and through real files in temporary folders.
// Some tests compare the generated document or load hand-written XML; others write with one object
// and read with a second, so that values must pass through the disk. Fields are changed directly
// and set_dirty() marks the change as pending, a mark that a failed write leaves in place.
QList<QByteArray> lines_of(const QByteArray& doc) {
    QList<QByteArray> l = doc.split('\n');
    EXPECT_TRUE(l.last().isEmpty()); // every line ends with a newline
    // The final newline leaves an empty last piece, so dropping it makes the list size equal the
    // number of lines.
    l.removeLast();
    return l;
}

QByteArray doc(const QByteArray& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rdssettings>\n" + body +
           "</rdssettings>\n";
}
} // namespace

TEST(tcRDSSettings, DefaultsAreWrittenLineByLine) {
    tcRDSSettings s;
    const QList<QByteArray> l = lines_of(s.document());
    // 262 lines: declaration and root, two for basic, 253 datasets, four receivers and the closing
    // tag. Dataset n is at index n + 3, so number 253 is at 256.
    ASSERT_EQ(l.size(), 2 + 2 + 253 + 4 + 1);
    EXPECT_EQ(l[0], "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>");
    EXPECT_EQ(l[1], "<rdssettings>");
    EXPECT_EQ(l[2], "  <basic enabled=\"0\" dataset=\"1\" level=\"50.0\" country=\"\" CC=\"1\" "
                    "ECC=\"A0\" MF=\"88.1\" CLKT=\"0\"");
    EXPECT_EQ(l[3], "    uecp_site=\"\" uecp_enc=\"\"/>");
    EXPECT_EQ(l[4], "  <dataset dsn=\"1\" PI=\"0000\" PTY=\"0\" DPTY=\"0\" TADV=\"0\" TPRG=\"0\" "
                    "MUSP=\"0\" STMN=\"0\" COMP=\"0\" AF=\"\" PS=\"\" DPS=\"\" DPSR=\"5\" RT=\"\" "
                    "TRT=\"\"/>");
    EXPECT_TRUE(l[256].startsWith("  <dataset dsn=\"253\" "));
    EXPECT_EQ(l[257], "  <udprx unit=\"1\" enable=\"0\" port=\"30001\" format=\"UECP STRICT\"/>");
    EXPECT_EQ(l[260], "  <udprx unit=\"4\" enable=\"0\" port=\"30004\" format=\"UECP STRICT\"/>");
    EXPECT_EQ(l[261], "</rdssettings>");
}

TEST(tcRDSSettings, EveryTextSurvivesTheFileEscaped) {
    QTemporaryDir dir;
    const QString path = dir.filePath("n8pro_rdssettings.xml");
    {
        tcRDSSettings s(path);
        s.basic.enabled = true;
        s.basic.dataset = 252;
        s.basic.level = 7.3f;
        s.basic.country = "A&B \"<x>\"";
        s.basic.CC = 0xD;
        s.basic.ECC = 0xE0;
        s.basic.MF = "88.1 <&> 99";
        s.basic.uecp_site = "5 7";
        tsRDSDataSet& ds = s.datasets[6];
        ds.PI = 0xABCD;
        ds.PTY = 63;
        ds.TADV = ds.COMP = true;
        ds.AF = "\"88.1\"";
        ds.PS = "R&B <1>";
        ds.DPS = "tab\there";
        ds.RT = QString::fromUtf8("line\nbreak\rand é $");
        ds.TRT = QString("x\x1Fy"); // XML cannot carry the unit separator: dropped, file intact
        ds.DPSR = 7;
        s.udp[2] = {true, 40000, 3};
        ASSERT_EQ(s.write(), 0);
        EXPECT_FALSE(s.dirty());
        const QByteArray text = n8test::read_file(path);
        EXPECT_TRUE(text.contains("country=\"A&amp;B &quot;&lt;x&gt;&quot;\""));
        // An XML parser turns a raw line break in an attribute into a space, so breaks must be
        // written as character references to survive.
        EXPECT_TRUE(text.contains("RT=\"line&#10;break&#13;and \xC3\xA9 $\""));
    }
    tcRDSSettings r(path);
    EXPECT_TRUE(r.basic.enabled);
    EXPECT_EQ(r.basic.dataset, 252);
    EXPECT_FLOAT_EQ(r.basic.level, 7.3f);
    EXPECT_EQ(r.basic.country, "A&B \"<x>\"");
    EXPECT_EQ(r.basic.CC, 0xD);
    EXPECT_EQ(r.basic.ECC, 0xE0);
    EXPECT_EQ(r.basic.MF, "88.1 <&> 99");
    EXPECT_EQ(r.basic.uecp_site, "5 7");
    const tsRDSDataSet& ds = r.datasets[6];
    EXPECT_EQ(ds.PI, 0xABCD);
    EXPECT_EQ(ds.PTY, 63);
    EXPECT_TRUE(ds.TADV && ds.COMP && !ds.DPTY);
    EXPECT_EQ(ds.AF, "\"88.1\"");
    EXPECT_EQ(ds.PS, "R&B <1>");
    EXPECT_EQ(ds.DPS, "tab\there");
    EXPECT_EQ(ds.RT, QString::fromUtf8("line\nbreak\rand é $"));
    EXPECT_EQ(ds.TRT, "xy");
    EXPECT_EQ(ds.DPSR, 7);
    EXPECT_TRUE(r.udp[2].enable);
    EXPECT_EQ(r.udp[2].port, 40000);
    EXPECT_EQ(r.udp[2].format, 3);
}

TEST(tcRDSSettings, ReadingRulesForMissingMalformedAndOutOfRangeValues) {
    tcRDSSettings s;
    ASSERT_EQ(s.load_document(
                  doc("<basic enabled=\"2\" dataset=\"999\" level=\"50.0\" CC=\"1F\" ECC=\"zz\" "
                      "uecp_site=\"5 5 2000 7\" uecp_enc=\"3 0 9\" bogus=\"1\"/>\n"
                      "<dataset dsn=\"0\" PI=\"c0de\" PTY=\"64\" DPSR=\"99\" TPRG=\"x\"/>\n"
                      "<dataset dsn=\"400\" DPSR=\"1\" PS=\"last\"/>\n"
                      "<dataset PS=\"no number\"/>\n"
                      "<udprx unit=\"2\" enable=\"1\" format=\"SOMETHING\"/>\n"
                      "<udprx unit=\"5\" enable=\"1\"/>\n"
                      "<other/>\n")),
              0);
    EXPECT_TRUE(s.basic.enabled);
    EXPECT_EQ(s.basic.dataset, 252);
    EXPECT_FLOAT_EQ(s.basic.level, 50.0f); // taken as written
    EXPECT_EQ(s.basic.CC, 0xF);
    EXPECT_EQ(s.basic.ECC, 0xA0);  // malformed: the default stays
    EXPECT_EQ(s.basic.MF, "88.1"); // missing: the default stays
    // Repeated and out-of-range numbers drop out of a list, so 5 5 2000 7 keeps 5 and 7. The list
    // with a 0 in it shrinks to 0 alone.
    EXPECT_EQ(s.basic.uecp_site, "5 7");
    EXPECT_EQ(s.basic.uecp_enc, "0");
    EXPECT_EQ(s.datasets[0].PI, 0xC0DE);
    // PTY 64 becomes 0, not the nearest valid 63, while DPSR is limited to 4 through 7: 99 gives 7
    // and, further down, 1 gives 4.
    EXPECT_EQ(s.datasets[0].PTY, 0);
    EXPECT_EQ(s.datasets[0].DPSR, 7);
    EXPECT_FALSE(s.datasets[0].TPRG);
    // dsn counts from 1 and is limited to 1 through 253, so 400 lands at index 252 and 0 at index
    // 0.
    EXPECT_EQ(s.datasets[252].DPSR, 4);
    EXPECT_EQ(s.datasets[252].PS, "last");
    // Nothing may spill into the datasets between the two that were addressed, not even from the
    // element without a dsn.
    for (int i = 1; i < 252; ++i)
        ASSERT_TRUE(s.datasets[size_t(i)].PS.isEmpty()) << i;
    // A udprx element starts from port 30000 and the first format.
    EXPECT_TRUE(s.udp[1].enable);
    EXPECT_EQ(s.udp[1].port, 30000);
    EXPECT_EQ(s.udp[1].format, 0);
    // Unit 5 is skipped, not limited to 4 as a dsn would be, so the last receiver keeps its
    // defaults.
    EXPECT_FALSE(s.udp[3].enable);
    EXPECT_EQ(s.udp[3].port, 30004);
}

TEST(tcRDSSettings, ABrokenFileKeepsWhatCameBeforeTheError) {
    QTemporaryDir dir;
    const QString path = dir.filePath("n8pro_rdssettings.xml");
    // The second element breaks off inside an attribute value, so it is never complete and none of
    // it is applied.
    ASSERT_TRUE(n8test::write_file(path, "<rdssettings><dataset dsn=\"3\" PS=\"kept\"/>"
                                         "<dataset dsn=\"4\" PS=\"cut<"));
    tcRDSSettings s(path);
    EXPECT_EQ(s.datasets[2].PS, "kept");
    EXPECT_TRUE(s.datasets[3].PS.isEmpty());
    EXPECT_FALSE(s.last_error().empty());
}

TEST(tcRDSSettings, AFailedWriteKeepsTheChangePendingAndIsReportedOnce) {
    QTemporaryDir dir;
    // A regular file stands where the path needs a folder, so the write fails whatever permissions
    // the test runs with.
    ASSERT_TRUE(n8test::write_file(dir.filePath("blocker"), "a file, not a folder"));
    const QString bad = dir.filePath("blocker/n8pro_rdssettings.xml");
    tcRDSSettings s(bad);
    QSignalSpy failed(&s, &tcRDSSettings::sig_write_failed);
    s.set_dirty();
    QString why;
    EXPECT_EQ(s.write(&why), -1);
    EXPECT_FALSE(why.isEmpty());
    EXPECT_TRUE(s.dirty());
    // The second failure returns -1 again but sends no new signal, so the count below stays at 1.
    EXPECT_EQ(s.write(), -1);
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.at(0).at(0).toString(), bad);
}

TEST(tcRDSSettings, AutosaveWritesWhatIsPendingOnDestruction) {
    QTemporaryDir dir;
    const QString path = dir.filePath("n8pro_rdssettings.xml");
    {
        tcRDSSettings s(path, true);
        s.datasets[0].PS = "SOLVANE";
        // No write() is called and no event loop runs, so the destructor at the end of this scope
        // must do the saving.
        s.set_dirty();
    }
    tcRDSSettings r(path);
    EXPECT_EQ(r.datasets[0].PS, "SOLVANE");
}
