/*
 * Tests the bench by loading small generated skins and looking at what comes out: objects,
 * resources, messages and pixels. Most tests write a skin body through tsSkinDir, load it into a
 * tcTestBench and query the objects by name; the painting tests also render the bench and compare
 * images. Failures are judged by the return code, by the exact message text and by whether the
 * bench is left empty. Images are read from the skin folder when they are first drawn, so the
 * folder must stay in place as long as the bench is painted.
 */
#include "skin_fixture.h"
#include "tcBench.h"
#include "tcBenchAllObjects.h"
#include "tcGQGuiWidget.h"
#include "tcGuiButton.h"
#include "tcGuiDisplay.h"
#include "tcGuiImage.h"
#include "tcGuiLabel.h"
#include "tcGuiMeter.h"
#include "tcPrintHooks.h"
#include "tcSkinArt.h"

#include "n8test.h"

#include <QFile>
#include <QPainter>
#include <gtest/gtest.h>

using namespace skintest;

namespace {

// Debug lines printed through the print hooks while alive.
struct tsDebugCapture {
    // The list is static because the print hook is a plain function without an object. Two
    // captures alive together would therefore share it, and the end of either would remove the
    // hook for both.
    static QStringList& lines() {
        static QStringList l;
        return l;
    }
    static void hook(const char*, char* text) { lines() << QString::fromUtf8(text); }
    tsDebugCapture() {
        lines().clear();
        tc_print_hook_set(PRINT_DEBUG, hook);
    }
    ~tsDebugCapture() { tc_print_hook_set(PRINT_DEBUG, nullptr); }
};

// Looks for a part of a line, for messages whose remaining text does not matter to the test;
// contains() on the list itself would want the whole line.
bool has_line(const QStringList& lines, const QString& part) {
    for (const QString& l : lines) {
        if (l.contains(part))
            return true;
    }
    return false;
}

} // namespace

// The rows fix how odd input is read. Multiplication and division bind before plus and minus, so
// "2*3-4/2" is 6 - 2 = 4. A division by zero leaves the left side as it is, a missing operand or
// unknown name counts as 0, letters after digits are dropped, and results that do not fit are held
// at the 32-bit limits.
TEST(BenchValues, IntegerExpressions) {
    tsSkinDir dir;
    auto b = load(dir, "<offset id=\"W\" value=\"100\"/><offset id=\"MARGIN\" value=\"5\"/>");
    struct {
        const char* text;
        int want;
    } rows[] = {
        {"W/2-10", 40},
        {"MARGIN*2+10", 20},
        {"-3", -3},
        {"10/0", 10},
        {"W/0", 100},
        {"", 0},
        {" 1 + 2 * 3 ", 7},
        {"2*3-4/2", 4},
        {"W", 100},
        {"12abc+1", 13},
        {"_x+4", 4},
        {"10-", 10},
        {"99999999999*99999", INT32_MAX},
        {"-2147483648/-1", INT32_MIN}, // 0 - 2147483647 - (1/0 = 1)
    };
    for (const auto& r : rows)
        EXPECT_EQ(b->scan_offset(r.text), r.want) << r.text;
}

