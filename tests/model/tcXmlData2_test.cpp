/*
 * Drives the XML loader through a small subclass whose tables map element and attribute names to
 * handlers that log what they receive. load() takes the document in chunks; a start tag is looked
 * up in the table of the current state, and a handler that calls set_state() chooses the table for
 * the children. Overridden hooks record call order, chunks, progress and entity requests for the
 * tests to compare. Error lines arrive through a print hook held by a scoped capture object. The
 * last test covers the static file functions instead.
 */
#include "tcPrintHooks.h"
#include "tcRc4.h"
#include "tcXmlData2.h"

#include "n8test.h"

#include <QDir>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <vector>

namespace {

// Collects what the loader prints as errors.
struct tsErrorCapture {
    // The hook is a plain function that knows no object, so the captured lines live in one static
    // vector shared by all captures.
    static std::vector<std::string>& lines() {
        static std::vector<std::string> captured;
        return captured;
    }
    static void hook(const char*, char* text) { lines().emplace_back(text); }
    // Clears the shared lines and takes the hook, so a capture must exist before the load under
    // test, and two must not overlap.
    tsErrorCapture() {
        lines().clear();
        tc_print_hook_set(PRINT_ERROR, hook);
    }
    ~tsErrorCapture() { tc_print_hook_set(PRINT_ERROR, nullptr); }
};

// Handlers pass these to set_state() to pick a row of k_states. They stay clear of 0, which serves
// the document element, and of -1, which ends the table and also tells the loader to skip.
enum { S_ROOT = 10, S_GROUP = 11, S_DEEP = 12 };

// A small grammar: <root> holds items, groups (items only) and deep chains.
class tcTestLoader : public tcXmlData2 {
public:
    explicit tcTestLoader(const char* name = "test.xml") : tcXmlData2(name) {}

    QStringList log;
    QStringList hooks;
    std::vector<float> progress;
    int chunks = 0;

    int provider = 0; // which external-entity provider answers: 1..4, 0 none
    QByteArray entity;
    // Only external_entity_bytes() looks in here, so answers that differ by id need provider 4.
    QMap<QString, QByteArray> entities; // by system id, before `entity`
    QStringList asked;

    void on_root(const char*, const char**) { set_state(S_ROOT); }
    void on_root_end() { log << "end root"; }
    // Sees the whole attribute list, also names that k_item_attrs lacks, such as "skip". Setting
    // -1 here keeps the attribute handlers from running at all.
    void on_item(const char* name, const char** attrs) {
        log << name;
        for (const char** a = attrs; a[0]; a += 2) {
            if (qstrcmp(a[0], "skip") == 0)
                set_state(-1);
        }
    }
    // The tag comes from the table row, so one handler can serve several rows: "name" with the
    // value a logs 1=a and 3=a. Setting -1 stops the rows that follow.
    void on_attr(const char* value, int tag) {
        log << QString("%1=%2").arg(tag).arg(value);
        if (qstrcmp(value, "stop") == 0)
            set_state(-1);
    }
    // Stores a number in the data of its own level. A group under root sits at depth 2, so it
    // stores 42, and the end handler must read the same 42 after the children have come and gone.
    void on_group(const char*, const char**) {
        set_state(S_GROUP);
        level().word[0] = 40 + depth();
    }
    void on_group_end() { log << QString("end group %1").arg(level().word[0]); }
    void on_deep(const char*, const char**) {
        set_state(S_DEEP);
        log << QString("deep%1").arg(depth());
    }

    const tsXmlStateRow* state_table() const override;

    int read_chunk(char* dest, int max) override {
        const int n = tcXmlData2::read_chunk(dest, max);
        chunks += n > 0;
        return n;
    }
    void report_progress(float percent) override { progress.push_back(percent); }
    void before_load() override { hooks << "before"; }
    void after_parse() override { hooks << "after_parse"; }
    void after_load() override { hooks << "after_load"; }
    void load_failed() override { hooks << "failed"; }