// Neither mistake stops the load. W/0 keeps 100 as the x position and the undefined NOPE counts as
// 0, so y becomes 0 + 1 = 1. The two are reported in different places: the division through the
// debug print hook, the missing offset in the bench's messages.
TEST(BenchValues, DivideByZeroAndUndefinedOffsetAreReported) {
    tsSkinDir dir;
    tsDebugCapture debug;
    int rc = -1;
    auto b = load(
        dir,
        "<offset id=\"W\" value=\"100\"/>\n<label id=\"L\"><pos x=\"W/0\" y=\"NOPE+1\"/></label>",
        &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_TRUE(has_line(debug.lines(), "tcBench::scan_offset - Divide by Zero in W/0"));
    EXPECT_TRUE(has_line(b->messages(),
                         "ERROR: Could not find a definition for offset \"NOPE\" on line 5 of the "
                         "skin file."));
    const tcGuiObject* l = b->find_object("L");
    ASSERT_TRUE(l);
    EXPECT_EQ(l->x(), 100);
    EXPECT_EQ(l->y(), 1);
}

TEST(BenchValues, ColoursAlignmentAndGradients) {
    // Six digits are red, green and blue with full opacity, and eight digits add the alpha, here
    // 0x40 = 64. Fewer digits are read as one number, so "80" is 0x000080 and lands in blue.
    EXPECT_EQ(tcBench::parse_hex_colour("FF8000"), QColor(255, 128, 0, 255));
    EXPECT_EQ(tcBench::parse_hex_colour("FF800040"), QColor(255, 128, 0, 64));
    EXPECT_EQ(tcBench::parse_hex_colour("80"), QColor(0, 0, 128, 255));

    struct {
        const char* text;
        int want;
    } align[] = {
        {"tl", Qt::AlignTop | Qt::AlignLeft},
        {"cc", Qt::AlignVCenter | Qt::AlignHCenter},
        {"rr", Qt::AlignBottom | Qt::AlignRight},
        {"rl", Qt::AlignBottom | Qt::AlignLeft},
        {"xx", Qt::AlignTop | Qt::AlignLeft},
        {"bottom right", Qt::AlignBottom | Qt::AlignRight},
        {"center", Qt::AlignVCenter | Qt::AlignHCenter},
        {"left", Qt::AlignTop | Qt::AlignLeft},
        {"top center", Qt::AlignTop | Qt::AlignHCenter},
    };
    for (const auto& r : align)
        EXPECT_EQ(tcBench::parse_align(r.text), r.want) << r.text;

    // The stops are given from 1.0 down to 0.0 and come back sorted by position.
    const QGradientStops s = tcBench::parse_stops("1.0,FFFFFF;0.0,000000");
    ASSERT_EQ(s.size(), 2);
    EXPECT_EQ(s[0].first, 0.0);
    EXPECT_EQ(s[0].second, QColor(0, 0, 0));
    EXPECT_EQ(tcBench::parse_stops("garbage").size(), 2); // the default

    tsSkinDir dir;
    // The document is read from top to bottom, so a colour name works only after its definition:
    // ALIAS finds RED, the label EARLY does not.
    auto b = load(dir, "<label id=\"EARLY\"><text color=\"RED\"/></label>"
                       "<color id=\"RED\" rgb=\"FF0000\"/><color id=\"SEMI\" rgba=\"00FF0080\"/>"
                       "<color id=\"ALIAS\" rgb=\"RED\"/>"
                       "<gradient id=\"G\" stops=\"0.0,FF0000;1.0,0000FF\"/>");
    QColor c;
    ASSERT_TRUE(b->find_colour("SEMI", &c));
    EXPECT_EQ(c, QColor(0, 255, 0, 128));
    ASSERT_TRUE(b->find_colour("ALIAS", &c));
    EXPECT_EQ(c, QColor(255, 0, 0));
    // Used before its definition: read as hexadecimal ("RED" is not).
    EXPECT_EQ(b->find_object("EARLY")->text_colour(), tcBench::parse_hex_colour("RED"));
    EXPECT_EQ(b->parse_gradient("G")[1].second, QColor(0, 0, 255));
}

// Each row fills one kind of resource to its limit and asks for one name more. That name is
// refused with a message while the load itself succeeds. The font row counts two less, since two
// of the 64 places are already taken before the skin adds its own.
TEST(BenchResources, CapacitiesRefuseTheNextNewName) {
    struct {
        const char* element;
        const char* attr;
        int capacity;
        const char* message;
    } rows[] = {
        {"color", "rgb=\"010203\"", 256, "ERROR: Maximimum number of COLOR objects exceeded"},
        {"gradient", "stops=\"0.0,000000;1.0,FFFFFF\"", 64,
         "ERROR: Maximimum number of gradient objects exceeded"},
        {"font", "size=\"9\"", 64 - 2, "ERROR: Maximimum number of FONT objects exceeded"},
        {"region", "x=\"1\"", 1024, "ERROR: Maximimum number of REGION objects exceeded"},
        {"offset", "value=\"1\"", 10000, "ERROR: Maximimum number of OFFSET objects exceeded"},
    };
    for (const auto& r : rows) {
        tsSkinDir dir;
        QByteArray body;
        // The loop includes the capacity itself: with 256 colours it writes N0 to N256, which is
        // 257 names, so exactly one is refused.
        for (int i = 0; i <= r.capacity; ++i)
            body +=
                QStringLiteral("<%1 id=\"N%2\" %3/>\n").arg(r.element).arg(i).arg(r.attr).toUtf8();
        // Re-opening an existing name is still allowed when full.
        body += QStringLiteral("<%1 id=\"N0\"/>").arg(r.element).toUtf8();
        int rc = -1;
        auto b = load(dir, body, &rc);
        ASSERT_EQ(rc, 0) << r.element;
        // One message and not two: had the second N0 been treated as a new name, it would have
        // been refused as well and the count would be 2.
        EXPECT_EQ(b->messages().count(r.message), 1) << r.element;
        const QByteArray log = n8test::read_file(dir.path("skinfile.log"));
        EXPECT_TRUE(log.contains(r.message)) << r.element;
    }
    // Checks which entries survive. Colour number i has the value i as six hexadecimal digits, so
    // C255 is 0000FF, pure blue, and is the last one stored; C256 is the one refused.
    tsSkinDir dir;
    QByteArray body;
    for (int i = 0; i <= 256; ++i)
        body += QStringLiteral("<color id=\"C%1\" rgb=\"%2\"/>")
                    .arg(i)
                    .arg(i, 6, 16, QLatin1Char('0'))
                    .toUtf8();
    auto b = load(dir, body);
    EXPECT_EQ(b->colour_count(), 256);
    QColor c;
    EXPECT_TRUE(b->find_colour("C255", &c));
    EXPECT_EQ(c, QColor(0, 0, 255));
    EXPECT_FALSE(b->find_colour("C256", &c));
}

// A second element with a known id edits the entry instead of replacing it: F keeps its size 10
// and gains bold, and the region changes its width to 40 while the height stays at the default
// 100. The heading font is changed the same way through its reserved id, and the mono font exists
// although the skin does not mention it.
TEST(BenchResources, ReopeningAResourceChangesIt) {
    tsSkinDir dir;
    auto b = load(dir, "<font id=\"F\" face=\"Lato\" size=\"10\"/><font id=\"F\" bold=\"1\"/>"
                       "<region id=\"R\"/><region id=\"R\" w=\"40\"/>"
                       "<font id=\"GQGUI_HFONT\" size=\"20\"/>");
    const tsSkinFont* f = b->find_font("F");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->size, 10);
    EXPECT_TRUE(f->bold);
    EXPECT_EQ(b->find_region("R")->rect, QRect(0, 0, 40, 100));
    ASSERT_TRUE(b->heading_font());
    EXPECT_EQ(b->heading_font()->size, 20);
    EXPECT_EQ(b->mono_font()->face, QStringLiteral("Source Code Pro"));
}

// An object's full name carries its place: containers join with "::", a dialog puts "dialog.", its
// id and a dot in front, and a "screen." prefix is part of the written id. Lookups need the full
// name, while plain_name() gives the last part alone. Objects without an id are numbered in
// document order.
TEST(BenchNaming, ContainersDialogsAndAnonymousNumbering) {
    tsSkinDir dir;
    auto b = load(
        dir, "<label/><label/>"
             "<container id=\"a\"><container id=\"b\"><knob id=\"K1\"/></container></container>"
             "<dialog id=\"network\" x=\"5\"><button id=\"OK\"/></dialog>"
             "<label id=\"screen.FLOW_AGC.TITLE\"/>");
    EXPECT_TRUE(b->find_object("anonymous_1"));
    EXPECT_TRUE(b->find_object("anonymous_2"));
    EXPECT_TRUE(b->find_object("a::b::K1"));
    tcGuiObject* ok = b->find_object("dialog.network.OK");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->dialog_name(), QStringLiteral("network"));
    EXPECT_EQ(ok->plain_name(), QStringLiteral("OK"));
    const tsSkinDialog* d = b->find_dialog("network");
    ASSERT_TRUE(d);
    // Only x is given, so the other three numbers are the defaults of a dialog.
    EXPECT_EQ(d->rect, QRect(5, 10, 780, 460));
    ASSERT_EQ(d->objects.size(), 1u);
    EXPECT_EQ(ok->skin_dialog(), d);
    const tcGuiObject* t = b->find_object("screen.FLOW_AGC.TITLE");
    EXPECT_EQ(t->screen_name(), QStringLiteral("FLOW_AGC"));
    EXPECT_EQ(t->plain_name(), QStringLiteral("TITLE"));

    // A reload numbers from 1 again.
    ASSERT_EQ(b->load(), 0);
    EXPECT_TRUE(b->find_object("anonymous_1"));
    // Had the counter run on over the reload, the two labels would now be numbers 3 and 4.
    EXPECT_FALSE(b->find_object("anonymous_3"));
    EXPECT_EQ(b->anonymous_count(), 2);
}