    // Hands out a pointer into `entity` without copying, so that member must stay unchanged until
    // the load is over.
    bool external_entity_data(const char* id, const char** data, size_t* len) override {
        asked << QString("data:%1").arg(id);
        if (provider != 1)
            return false;
        *data = entity.constData();
        *len = size_t(entity.size());
        return true;
    }
    // Fills `out` even when it declines. With provider 4 the loader must therefore go by the
    // return value and ask on.
    bool external_entity_copy(const char* id, std::vector<char>& out) override {
        asked << QString("copy:%1").arg(id);
        out.assign(entity.begin(), entity.end());
        return provider == 2;
    }
    bool external_entity_text(const char* id, tcGString& out) override {
        asked << QString("text:%1").arg(id);
        out = tcGString(entity.constData(), size_t(entity.size()));
        return provider == 3;
    }
    bool external_entity_bytes(const char* id, QByteArray& out) override {
        asked << QString("bytes:%1").arg(id);
        out = entities.value(id, entity);
        return provider == 4;
    }
};

using L = tcTestLoader;
using X = tcXmlData2;

// "name" is listed twice: both handlers get the value, in table order.
const tsXmlAttrRow k_item_attrs[] = {{"name", 1, X::xml_attr<&L::on_attr>},
                                     {"value", 2, X::xml_attr<&L::on_attr>},
                                     {"name", 3, X::xml_attr<&L::on_attr>},
                                     {nullptr, 0, nullptr}};
const tsXmlElemRow k_document[] = {{"root", nullptr, X::xml_start<&L::on_root>},
                                   {nullptr, nullptr, nullptr}};
const tsXmlElemRow k_root_children[] = {{"item", k_item_attrs, X::xml_start<&L::on_item>},
                                        {"group", nullptr, X::xml_start<&L::on_group>},
                                        {"deep", nullptr, X::xml_start<&L::on_deep>},
                                        {nullptr, nullptr, nullptr}};
// "group" is not listed here, so a group inside a group is skipped together with its items.
const tsXmlElemRow k_group_children[] = {{"item", k_item_attrs, X::xml_start<&L::on_item>},
                                         {nullptr, nullptr, nullptr}};
const tsXmlElemRow k_deep_children[] = {{"deep", nullptr, X::xml_start<&L::on_deep>},
                                        {"item", k_item_attrs, X::xml_start<&L::on_item>},
                                        {nullptr, nullptr, nullptr}};
// Each row holds a state, the elements allowed in it and the handler for its end. S_DEEP has no
// end handler, so closing a deep element leaves no log entry.
const tsXmlStateRow k_states[] = {{0, k_document, nullptr},
                                  {S_ROOT, k_root_children, X::xml_end<&L::on_root_end>},
                                  {S_GROUP, k_group_children, X::xml_end<&L::on_group_end>},
                                  {S_DEEP, k_deep_children, nullptr},
                                  {-1, nullptr, nullptr}};

// Defined down here because the tables need the complete class for its member pointers.
const tsXmlStateRow* tcTestLoader::state_table() const {
    return k_states;
}

// <root>, a comment of pad bytes, `levels` nested <deep> with `inner` bytes of text inside.
QByteArray deep_document(int levels, int pad, int inner) {
    // XML forbids a double dash inside a comment, so each pair becomes "-.", which keeps the
    // length. pad has to be even: an odd one would leave a single dash right before the closing
    // marker.
    QByteArray doc = "<root><!--" + QByteArray(pad, '-').replace("--", "-.") + "-->";
    for (int i = 0; i < levels; ++i)
        doc += "<deep>";
    doc += "<item name=\"in\"/>" + QByteArray(inner, 'y');
    for (int i = 0; i < levels; ++i)
        doc += "</deep>";
    return doc + "</root>";
}

} // namespace

TEST(tcXmlData2, WalksTheGrammarSkippingWhatTheTableDoesNotName) {
    tcTestLoader xml;
    const QByteArray doc = "<root>\n"
                           "  <item name=\"a\" value=\"1\" colour=\"red\"/>\n"
                           "  <bogus><item name=\"hidden\"/><bogus/></bogus>\n"
                           "  <group><item name=\"g\"/><group><item name=\"x\"/></group></group>\n"
                           "  <item skip=\"1\" name=\"s\"/>\n"
                           "  <item value=\"v\" name=\"stop\"/>\n"
                           "  <item name=\"after\"/>\n"
                           "</root>\n";
    ASSERT_EQ(xml.load(doc), 0) << xml.last_error().c_str();
    // The unlisted bogus element disappears with its subtree, even the item in it, which root
    // would allow. Attribute handlers run in table order, not document order: the item named stop
    // has its value attribute first, yet 1=stop is logged first and keeps 2=v out.
    const QStringList expected = {
        "item", "1=a",     "2=1",     "3=a",          // colour has no handler
        "item", "1=g",     "3=g",     "end group 42", // inner group not allowed
        "item",                                       // start handler set -1
        "item", "1=stop",                             // stops the rest
        "item", "1=after", "3=after", "end root"};
    EXPECT_EQ(xml.log, expected);
    EXPECT_EQ(xml.hooks, QStringList({"before", "after_parse", "after_load"}));
    EXPECT_TRUE(xml.last_error().empty());
}