// One bench goes through three different failures and then a good load, so anything left over from
// a failed attempt would show in the next. After each failure the object list must be empty, even
// where the document had already been parsed.
TEST(BenchLoad, FailuresLeaveTheBenchCleanlyEmpty) {
    tsSkinDir dir;
    // Parsed, but without a background.
    auto b = std::make_unique<tcTestBench>();
    b->set_log_path(dir.path("skinfile.log"));
    b->set_skin_path(dir.skin("<label id=\"L\"/>", QSize(), true));
    EXPECT_EQ(b->load(), -1);
    EXPECT_TRUE(b->messages().contains("ERROR: Loading the skin file, no BKGRND image found"));
    ASSERT_EQ(b->boxes.size(), 1);
    // The box text breaks the line where the logged message has a comma, so the two are compared
    // separately.
    EXPECT_EQ(b->boxes[0], "Error|ERROR: Loading the skin file\nno BKGRND image found");
    EXPECT_TRUE(b->objects().empty());
    EXPECT_FALSE(b->background());

    // Malformed XML: the parse error goes to skinfile.log.
    dir.write("bad.xml", "<skin2017><label id=\"x\"></skin2017>");
    // Emptied so that the check below sees only the box of this second failure.
    b->boxes.clear();
    b->set_skin_path(dir.path("bad.xml"));
    EXPECT_EQ(b->load(), -1);
    const QString want = "ERROR: Loading the skin file " + dir.path("bad.xml");
    EXPECT_TRUE(b->messages().contains(want));
    EXPECT_TRUE(b->boxes.contains("Error|" + want));
    EXPECT_TRUE(n8test::read_file(dir.path("skinfile.log")).contains("Parse error at line 1"));
    EXPECT_TRUE(b->objects().empty());

    // Missing file.
    b->set_skin_path(dir.path("nothing.xml"));
    EXPECT_EQ(b->load(), -1);
    EXPECT_TRUE(b->objects().empty());

    // A usable skin after failures.
    b->set_skin_path(dir.skin("<label id=\"L\"/>"));
    EXPECT_EQ(b->load(), 0);
    EXPECT_EQ(b->bench_size(), QSize(200, 100));
}

// Unknown elements are skipped with all they contain, which is why HIDDEN must not exist, and
// unknown attributes are ignored beside known ones. Twelve nested containers test the depth; the
// test accepts either a refused document or a loaded one without the deep label.
TEST(BenchLoad, UnknownElementsAttributesAndDeepNestingAreHarmless) {
    tsSkinDir dir;
    QByteArray deep;
    for (int i = 0; i < 12; ++i)
        deep += "<container id=\"c" + QByteArray::number(i) + "\">";
    deep += "<label id=\"DEEP\"/>";
    for (int i = 0; i < 12; ++i)
        deep += "</container>";
    int rc = -1;
    auto b = load(dir,
                  "<wibble x=\"1\"><label id=\"HIDDEN\"/></wibble>"
                  "<label id=\"L\" colour=\"1\"><pos x=\"3\" q=\"9\"/><unknown/></label>"
                  "<meter id=\"M\"><line x1=\"1\"/></meter>" +
                      deep,
                  &rc);
    // Whatever the loader decides about the deep element, nothing breaks and no deep
    // object appears.
    EXPECT_FALSE(b->find_object("HIDDEN"));
    EXPECT_FALSE(b->find_object("c0::c1::c2::c3::c4::c5::c6::c7::c8::c9::c10::c11::DEEP"));
    // The two outcomes must each be consistent: after a good load the objects beside the deep part
    // are there, after a failed one nothing is.
    if (rc == 0) {
        EXPECT_EQ(b->find_object("L")->x(), 3);
        EXPECT_TRUE(b->find_object("M"));
    } else {
        EXPECT_TRUE(b->objects().empty());
    }
}

// A missing picture and a wrong section count are reported, but the load still returns 0. The
// meter asks for a bar of 2 sections and gets one of 3. The strip itself is 8 by 150 pixels, so a
// section is 8 by 50.
TEST(BenchLoad, ImagesMissingOrWithWrongSections) {
    tsSkinDir dir;
    dir.image("bar.png", QSize(8, 50), 3, true, {Qt::red, Qt::green, Qt::blue});
    int rc = -1;
    auto b = load(dir,
                  "<image id=\"GONE\" file=\"nope.png\"/>"
                  "<image id=\"BAR\" file=\"bar.png\" sections=\"3\"/>"
                  "<meter id=\"M\"><bitmap bar=\"BAR\"/></meter>"
                  "<knob id=\"K\"><bitmap kimage=\"GONE\"/></knob>",
                  &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_TRUE(has_line(b->messages(), "ERROR: Could not load image file \"nope.png\""));
    EXPECT_TRUE(b->messages().contains("WARNING: Meter bar image does not have 2 sections."));
    EXPECT_FALSE(b->find_image("GONE")->valid());
    tcGuiImage* bar = b->find_image("BAR");
    EXPECT_EQ(bar->section_size(), QSize(8, 50));
    // Painting with the missing image does not fail.
    tcBenchAllObjects all(*b);
    EXPECT_FALSE(render(*b).isNull());
}

// An entity may pull in a file by a plain path below the skin folder. A path that climbs out and
// an absolute path are refused, and so is the last row, although its ".." leads back into the
// folder. A refused entity fails the whole load.
TEST(BenchLoad, EntitiesAreReadOnlyFromInsideTheSkinFolder) {
    tsSkinDir dir;
    dir.write("parts/colours.xml", "<color id=\"INSIDE\" rgb=\"112233\"/>");
    QTemporaryDir outside;
    n8test::write_file(outside.filePath("evil.xml"), "<color id=\"OUTSIDE\" rgb=\"445566\"/>");
    // The relative path really leads to the outside file, so the row tests a refusal and not
    // merely a file that does not exist.
    const QByteArray rel = QDir(dir.path()).relativeFilePath(outside.filePath("evil.xml")).toUtf8();
    struct {
        QByteArray system_id;
        bool loads;
    } rows[] = {
        {"parts/colours.xml", true},
        {rel, false},
        {outside.filePath("evil.xml").toUtf8(), false},
        {"parts/../parts/colours.xml", false},
    };
    for (const auto& r : rows) {
        const QByteArray xml =
            "<?xml version=\"1.0\"?>\n<!DOCTYPE skin2017 [<!ENTITY part SYSTEM \"" + r.system_id +
            "\">]>\n<skin2017><image id=\"BKGRND\" file=\"bg.png\"/>&part;</skin2017>";
        // Called only for the bg.png it creates, which ent.xml names as its background; the
        // skin.xml written along with it is not loaded.
        dir.skin("");
        dir.write("ent.xml", xml);
        tcTestBench b;
        b.set_log_path(QString());
        b.set_skin_path(dir.path("ent.xml"));
        const int rc = b.load();
        QColor c;
        EXPECT_EQ(rc == 0, r.loads) << r.system_id.constData();
        // INSIDE is defined only in the entity's file, so finding it shows that the content was
        // read and not just that the load passed.
        EXPECT_EQ(b.find_colour("INSIDE", &c), r.loads) << r.system_id.constData();
        EXPECT_FALSE(b.find_colour("OUTSIDE", &c));
    }
}

// from_skin tells a colour that the skin defines from one left at its default: WARN_BG is set and
// INFO_BG is not. Settings and control declarations are stored as text under their id, with knobs
// in table 0 and combos in table 2. The tab list keeps its references as written, although no
// objects A and B exist.
TEST(BenchLoad, MessageBoxColoursAndSkinRecords) {
    tsSkinDir dir;
    auto b = load(dir, "<color id=\"WARN_BG\" rgb=\"102030\"/>"
                       "<setting id=\"S1\" str=\"x\" min=\"0\" max=\"9\" default=\"3\" step=\"1\" "
                       "fmt=\"%d\" type=\"int\"/>"
                       "<control_knob id=\"AGC_DRIVE_KNOB\" display_id=\"AGC_DRIVE_DSPY\" "
                       "setting=\"AGC DRIVE\" units=\"dB\" type=\"k\" page=\"FLOW_AGC\"/>"
                       "<control_combo id=\"C\" type=\"user\"/>"
                       "<tablist id=\"T\"><object ref=\"A\"/><object ref=\"B\"/></tablist>");
    const tsMsgBoxColours& m = b->msgbox_colours();
    EXPECT_TRUE(m.from_skin[MSGC_WARN_BG]);
    EXPECT_EQ(m.colour[MSGC_WARN_BG], QColor(0x10, 0x20, 0x30));
    EXPECT_FALSE(m.from_skin[MSGC_INFO_BG]);
    EXPECT_EQ(b->skin_settings().at("S1").def, QStringLiteral("3"));
    EXPECT_EQ(b->control_decls(0).at("AGC_DRIVE_KNOB").page, QStringLiteral("FLOW_AGC"));
    EXPECT_EQ(b->control_decls(2).at("C").type, QStringLiteral("user"));
    ASSERT_EQ(b->tab_lists().size(), 1u);
    EXPECT_EQ(b->tab_lists()[0].refs, QStringList({"A", "B"}));
}

// COPY starts with all of PROTO's properties and then applies its own, attribute by attribute: its
// pos gives only x, so 50 replaces 10 while 20, 30 and 40 stay. An unknown prototype is no error;
// the button simply has its default rectangle.
TEST(BenchLoad, InheritCopiesPropertiesThenOverrides) {
    tsSkinDir dir;
    auto b = load(dir, "<button id=\"PROTO\" dip=\"4\"><pos x=\"10\" y=\"20\" w=\"30\" h=\"40\"/>"
                       "<text value=\"Go\" color=\"FF0000\"/></button>"
                       "<button id=\"COPY\" inherit=\"PROTO\"><pos x=\"50\"/></button>"
                       "<button id=\"NONE\" inherit=\"MISSING\"/>");
    auto* c = static_cast<tcGuiButton*>(b->find_object("COPY"));
    EXPECT_EQ(c->rect(), QRect(50, 20, 30, 40));
    EXPECT_EQ(c->dip(), 4);
    EXPECT_EQ(c->text(), "Go");
    EXPECT_EQ(c->text_colour(), QColor(255, 0, 0));
    EXPECT_EQ(b->find_object("NONE")->rect(), QRect(0, 0, 100, 50));
}

// The widget follows the bench's scale by itself: 800 by 480 at 1.5 becomes 1200 by 720. Pointer
// positions go the other way and are divided, so the widget's (300, 150) is (200, 100) on the
// bench.
TEST(BenchSurface, ScaleSizesTheWidget) {
    tsSkinDir dir;
    auto b = load(dir, "", nullptr, QSize(800, 480));
    tcGQGuiWidget w(b.get());
    b->set_scale(1.5, 1.5);
    EXPECT_EQ(w.size(), QSize(1200, 720));
    EXPECT_TRUE(b->scaled());
    EXPECT_EQ(b->to_bench(QPoint(300, 150)), QPoint(200, 100));
    b->set_scale(1.0, 1.0);
    EXPECT_FALSE(b->scaled());
    EXPECT_EQ(w.size(), QSize(800, 480));
    b->set_scale(0.0, -1.0); // nonsense factors are taken as 1
    EXPECT_EQ(w.size(), QSize(800, 480));
}

// Colours are probed at two points: (5, 5) lies on the bare background, grey 40 from the fixture,
// and (15, 15) lies inside the label, which covers 10 to 29 in both directions.
TEST(BenchSurface, PaintsBackgroundObjectsAndDialogDimming) {
    tsSkinDir dir;
    auto b = load(dir, "<label id=\"L\"><pos x=\"10\" y=\"10\" w=\"20\" h=\"20\"/></label>");
    static_cast<tcGuiLabel*>(b->find_object("L"))->set_bg_colour(QColor(0, 200, 0));
    tcBenchAllObjects all(*b);
    QImage img = render(*b);
    EXPECT_EQ(img.pixelColor(5, 5), QColor(40, 40, 40));
    EXPECT_EQ(img.pixelColor(15, 15), QColor(0, 200, 0));

    // A full repaint still shows the background.
    b->invalidate(QRect(0, 0, 200, 100));
    img = render(*b);
    EXPECT_EQ(img.pixelColor(5, 5), QColor(40, 40, 40));

    // An entry without a dialog or a group is enough to dim what lies below it.
    tcBench::tsOpenDialog d;
    b->push_dialog(d);
    img = render(*b);
    const QColor dim = img.pixelColor(5, 5);
    EXPECT_LT(dim.red(), 40);
    // The dimming is black with an alpha of 96, so 40 * 159 / 255 = 24.9, which rounds to 25.
    EXPECT_EQ(dim.red(), qRound(40 * (255 - 96) / 255.0));
    b->pop_dialog();
    EXPECT_EQ(render(*b).pixelColor(5, 5), QColor(40, 40, 40));

    // At 1.5 the object covers the scaled rectangle.
    b->set_scale(1.5, 1.5);
    img = render(*b);
    EXPECT_EQ(img.size(), QSize(300, 150));
    EXPECT_EQ(img.pixelColor(int(15 * 1.5), int(15 * 1.5)), QColor(0, 200, 0));
}

namespace {
// A group that only writes down what reaches it, prefixed with its name, so that one shared log
// shows the order across groups. The log is a plain pointer and must outlive the group.
struct tsGroup : tcBenchGroup {
    QStringList* log;
    QString name;
    int take_key = -1;
    tsGroup(QStringList* l, QString n) : log(l), name(std::move(n)) {}
    void paint(QPainter&, const QRect&) override { *log << name + ":paint"; }
    int key_press(int key) override {
        *log << name + ":key" + QString::number(key);
        // 0 means that the key was taken and -1 that the next group may have it. With take_key at
        // -1 the group takes none of the bench's keys, as these count from 0.
        return key == take_key ? 0 : -1;
    }
    void setting_changed(int id, int ch) override {
        *log << QStringLiteral("%1:setting%2/%3").arg(name).arg(id).arg(ch);
    }
    void bench_reset() override { *log << name + ":reset"; }
};
} // namespace

// Broadcasts reach the groups in the order in which they were registered, and a second
// registration of g1 changes neither count nor order. Setting 0x3001 appears in decimal as 12289.
TEST(BenchGroups, BroadcastsAndKeysGoInRegistrationOrder) {
    tsSkinDir dir;
    auto b = load(dir, "");
    QStringList log;
    tsGroup g1(&log, "g1"), g2(&log, "g2");
    g2.take_key = BKEY_UP;
    b->register_group(&g1);
    b->register_group(&g2);
    b->register_group(&g1); // once only
    EXPECT_EQ(b->group_count(), 2);
    b->setting_changed(0x3001, 0);
    b->bench_reset();
    EXPECT_EQ(log, QStringList({"g1:setting12289/0", "g2:setting12289/0", "g1:reset", "g2:reset"}));
    log.clear();
    EXPECT_EQ(b->key_press(BKEY_UP), 0);
    EXPECT_EQ(b->key_press(BKEY_DOWN), -1);
    // g1 is asked first and declines key 5, then g2 takes it and the bench returns 0. Key 6 is
    // declined by both, so the caller gets -1.
    EXPECT_EQ(log, QStringList({"g1:key5", "g2:key5", "g1:key6", "g2:key6"}));
    // An open dialog takes the keys.
    log.clear();
    tsGroup dg(&log, "dlg");
    tcBench::tsOpenDialog od;
    od.group = &dg;
    b->push_dialog(od);
    b->key_press(BKEY_ESCAPE);
    // g1 and g2 are still registered but do not see the key, since the dialog's group is asked
    // instead.
    EXPECT_EQ(log, QStringList({"dlg:key1"}));
    b->pop_dialog();
    // The bench keeps pointers to groups it does not own. These were declared after the bench and
    // so are destroyed before it, which is why they are taken out here.
    b->unregister_group(&g1);
    b->unregister_group(&g2);
    EXPECT_EQ(b->group_count(), 0);
}

// A and B overlap between x = 10 and x = 19, H is hidden, and the tab list names H between A and
// B. Pointer input, the limits of an open dialog and the focus list are then tested on this one
// skin.
TEST(BenchInput, CaptureDialogsAndFocusList) {
    tsSkinDir dir;
    auto b = load(
        dir,
        "<button id=\"A\"><pos x=\"0\" y=\"0\" w=\"20\" h=\"20\"/></button>"
        "<button id=\"B\"><pos x=\"10\" y=\"0\" w=\"20\" h=\"20\"/></button>"
        "<label id=\"L\"><pos x=\"50\" y=\"0\" w=\"20\" h=\"20\"/></label>"
        "<button id=\"H\"><pos x=\"80\" y=\"0\" w=\"20\" h=\"20\"/></button>"
        "<dialog id=\"d\"><button id=\"OK\"><pos x=\"100\" y=\"50\" w=\"20\" "
        "h=\"20\"/></button></dialog>"
        "<tablist id=\"T\"><object ref=\"A\"/><object ref=\"H\"/><object ref=\"B\"/></tablist>");
    tcBenchAllObjects all(*b);
    b->find_object("H")->hide();
    QStringList clicks;
    // The click hook is a plain function pointer, so its lambda cannot capture the local list; a
    // static pointer leads it there. It is set on each run because the list is new each time.
    static QStringList* sink;
    sink = &clicks;
    for (tcGuiObject* o : b->objects()) {
        // The serial number serves as the id, so a click in the list can be traced to its object.
        o->set_owner(nullptr, o->serial());
        o->set_click_hook([](void*, int id, QPoint) { *sink << QString::number(id); });
    }
    // The first object in load order under the point gets the press and keeps the capture.
    EXPECT_TRUE(b->pointer_press(15, 5, 0));
    EXPECT_EQ(b->captured(), b->find_object("A"));
    b->pointer_move(150, 90, 0); // far away: still A's drag
    // The release counts as handled because A holds the capture, yet it makes no click, as the
    // point is no longer on A.
    EXPECT_TRUE(b->pointer_release(150, 90));
    EXPECT_TRUE(clicks.isEmpty()); // released outside
    EXPECT_FALSE(b->captured());
    EXPECT_FALSE(b->pointer_press(55, 5, 0)); // label takes no pointer
    EXPECT_FALSE(b->pointer_press(85, 5, 0)); // hidden

    // With a dialog open only its objects take input.
    b->find_object("dialog.network.OK"); // none such
    tcGuiObject* ok = b->find_object("dialog.d.OK");
    // Dialog objects have to be shown separately; opening the dialog through push_dialog is not
    // what makes this button visible here.
    ok->show(true);
    tcBench::tsOpenDialog od;
    od.dialog = b->find_dialog("d");
    b->push_dialog(od);
    // The point lies on A, which took input a moment ago and is now blocked by the dialog.
    EXPECT_FALSE(b->pointer_press(5, 5, 0));
    EXPECT_TRUE(b->pointer_press(105, 55, 0));
    b->pointer_release(105, 55);
    // The list holds clicks from the whole test, so this also confirms that none of the earlier
    // presses made one.
    EXPECT_EQ(clicks, QStringList({QString::number(ok->serial())}));
    b->pop_dialog();

    // Focus list: skips the hidden H, wraps, goes back.
    b->focus_first();
    EXPECT_EQ(b->focus_object(), b->find_object("A"));
    b->focus_next();
    EXPECT_EQ(b->focus_object(), b->find_object("B"));
    EXPECT_TRUE(b->find_object("B")->has_focus());
    EXPECT_FALSE(b->find_object("A")->has_focus());
    b->focus_next();
    EXPECT_EQ(b->focus_object(), b->find_object("A"));
    b->focus_prev();
    EXPECT_EQ(b->focus_object(), b->find_object("B"));
}

// 0 is a real code, shared by Return and Enter, so a key without a meaning must give -1. The codes
// are the ones the groups receive: Up arrives there as 5 and Down as 6. Shift and Control together
// set two flag bits, which makes 3.
TEST(BenchWidget, TranslatesKeysModifiersAndScalesPointer) {
    EXPECT_EQ(tcGQGuiWidget::bench_key(Qt::Key_Escape), 1);
    EXPECT_EQ(tcGQGuiWidget::bench_key(Qt::Key_Return), 0);
    EXPECT_EQ(tcGQGuiWidget::bench_key(Qt::Key_Enter), 0);
    EXPECT_EQ(tcGQGuiWidget::bench_key(Qt::Key_PageUp), 3);
    EXPECT_EQ(tcGQGuiWidget::bench_key(Qt::Key_PageDown), 4);
    EXPECT_EQ(tcGQGuiWidget::bench_key(Qt::Key_Up), 5);
    EXPECT_EQ(tcGQGuiWidget::bench_key(Qt::Key_Down), 6);
    EXPECT_EQ(tcGQGuiWidget::bench_key(Qt::Key_Left), 7);
    EXPECT_EQ(tcGQGuiWidget::bench_key(Qt::Key_Right), 8);
    EXPECT_EQ(tcGQGuiWidget::bench_key(Qt::Key_A), -1);
    EXPECT_EQ(tcGQGuiWidget::modifier_flags(Qt::ShiftModifier | Qt::ControlModifier), 3);
}

// Sizes come from the skin file, so they are checked before memory is taken for them. An
// impossible background refuses the whole skin, whereas an impossible size on a single object is
// limited and the rest still loads.
TEST(BenchLoad, HostileSizesAreRefusedNotAllocated) {
    tsSkinDir dir;
    tcTestBench b;
    b.set_log_path(QString());
    // The background here is a label, so its size comes from the numbers in the file and no
    // picture of 40000 by 40000 pixels is needed.
    dir.write("huge.xml",
              "<skin2017><label id=\"BKGRND\"><pos w=\"40000\" h=\"40000\"/></label></skin2017>");
    b.set_skin_path(dir.path("huge.xml"));
    EXPECT_EQ(b.load(), -1);
    EXPECT_TRUE(b.messages().contains(
        "ERROR: Loading the skin file, BKGRND size 40000x40000 is out of range"));
    EXPECT_TRUE(b.objects().empty());

    // Oversized parts of a good skin draw nothing there but do not stop the rest.
    dir.image("bar.png", QSize(8, 50), 2, true, {Qt::red, Qt::blue});
    int rc = -1;
    auto ok = load(dir,
                   "<image id=\"BAR\" file=\"bar.png\" sections=\"2\"/>"
                   "<meter id=\"M\"><bitmap bar=\"BAR\"/><barpos ch=\"0\" w=\"99999999\" "
                   "h=\"99999999\"/></meter>"
                   "<eq_graph id=\"EQ\" thumbsize=\"2000000000\"><pos x=\"2000000000\" "
                   "w=\"2000000000\" h=\"50000\"/></eq_graph>"
                   "<display id=\"D\"><text maxchars=\"2000000000\" pad=\"1\"/></display>"
                   "<frame id=\"F\" border=\"2000000000\" radius=\"2000000000\"/>"
                   "<font id=\"BIG\" size=\"2000000000\"/>",
                   &rc);
    ASSERT_EQ(rc, 0);
    // Two thousand million is cut to the largest position the bench accepts, and the font size
    // below is cut in the same way to MAX_FONT_PX.
    EXPECT_EQ(ok->find_object("EQ")->x(), 1000000);
    EXPECT_EQ(ok->find_font("BIG")->font.pixelSize(), MAX_FONT_PX);
    tcBenchAllObjects all(*ok);
    EXPECT_FALSE(render(*ok).isNull());
    // The display is asked to pad its text to 2000000000 characters and stops at 1024.
    EXPECT_EQ(static_cast<tcGuiDisplay*>(ok->find_object("D"))->shown().size(), 1024);
}

TEST(BenchSurface, PartialRepaintsMatchAFullPaint) {
    // The fixture skin: 40 meters over frames and the background, knobs, labels, an EQ graph;
    // with its "@2x" twins, so that the scaled bench draws from them as the app does.
    QTemporaryDir dir;
    tcGuiMeter::set_max_chans(31);
    ASSERT_GT(tcSkinArt::write_fixture(dir.path(), true), 500);
    // At 1.5 the edges of a changed area can fall between device pixels, so a repaint that rounds
    // its area too tightly leaves old pixels behind; at 1.0 this cannot show.
    for (const double scale : {1.0, 1.5}) {
        SCOPED_TRACE(scale);
        tcTestBench b;
        b.set_log_path(QString());
        b.set_skin_path(dir.filePath("skin.xml"));
        ASSERT_EQ(b.load(), 0);
        b.set_scale(scale, scale);
        for (const QString& m : b.messages())
            EXPECT_FALSE(m.startsWith("ERROR") || m.startsWith("WARNING")) << m.toStdString();
        tcBenchAllObjects all(b);
        std::vector<tcGuiMeter*> meters;
        for (tcGuiObject* o : b.objects()) {
            if (o->type() == GUI_METER) {
                meters.push_back(static_cast<tcGuiMeter*>(o));
                meters.back()->slot_coproc_connect(true);
            }
        }
        ASSERT_EQ(meters.size(), 40u);
        // This image plays the screen: it is painted in full once and afterwards receives only the
        // partial repaints, so any error stays in it and adds up over the rounds.
        QImage screen = render(b);
        EXPECT_TRUE(b.dirty_region().isEmpty()); // a full paint leaves nothing pending
        for (int round = 0; round < 3; ++round) {
            uint8_t lv[31], pk[31], ov[31] = {};
            for (size_t i = 0; i < meters.size(); ++i) {
                for (int ch = 0; ch < 31; ++ch) {
                    // Gives each meter, channel and round its own level from 120 to 255, which
                    // fits the byte. Round 1, meter 2, channel 3: 53 + 14 + 87 = 154, modulo 136
                    // is 18, so the level is 138 and the peak below 147.
                    lv[ch] = uint8_t(120 + (round * 53 + int(i) * 7 + ch * 29) % 136);
                    // The peak stands 9 above the level and is held at 255, since a larger sum
                    // would wrap round to a small number in the byte.
                    pk[ch] = uint8_t(qMin(255, lv[ch] + 9));
                }
                meters[i]->set_levels(lv, pk, ov);
            }
            {
                QPainter p(&screen);
                // Repaints only what the level changes marked as dirty. The painter ends with its
                // block, before the image is compared.
                b.paint_dirty(p);
            }
            EXPECT_TRUE(b.dirty_region().isEmpty());
            const QImage fresh = render(b);
            // The conversion drops the alpha channel, so the comparison is about visible colours
            // only, but it is exact to the pixel.
            ASSERT_EQ(screen.convertToFormat(QImage::Format_RGB32),
                      fresh.convertToFormat(QImage::Format_RGB32))
                << "round " << round;
        }
    }
}

// Images are decoded on first use, in the variant the scale needs: the "@2x" twin only while
// scaled up, the named file when the twin is missing or not exactly twice its size. Each
// section is drawn whole, without its neighbours bleeding in at a fractional scale.
TEST(BenchImages, TheScaleChoosesTheVariantAndAMissingTwinFallsBack) {
    // Each variant has colours of its own, so a single pixel tells which file was drawn. The twin
    // of C has sections of 15 pixels where 20 would be twice the size, so C must keep to its named
    // file.
    tsSkinDir dir;
    dir.image("a.png", QSize(10, 10), 2, true, {Qt::red, Qt::yellow});
    dir.image("a@2x.png", QSize(20, 20), 2, true, {Qt::blue, Qt::cyan});
    dir.image("b.png", QSize(10, 10), 2, false, {Qt::green, Qt::magenta}); // no twin
    dir.image("c.png", QSize(10, 10), 2, true, {Qt::green, Qt::magenta});
    dir.image("c@2x.png", QSize(15, 15), 2, true, {Qt::blue, Qt::cyan}); // not twice the size
    int rc = -1;
    auto b = load(dir,
                  "<image id=\"A\" file=\"a.png\" sections=\"2\"/>"
                  "<image id=\"B\" file=\"b.png\" sections=\"2\" direction=\"horz\"/>"
                  "<image id=\"C\" file=\"c.png\" sections=\"2\"/>",
                  &rc);
    ASSERT_EQ(rc, 0);
    const struct {
        double scale;
        QColor a, b, c; // section 1 of each
        qreal a_ratio;
    } rows[] = {
        {1.0, Qt::yellow, Qt::magenta, Qt::magenta, 1.0},
        {1.5, Qt::cyan, Qt::magenta, Qt::magenta, 2.0},
        {2.0, Qt::cyan, Qt::magenta, Qt::magenta, 2.0},
        {1.0, Qt::yellow, Qt::magenta, Qt::magenta, 1.0}, // back down: the named file again
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.scale);
        b->set_scale(r.scale, r.scale);
        for (const auto& [name, want] :
             {std::pair<const char*, QColor>{"A", r.a}, {"B", r.b}, {"C", r.c}}) {
            SCOPED_TRACE(name);
            const tcGuiImage* img = b->find_image(name);
            ASSERT_TRUE(img->valid());
            // The section size stays in units of the bench whichever variant is loaded, so the
            // layout does not move with the scale.
            EXPECT_EQ(img->section_size(), QSize(10, 10));
            // Section 1 at (2, 2): device pixels [2s, 12s) in both directions.
            const int s0 = int(2 * r.scale), s1 = int(12 * r.scale);
            // At 1.5 the section covers the device pixels 3 to 17. The image reaches four pixels
            // further, which leaves room to check that nothing is drawn beyond.
            QImage out(s1 + 4, s1 + 4, QImage::Format_ARGB32_Premultiplied);
            out.fill(Qt::black);
            QPainter p(&out);
            p.scale(r.scale, r.scale);
            p.setRenderHint(QPainter::SmoothPixmapTransform, r.scale != 1.0);
            img->draw_section(p, 1, 2, 2);
            p.end();
            // Corners are where a neighbouring section or the ground would bleed in first; the
            // middle would look right even with a wrong cut.
            for (const QPoint at : {QPoint(s0, s0), QPoint(s1 - 1, s1 - 1), QPoint(s0, s1 - 1)})
                EXPECT_EQ(out.pixelColor(at), want) << at.x() << "," << at.y();
            EXPECT_EQ(out.pixelColor(s0 - 1, s0 - 1), QColor(Qt::black));
            EXPECT_EQ(out.pixelColor(s1, s1), QColor(Qt::black));
        }
        // The ratio is in picture pixels per bench unit: 2 means the twin is in use, and 1 for C
        // shows the fallback even while scaled up.
        EXPECT_EQ(b->find_image("A")->pixmap_ratio(), r.a_ratio);
        EXPECT_EQ(b->find_image("C")->pixmap_ratio(), 1.0);
    }
}