TEST(tcXmlData2, DuplicateAttributeIsAParseError) {
    // A document cannot carry the same attribute twice; expat refuses it.
    tcTestLoader xml;
    EXPECT_EQ(xml.load("<root><item name=\"a\" name=\"b\"/></root>"), -1);
    EXPECT_STREQ(xml.last_error().c_str(),
                 "Parse error at line 1:duplicate attribute of the xml file: test.xml\n");
}

TEST(tcXmlData2, IgnoresTheTenthLevelAndFailsWhenAChunkEndsInsideIt) {
    // root is level 1, so eight <deep> reach level 9 and nine reach level 10.
    {
        tcTestLoader xml;
        // This document is small and fits in one chunk, so the ninth deep element, at level 10, is
        // dropped with its item while the load succeeds, and the closing tags still unwind to end
        // root.
        ASSERT_EQ(xml.load(deep_document(9, 10, 10)), 0) << xml.last_error().c_str();
        EXPECT_EQ(xml.log, QStringList({"deep2", "deep3", "deep4", "deep5", "deep6", "deep7",
                                        "deep8", "deep9", "end root"}));
    }
    struct Case {
        int levels;
        bool ok;
    } cases[] = {{8, true}, {9, false}};
    for (const auto& c : cases) {
        // The first chunk ends in the text inside the innermost <deep>.
        tsErrorCapture capture;
        tcTestLoader xml("deep.xml");
        // With nine levels the inner text covers offsets 9584 to 11583, so the first chunk ends
        // while level 10 is open, and the nesting that passed above in one chunk now fails.
        const int rc = xml.load(deep_document(c.levels, 9500, 2000));
        if (c.ok) {
            EXPECT_EQ(rc, 0) << xml.last_error().c_str();
            EXPECT_TRUE(xml.log.contains("deep9"));
        } else {
            EXPECT_EQ(rc, -1);
            EXPECT_STREQ(xml.last_error().c_str(),
                         "XML nesting exceeded max depth at line 1 of the xml file: deep.xml\n");
            ASSERT_EQ(capture.lines().size(), 1u);
            EXPECT_EQ(capture.lines()[0], xml.last_error().str());
        }
    }
}

TEST(tcXmlData2, ParseErrorIsStoredLoggedAndKeepsWhatWasBuilt) {
    tsErrorCapture capture;
    tcTestLoader xml("bad.xml");
    EXPECT_EQ(xml.load("<root>\n<item name=\"kept\">\n</root>\n"), -1);
    EXPECT_STREQ(xml.last_error().c_str(),
                 "Parse error at line 3:mismatched tag of the xml file: bad.xml\n");
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0], xml.last_error().str());
    EXPECT_EQ(xml.log, QStringList({"item", "1=kept", "3=kept"}));
    // after_parse and after_load run on a failed load too, before load_failed, so an override of
    // them cannot take the call as a sign of success.
    EXPECT_EQ(xml.hooks, QStringList({"before", "after_parse", "after_load", "failed"}));

    // The next load starts clean.
    EXPECT_EQ(xml.load("<root/>"), 0);
    EXPECT_TRUE(xml.last_error().empty());

    // An empty document is not a document.
    EXPECT_EQ(xml.load(QByteArray()), -1);
    EXPECT_STREQ(xml.last_error().c_str(),
                 "Parse error at line 1:no element found of the xml file: bad.xml\n");
}