// Sections are drawn only where they are not transparent; the picture must be the same as
// drawing the whole section. Lone pixels at the sections' edges and corners catch a part cut
// one pixel short; an empty section draws nothing.
TEST(BenchImages, DrawingOnlyTheVisiblePartOfASectionChangesNoPixel) {
    tsSkinDir dir;
    // Three sections of 10 by 10, one below the other. Rows 20 and 29 are the first and last of
    // section 2, and section 1 stays without a single visible pixel.
    QImage strip(10, 30, QImage::Format_ARGB32);
    strip.fill(Qt::transparent);
    strip.setPixel(0, 0, qRgba(255, 0, 0, 255));   // section 0: top left, opaque
    strip.setPixel(9, 9, qRgba(0, 255, 0, 128));   // section 0: bottom right, half
    strip.setPixel(9, 20, qRgba(0, 0, 255, 255));  // section 2: top right
    strip.setPixel(0, 29, qRgba(255, 255, 0, 60)); // section 2: bottom left, faint
    ASSERT_TRUE(strip.save(dir.path("ring.png"), "PNG"));
    int rc = -1;
    auto b = load(dir, "<image id=\"R\" file=\"ring.png\" sections=\"3\"/>", &rc);
    ASSERT_EQ(rc, 0);
    const tcGuiImage* img = b->find_image("R");
    for (const double scale : {1.0, 1.5}) {
        b->set_scale(scale, scale);
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(QString("scale %1 section %2").arg(scale).arg(k).toStdString());
            // Drawing at (3, 3) leaves a margin of three units on each side of the section, so a
            // pixel placed outside it would be noticed as well.
            const QSize size(int(16 * scale), int(16 * scale));
            auto draw = [&](QImage& out, QPainter::CompositionMode mode) {
                QPainter p(&out);
                p.scale(scale, scale);
                p.setRenderHint(QPainter::SmoothPixmapTransform, scale != 1.0);
                p.setCompositionMode(mode);
                img->draw_section(p, k, 3, 3);
            };
            QImage drawn(size, QImage::Format_ARGB32_Premultiplied);
            drawn.fill(QColor(40, 50, 60));
            draw(drawn, QPainter::CompositionMode_SourceOver);
            // The whole section, transparent pixels included, then laid over the same ground.
            QImage whole(size, QImage::Format_ARGB32_Premultiplied);
            whole.fill(Qt::transparent);
            // Source mode copies transparent pixels too instead of blending them.
            draw(whole, QPainter::CompositionMode_Source);
            QImage want(size, QImage::Format_ARGB32_Premultiplied);
            want.fill(QColor(40, 50, 60));
            // The temporary painter ends with this statement, so the image is finished before it
            // is compared.
            QPainter(&want).drawImage(0, 0, whole);
            EXPECT_EQ(drawn, want);
        }
    }
}