TEST(tcXmlData2, KeyedDocumentDecryptsAcrossChunksWithOneKeystream) {
    // 25000 bytes: three chunks. An entity early in the document must not disturb the
    // keystream of the chunks after it.
    QByteArray plain = "<!DOCTYPE root [<!ENTITY part SYSTEM \"part.xml\">]>\n<root>&part;";
    int items = 0;
    // Stops at 24900 to leave room for the closing tag and the filling comment. The last item may
    // go a few bytes past that, still well below 25000.
    while (plain.size() < 24900) {
        plain += QByteArray("<item name=\"n") + QByteArray::number(items++) + "\"/>\n";
    }
    plain += "</root>";
    plain += "<!--" + QByteArray(25000 - plain.size() - 7, 'p') + "-->";
    ASSERT_EQ(plain.size(), 25000);

    const uint8_t key[] = {0x13, 0x57, 0x9B, 0xDF, 0x02, 0x46, 0x8A};
    QByteArray cipher = plain;
    // RC4 uses the same operation both ways, so one pass over the whole text yields what a loader
    // with this key must undo with a single running keystream.
    tcRc4(key, sizeof key).transform(reinterpret_cast<uint8_t*>(cipher.data()), cipher.size());

    tcTestLoader xml;
    xml.provider = 4;
    // The entity is plain text although the document is keyed, so it must be read without
    // decryption and without consuming keystream bytes.
    xml.entity = "<item name=\"ext\"/>";
    xml.set_key(key, sizeof key);
    ASSERT_EQ(xml.load(cipher), 0) << xml.last_error().c_str();
    EXPECT_EQ(xml.chunks, 3 + 1); // three document chunks and one entity chunk
    EXPECT_EQ(xml.log.count("item"), items + 1);
    EXPECT_EQ(xml.log.last(), "end root");
    ASSERT_GE(xml.progress.size(), 4u);
    EXPECT_FLOAT_EQ(xml.progress.front(), 0.0f);
    EXPECT_FLOAT_EQ(xml.progress.back(), 100.0f);

    // A keystream restarted for each chunk does not decrypt.
    QByteArray restarted = plain;
    // A new cipher object for each piece starts the keystream again. The first chunk still
    // decrypts properly, the second turns to garbage and fails to parse.
    for (int at = 0; at < restarted.size(); at += tcXmlData2::CHUNK_SIZE) {
        tcRc4(key, sizeof key)
            .transform(reinterpret_cast<uint8_t*>(restarted.data()) + at,
                       size_t(std::min(tcXmlData2::CHUNK_SIZE, restarted.size() - at)));
    }
    tcTestLoader other;
    other.provider = 4;
    other.entity = xml.entity;
    other.set_key(key, sizeof key);
    EXPECT_EQ(other.load(restarted), -1);

    // Removing the key reads plain text again.
    other.set_key(nullptr, 0);
    EXPECT_EQ(other.load(plain), 0) << other.last_error().c_str();
}

TEST(tcXmlData2, ExternalEntitiesComeFromTheFirstProviderThatAnswers) {
    // The reference stands between two items, so the log also shows that entity content is handled
    // in place and in the state of root.
    const QByteArray doc = "<!DOCTYPE root [<!ENTITY part SYSTEM \"part.xml\">]>\n"
                           "<root><item name=\"before\"/>&part;<item name=\"after\"/></root>";
    const QStringList expected = {"item",  "1=before", "3=before", "item",    "1=ext",
                                  "3=ext", "item",     "1=after",  "3=after", "end root"};
    const QStringList all_asked = {"data:part.xml", "copy:part.xml", "text:part.xml",
                                   "bytes:part.xml"};
    for (int provider = 1; provider <= 4; ++provider) {
        SCOPED_TRACE(provider);
        tcTestLoader xml("main.xml");
        xml.provider = provider;
        xml.entity = "<item name=\"ext\"/>";
        ASSERT_EQ(xml.load(doc), 0) << xml.last_error().c_str();
        EXPECT_EQ(xml.log, expected);
        EXPECT_EQ(xml.asked, all_asked.mid(0, provider));
        EXPECT_STREQ(xml.file_name().c_str(), "main.xml");
    }

    // Nobody answers: the reference and the load fail.
    {
        tcTestLoader xml("main.xml");
        EXPECT_EQ(xml.load(doc), -1);
        EXPECT_EQ(xml.asked, all_asked);
        EXPECT_STREQ(xml.last_error().c_str(), "Parse error at line 2:error in processing "
                                               "external entity reference of the xml file: "
                                               "main.xml\n");
    }

    // A fault inside the entity is reported under the entity's name, then the document's.
    {
        tsErrorCapture capture;
        tcTestLoader xml("main.xml");
        xml.provider = 3;
        // The item is never closed inside the entity, and an element must end in the entity that
        // opened it.
        xml.entity = "<item name=\"ext\">";
        EXPECT_EQ(xml.load(doc), -1);
        ASSERT_EQ(capture.lines().size(), 2u);
        EXPECT_EQ(capture.lines()[0],
                  "Parse error at line 1:asynchronous entity of the xml file: part.xml\n");
        EXPECT_STREQ(xml.file_name().c_str(), "main.xml");
    }

    // Entities naming each other: a loop fails, and so does a chain deeper than the limit.
    struct Case {
        const char* name;
        int chain;         // part.xml names e1.xml, which names e2.xml, ... up to e<chain>.xml
        const char* error; // in the first error line, null when the load succeeds
    } cases[] = {{"loop", 0, "recursive entity reference"},
                 {"chain within the limit", tcXmlData2::MAX_ENTITY_NESTING - 1, nullptr},
                 {"chain past the limit", tcXmlData2::MAX_ENTITY_NESTING, "nested too deep"}};
    // part.xml counts as a level too: a chain of MAX_ENTITY_NESTING - 1 opens exactly
    // MAX_ENTITY_NESTING entities at once and loads, while one more fails.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray chained = "<!DOCTYPE root [<!ENTITY part SYSTEM \"part.xml\">";
        for (int i = 1; i <= c.chain; ++i)
            chained += QString("<!ENTITY e%1 SYSTEM \"e%1.xml\">").arg(i).toUtf8();
        chained += "]>\n<root>&part;</root>";
        tsErrorCapture capture;
        tcTestLoader xml("main.xml");
        xml.provider = 4;
        // With chain 0, part.xml refers to itself, which makes the loop. Otherwise it leads to
        // e1.xml and onwards, and the last file has no reference.
        xml.entities["part.xml"] = c.chain ? "<item/>&e1;" : "<item/>&part;";
        for (int i = 1; i <= c.chain; ++i) {
            xml.entities[QString("e%1.xml").arg(i)] =
                i < c.chain ? QString("<item/>&e%1;").arg(i + 1).toUtf8() : "<item/>";
        }
        if (!c.error) {
            EXPECT_EQ(xml.load(chained), 0) << xml.last_error().c_str();
            EXPECT_EQ(xml.log.count("item"), c.chain + 1);
        } else {
            EXPECT_EQ(xml.load(chained), -1);
            ASSERT_FALSE(capture.lines().empty());
            EXPECT_NE(capture.lines()[0].find(c.error), std::string::npos) << capture.lines()[0];
        }
    }
}

TEST(tcXmlData2, ReadErrorHookFailsTheLoad) {
    struct tcFailingRead : tcTestLoader {
        // The document is well formed, so the failure comes from this hook alone.
        bool read_error() const override { return true; }
    } xml;
    EXPECT_EQ(xml.load("<root/>"), -1);
    EXPECT_STREQ(xml.last_error().c_str(), "XML file read error: test.xml\n");
}

TEST(tcXmlData2, DefaultGeneratorWritesTheDeclarationAndAHint) {
    tcXmlData2 xml;
    QByteArray bytes;
    EXPECT_EQ(xml.generate_xml_bytes(bytes), 0);
    EXPECT_EQ(bytes, "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                     "<!-- This file was generated by tcXmlData2::generate_xml, if you see "
                     "this you need to override.  -->\n");
    // Without a state table every element is ignored, and that is not an error.
    EXPECT_EQ(xml.load("<a><b/></a>"), 0);
}

TEST(tcXmlData2, FilesAreReadWholeAndReplacedAtomically) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray bytes = QByteArray("<root/>\n").repeated(3000);
    ASSERT_EQ(tcXmlData2::write_file(dir.path(), "a.xml", bytes), 0);
    QByteArray back;
    ASSERT_EQ(tcXmlData2::read_file(dir.filePath("a.xml"), back), 0);
    EXPECT_EQ(back, bytes);
    // The shorter content proves replacement: if the file were overwritten in place without
    // truncation, the old tail would remain.
    ASSERT_EQ(tcXmlData2::write_file(dir.filePath("a.xml"), "new"), 0);
    ASSERT_EQ(tcXmlData2::read_file(dir.path(), "a.xml", back), 0);
    EXPECT_EQ(back, "new");

    EXPECT_EQ(tcXmlData2::read_file(dir.filePath("missing.xml"), back), -1);
    EXPECT_EQ(tcXmlData2::write_file(dir.filePath("no/such/folder/a.xml"), bytes), -1);

    // A write that runs out of room (here: the file size limit) leaves the old file whole.
    {
        // Going past the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
        // the write return an error instead.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit small = old;
        // Only the soft limit drops, because an unprivileged process could not raise a lowered
        // hard limit again.
        small.rlim_cur = 100;
        setrlimit(RLIMIT_FSIZE, &small);
        for (int size : {150, 100000}) { // one within Qt's write buffer, one past it
            QString why;
            // EXPECT rather than ASSERT here: an early return would leave the limit and the signal
            // setting changed for the rest of the process.
            EXPECT_EQ(
                tcXmlData2::save_file(dir.filePath("a.xml"), QByteArray(size, 'x'), false, &why),
                -1)
                << size;
            EXPECT_FALSE(why.isEmpty());
        }
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, SIG_DFL);
    }
    ASSERT_EQ(tcXmlData2::read_file(dir.filePath("a.xml"), back), 0);
    EXPECT_EQ(back, "new");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList("a.xml")); // no leftovers
}