// A file that passed the header check at load but cannot be decoded when first drawn is
// reported then and draws nothing.
TEST(BenchImages, AFileThatCannotBeDecodedLaterIsReportedOnFirstUse) {
    tsSkinDir dir;
    dir.image("d.png", QSize(10, 10), 1, true, {Qt::red});
    int rc = -1;
    auto b = load(dir, "<image id=\"D\" file=\"d.png\"/>", &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_TRUE(b->find_image("D")->valid());
    const QByteArray png = n8test::read_file(dir.path("d.png"));
    // The file is cut in half after the load. Its beginning is intact, but the picture can no
    // longer be decoded, which shows that nothing had been decoded until now.
    ASSERT_TRUE(n8test::write_file(dir.path("d.png"), png.left(png.size() / 2)));
    QImage out(20, 20, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::black);
    QPainter p(&out);
    b->find_image("D")->draw_section(p, 0, 0, 0);
    p.end();
    // The failed decoding changes the answer of valid(), which was still true right after the
    // load.
    EXPECT_FALSE(b->find_image("D")->valid());
    EXPECT_TRUE(has_line(b->messages(), "ERROR: Could not decode image file \"d.png\""));
    // Black is what the image was filled with, so the failed draw left no mark; the red of the
    // file would show here otherwise.
    EXPECT_EQ(out.pixelColor(5, 5), QColor(Qt::black));
}

// A reload destroys the groups that were handed to the bench, since they belong to the skin being
// replaced. The link state belongs to the bench: the meter found after the reload is a new object
// and still has to know that the link is up.
TEST(BenchGroups, OwnedGroupsDieWithTheSkinAndLinkStateCarriesOver) {
    tsSkinDir dir;
    auto b = load(dir, "<meter id=\"M\"/>");
    // Static so that the local struct below can use it; a local class has no access to the
    // ordinary variables of its function.
    static int alive;
    struct tsOwned : tcBenchGroup {
        tcBench* bench;
        explicit tsOwned(tcBench* b) : bench(b) { ++alive; }
        ~tsOwned() override {
            --alive;
            // The group takes itself out of the bench while it is being destroyed, so the bench
            // has to cope with this call in the middle of a reload.
            bench->unregister_group(this);
        }
        void paint(QPainter&, const QRect&) override {}
    };
    alive = 0;
    b->adopt_group(std::make_unique<tsOwned>(b.get()));
    EXPECT_EQ(alive, 1);
    EXPECT_EQ(b->group_count(), 1);
    b->set_link_up(true);
    EXPECT_TRUE(static_cast<tcGuiMeter*>(b->find_object("M"))->link_up());
    ASSERT_EQ(b->load(), 0);
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(b->group_count(), 0);
    EXPECT_TRUE(static_cast<tcGuiMeter*>(b->find_object("M"))->link_up());
}

// The multiline has no pos, so its place follows only from the coordinates of its line, far from
// the origin. Its area must be worked out from these, or a partial repaint would pass it over.
TEST(BenchSurface, LinesFarFromTheirOriginAreRepaintedWithTheirArea) {
    tsSkinDir dir;
    auto b = load(dir, "<multiline id=\"ML\" color=\"00FF00\" lwidth=\"3\">"
                       "<line x1=\"150\" y1=\"80\" x2=\"190\" y2=\"80\"/></multiline>");
    tcBenchAllObjects all(*b);
    QImage screen = render(*b);
    EXPECT_EQ(screen.pixelColor(170, 80), QColor(0, 255, 0));
    // The area covers x from 160 to 179 around the line at y = 80. The repaint lays the background
    // there again, so the green survives only if the line is drawn anew.
    b->invalidate(QRect(160, 70, 20, 20));
    {
        QPainter p(&screen);
        b->paint_dirty(p);
    }
    EXPECT_EQ(screen.pixelColor(170, 80), QColor(0, 255, 0));
    EXPECT_TRUE(b->find_object("ML")->intersects(QRect(160, 70, 20, 20)));
}

// The texts break off inside a value, a tag, a container and a dialog, which leaves the reader at
// a different depth each time. They go straight to load_xml, so the skin path only says where the
// skin would lie.
TEST(BenchLoad, TruncatedDocumentsFailCleanly) {
    tsSkinDir dir;
    for (const char* xml :
         {"<skin2017><image>Sm=", "<skin2017><label id=\"a\"><label",
          "<skin2017><container id=\"c\"><knob/>", "<skin2017><dialog id=\"d\"><button/>"}) {
        tcTestBench b;
        b.set_log_path(QString());
        b.set_skin_path(dir.path("skin.xml"));
        EXPECT_EQ(b.load_xml(xml), -1) << xml;
        EXPECT_TRUE(b.objects().empty()) << xml;
        // The second attempt shows that the first left no open container or dialog behind that
        // would change how the next document is read.
        EXPECT_EQ(b.load_xml(xml), -1) << xml; // and again on the same bench
    }
}
