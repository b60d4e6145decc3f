// The RDS screen: its six pages over one area, every edit going through the RDS controller
// (with the normalised text shown back), CC 0 refused, the shared current data set, peer edits
// and the stale-list rebuild, copy / paste / on air / save / load, the follow-up of the
// processor's RDS globals, the log form; and the PI-code generator dialog.

#include "n8test.h"
#include "screens_table_skin.h"
#include "tcGuiDialog_rds_pidgen.h"
#include "tcGuiEditBox.h"
#include "tcGuiKnob.h"
#include "tcGuiListbox.h"
#include "tcGuiScreenRDS.h"
#include "tcRDSCntrlr.h"
#include "tcTouchy.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace screentest;

namespace {

using R = tcGuiScreenRDS;
using P = tcGuiDialog_rds_pidgen;

const QRect k_dialog_area(200, 100, 198, 190);

QByteArray rds_skin() {
    QByteArray s = skin_from_tables(R::static_tables());
    s += obj("listbox", "RDS_DATASET_LIST", QRect(0, 100, 200, 90), "<column width=\"40\"/>");
    s += obj("listbox", "RDS_LOG_LIST", QRect(0, 200, 200, 90), "<column width=\"180\"/>");
    // One decoration of page 2.
    s += "<container id=\"RDS\"><container id=\"IDS\">" +
         obj("label", "CAPTION", {210, 90, 60, 8}) + "</container></container>\n";
    s += "<dialog id=\"rds_pidgen\" x=\"" + QByteArray::number(k_dialog_area.x()) + "\" y=\"" +
         QByteArray::number(k_dialog_area.y()) + "\" w=\"" +
         QByteArray::number(k_dialog_area.width()) + "\" h=\"" +
         QByteArray::number(k_dialog_area.height()) + "\">" +
         skin_from_tables(P::static_tables(), k_dialog_area) + "</dialog>\n";
    return s;
}

// The globals the screen follows: "RDS Enable" (bool) and "RDS Level" (steps of 0.1 %).
std::map<uint16_t, tsParam> rds_params() {
    return {{R::GLOBAL_RDS_ENABLE, global(0, 0, 1)}, {R::GLOBAL_RDS_LEVEL, global(0, 0, 100)}};
}

struct tsRds {
    QTemporaryDir dir;
    tcRDSCntrlr rds{dir.path(), nullptr, false};
    tcFakeMap map{rds_params()};
    tsScreenContext ctx;
    tsSkin skin;
    std::unique_ptr<tcTestBench> bench;
    std::unique_ptr<R> screen;

    explicit tsRds(const char* name = R::SCREEN_NAME_LOG) {
        ctx.map = &map;
        ctx.rds = &rds;
        bench = skin.load(rds_skin());
        if (!bench)
            return;
        screen = std::make_unique<R>(*bench, ctx, QString::fromLatin1(name));
        screen->setup();
        screen->set_current_dataset(0);
        screen->show(true);
    }
    QString text(const char* name) { return text_of(*bench, name); }
    void knombo(const char* name, int index) {
        static_cast<tcGuiKnombo*>(find(*bench, name))->commit(index, true);
    }
    int knombo_index(const char* name) {
        return static_cast<tcGuiKnombo*>(find(*bench, name))->committed();
    }
    void enter(int id, const char* text) { screen->editbox_enter_callback(id, text); }
    tcGuiListbox* list(const char* name) { return dynamic_cast<tcGuiListbox*>(find(*bench, name)); }
    // Lets the controller's queued signals arrive.
    // A peer's changes are announced by a call queued here, which queues the screen's slots.
    static void settle() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
};

// Collects the message boxes and answers each.
struct tsBoxes {
    std::vector<tcTouchy::tsRequest> seen;
    tcTouchy::tsResponderGuard guard{[this](const tcTouchy::tsRequest& r) {
        seen.push_back(r);
        return tcTouchy::accept();
    }};
};

} // namespace

// Each page shows its own controls and decorations and hides the others'; the page buttons,
// the title and the page buttons themselves stay.
TEST(RdsScreen, PagesShowTheirOwnControls) {
    tsRds t;
    ASSERT_TRUE(t.screen);
    const char* per_page[R::PAGES] = {"RDS_MFREQ_EDIT",   "RDS_PTY_KNOB",        "RDS_PSRV_EDIT",
                                      "RDS_DATASET_LIST", "RDS_UDP_PORT_3_EDIT", "RDS_LOG_LIST"};
    const char* buttons[R::PAGES] = {"RDS_BASIC_BTN",   "RDS_STATIC_BTN", "RDS_IDS_BTN",
                                     "RDS_DATASET_BTN", "RDS_AUTO_BTN",   "RDS_LOG_BTN"};
    for (int p = 0; p < R::PAGES; ++p) {
        SCOPED_TRACE(p);
        t.screen->button_push_callback(t.screen->control_id(buttons[p]), QPoint());
        EXPECT_EQ(t.screen->current_page(), p);
        for (int q = 0; q < R::PAGES; ++q) {
            EXPECT_EQ(shown(*t.bench, per_page[q]), p == q) << per_page[q];
            EXPECT_EQ(state_of(*t.bench, buttons[q]), p == q ? 1 : 0) << buttons[q];
            EXPECT_TRUE(shown(*t.bench, buttons[q]));
        }
        EXPECT_EQ(shown(*t.bench, "RDS::IDS::CAPTION"), p == R::PAGE_IDS);
        EXPECT_TRUE(shown(*t.bench, "RDS_PAGE_LABEL"));
        EXPECT_FALSE(t.text("RDS_PAGE_LABEL").isEmpty());
    }
    // Hidden, the screen shows nothing; shown again, its page comes back.
    t.screen->show(false);
    EXPECT_FALSE(shown(*t.bench, "RDS_LOG_LIST"));
    EXPECT_FALSE(shown(*t.bench, "RDS_BASIC_BTN"));
    t.screen->show(true);
    EXPECT_TRUE(shown(*t.bench, "RDS_LOG_LIST"));
    EXPECT_FALSE(shown(*t.bench, "RDS_MFREQ_EDIT"));
}

// Every text edit is stored through the controller, and the edit shows what was stored: the
// normalised lists, the PI in hex, the clamped level.
TEST(RdsScreen, TextEditsStoreThroughTheControllerAndShowTheResult) {
    tsRds t;
    ASSERT_TRUE(t.screen);
    const struct {
        int id;
        const char* typed;
        const char* edit;  // the control that shows the result
        const char* shows; // what it shows afterwards
    } rows[] = {
        {R::RDS_AFREQ_EDIT, "80 88.1 110", "RDS_AFREQ_EDIT", "87.6 88.1 107.9"},
        {R::RDS_UECP_SITE_EDIT, "5 0 7", "RDS_UECP_SITE_EDIT", "0"},
        {R::RDS_UECP_SITE_EDIT, "5 5 2000 7", "RDS_UECP_SITE_EDIT", "5 7"},
        {R::RDS_UECP_ENCODER_EDIT, "3 64 3 9", "RDS_UECP_ENCODER_EDIT", "3 9"},
        {R::RDS_MFREQ_EDIT, "120", "RDS_MFREQ_EDIT", "107.9"},
        {R::RDS_PID_EDIT, "54a8", "RDS_PID_EDIT", "54A8"},
        {R::RDS_PSRV_EDIT, "SOLVANE", "RDS_PSRV_EDIT", "SOLVANE"},
        {R::RDS_RTXT_EDIT, "Morning show", "RDS_RTXT_EDIT", "Morning show"},
        {R::RDS_ECC_EDIT, "e1", "RDS_ECC_EDIT", "E1"},
        {R::RDS_UDP_PORT_3_EDIT, "40003", "RDS_UDP_PORT_3_EDIT", "40003"},
        // Not a port: the stored one stays.
        {R::RDS_UDP_PORT_3_EDIT, "70000", "RDS_UDP_PORT_3_EDIT", "40003"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.typed);
        t.enter(r.id, r.typed);
        EXPECT_EQ(t.text(r.edit), QString::fromLatin1(r.shows));
    }
    const tsRDSDataSet ds = t.rds.dataset(0);
    EXPECT_EQ(ds.AF, "87.6 88.1 107.9");
    EXPECT_EQ(ds.PI, 0x54A8);
    EXPECT_EQ(ds.PS, "SOLVANE");
    EXPECT_EQ(ds.RT, "Morning show");
    const tsRDSBasic b = t.rds.basic();
    EXPECT_EQ(b.uecp_site, "5 7");
    EXPECT_EQ(b.uecp_enc, "3 9");
    EXPECT_EQ(b.MF, "107.9");
    EXPECT_EQ(b.ECC, 0xE1);
    EXPECT_EQ(b.country, tcRDSCntrlr::MANUAL_ENTRY);
    EXPECT_EQ(t.rds.udp(2).port, 40003);
}

// The knombos, the level knob and the check boxes edit their fields; choosing a country sets
// its codes, typing a code makes the country a manual entry.
TEST(RdsScreen, KnobsAndChecksEditTheirFields) {
    tsRds t;
    ASSERT_TRUE(t.screen);
    t.knombo("RDS_ENABLE_KNOB", 1);
    t.knombo("RDS_CLKT_KNOB", 1);
    t.knombo("RDS_PTY_KNOB", 33); // RBDS "News"
    t.knombo("RDS_MUSP_KNOB", 1);
    t.knombo("RDS_TADV_KNOB", 1);
    t.knombo("RDS_UDP_FMT_2_KNOB", 3);
    t.screen->check_value_changed(R::RDS_UDP_ENABLE_4_CHK, 1);
    t.screen->knob_change_callback(R::RDS_LEVEL_KNOB, 32);
    EXPECT_TRUE(t.rds.basic().enabled);
    EXPECT_TRUE(t.rds.basic().CLKT);
    EXPECT_FLOAT_EQ(t.rds.basic().level, 3.2f);
    EXPECT_EQ(t.text("RDS_LEVEL_DSPY"), "3.2 %");
    EXPECT_EQ(t.rds.dataset(0).PTY, 33);
    EXPECT_EQ(t.text("RDS_PTY_DSPY"), "News");
    EXPECT_TRUE(t.rds.dataset(0).MUSP);
    EXPECT_TRUE(t.rds.dataset(0).TADV);
    EXPECT_EQ(t.text("RDS_MUSP_DSPY"), "Music");
    EXPECT_EQ(t.rds.udp(1).format, 3);
    EXPECT_EQ(t.text("RDS_UDP_FMT_2_DSPY"), "TEXT RT");
    EXPECT_TRUE(t.rds.udp(3).enable);
    EXPECT_EQ(state_of(*t.bench, "RDS_UDP_ENABLE_4_CHK"), 1);

    const int canada = tcRDSCntrlr::find_country("Canada");
    t.knombo("RDS_COUNTRY_KNOB", canada);
    EXPECT_EQ(t.rds.basic().country, "Canada");
    EXPECT_EQ(t.text("RDS_CC_EDIT"), "C");
    EXPECT_EQ(t.text("RDS_ECC_EDIT"), "A1");
    EXPECT_EQ(t.text("RDS_COUNTRY_DSPY"), "Canada");
    t.enter(R::RDS_CC_EDIT, "3");
    EXPECT_EQ(t.rds.basic().CC, 3);
    EXPECT_EQ(t.rds.basic().ECC, 0xA1);
    EXPECT_EQ(t.knombo_index("RDS_COUNTRY_KNOB"), 0);
    EXPECT_EQ(t.text("RDS_COUNTRY_DSPY"), tcRDSCntrlr::MANUAL_ENTRY);
}

// CC 0 is refused with the entry error, and the edit shows the stored code again.
TEST(RdsScreen, CountryCodeZeroIsAnEntryError) {
    tsRds t;
    ASSERT_TRUE(t.screen);
    t.enter(R::RDS_CC_EDIT, "7");
    tsBoxes boxes;
    t.enter(R::RDS_CC_EDIT, "0");
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].title, "Entry Error");
    EXPECT_EQ(boxes.seen[0].text, "The CC code can not be 0.");
    EXPECT_EQ(t.rds.basic().CC, 7);
    EXPECT_EQ(t.text("RDS_CC_EDIT"), "7");
}

// The two data-set knobs and the list share the current data set, and the data-set pages show
// it; the list rows carry every column.
TEST(RdsScreen, TheDataSetKnobsAndTheListShareTheCurrentDataSet) {
    tsRds t;
    ASSERT_TRUE(t.screen);
    t.rds.set_PS(false, 6, "SEVEN");
    t.rds.set_PI(false, 11, 0x1234);
    t.knombo("RDS_DSN_VIEW1_KNOB", 6);
    EXPECT_EQ(R::current_dataset(), 6);
    EXPECT_EQ(t.knombo_index("RDS_DSN_VIEW2_KNOB"), 6);
    EXPECT_EQ(t.text("RDS_DSN_VIEW2_DSPY"), "7");
    EXPECT_EQ(t.text("RDS_PSRV_EDIT"), "SEVEN");
    EXPECT_EQ(t.list("RDS_DATASET_LIST")->selected(), 6);

    t.list("RDS_DATASET_LIST")->select(11, true);
    EXPECT_EQ(R::current_dataset(), 11);
    EXPECT_EQ(t.knombo_index("RDS_DSN_VIEW1_KNOB"), 11);
    EXPECT_EQ(t.text("RDS_PID_EDIT"), "1234");

    tsRDSDataSet ds;
    ds.PI = 0x54A8;
    ds.PTY = 32;
    ds.DPTY = true;
    ds.MUSP = true;
    ds.STMN = true;
    ds.AF = "88.1 99.9";
    ds.PS = "PS";
    ds.RT = "RT";
    EXPECT_EQ(R::list_row(4, ds), QStringList({"5", "54A8", "None", "Y", "N", "N", "Mu", "St", "N",
                                               "88.1 99.9", "PS", "RT"}));
    EXPECT_EQ(t.screen->list_rows(), tcRDSSettings::NUM_DATASETS);
}

// An edit from a peer refreshes the page when it is the data set shown and marks the list
// stale; the list is rebuilt on the next check, not before.
TEST(RdsScreen, PeerEditsRefreshThePagesAndTheListOnItsNextCheck) {
    tsRds t;
    ASSERT_TRUE(t.screen);
    t.rds.set_RT(true, 0, "From the panel");
    t.rds.set_RT(true, 9, "Other set");
    t.rds.set_MF(true, "101.1");
    tsRds::settle();
    EXPECT_EQ(t.text("RDS_RTXT_EDIT"), "From the panel");
    EXPECT_EQ(t.text("RDS_MFREQ_EDIT"), "101.1");
    EXPECT_TRUE(t.screen->list_stale());
    tcGuiListbox* list = t.list("RDS_DATASET_LIST");
    EXPECT_EQ(list->row(9).value(11), "");
    t.screen->slot_check_dataset_list();
    EXPECT_FALSE(t.screen->list_stale());
    EXPECT_EQ(list->row(9).value(11), "Other set");
    EXPECT_EQ(list->row(0).value(11), "From the panel");
    EXPECT_EQ(list->selected(), 0);
}

// Copy and paste, on air, and the data-set files: saving data set 7 and loading it into data
// set 12; a cancelled dialog does nothing; a file that does not parse is reported.
TEST(RdsScreen, CopyPasteOnAirAndDataSetFiles) {
    tsRds t;
    ASSERT_TRUE(t.screen);
    const QString file = t.dir.filePath("seven");
    QString answer;
    std::vector<R::tsFileRequest> asked;
    R::set_file_dialog([&](const R::tsFileRequest& r) {
        asked.push_back(r);
        return answer;
    });

    t.rds.set_PS(false, 6, "SEVEN");
    t.rds.set_RT(false, 6, "Lucky");
    t.screen->set_current_dataset(6);
    t.screen->button_push_callback(R::RDS_DATASET_COPY_BTN, QPoint());
    EXPECT_EQ(t.text("RDS_COPY_SOURCE_LABEL"), "7");
    answer = file;
    t.screen->button_push_callback(R::RDS_DATASET_SAVE_BTN, QPoint());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].save);
    EXPECT_EQ(asked[0].title, "Save RDS Data Set #7 To File");
    EXPECT_EQ(asked[0].filter, "RDS Data Sets (*.rdsdataset)");
    EXPECT_EQ(asked[0].folder, t.rds.dataset_folder());
    ASSERT_TRUE(QFile::exists(file + ".rdsdataset"));

    t.screen->set_current_dataset(11);
    t.screen->button_push_callback(R::RDS_DATASET_TAKE_BTN, QPoint());
    EXPECT_EQ(t.rds.active_dataset(), 11);
    tsRds::settle();
    EXPECT_EQ(t.text("RDS_ACTIVE_DATASET_LABEL"), "12");

    answer = file + ".rdsdataset";
    t.screen->button_push_callback(R::RDS_DATASET_OPEN_BTN, QPoint());
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_FALSE(asked[1].save);
    EXPECT_EQ(asked[1].title, "Load RDS Data Set #12 From File");
    EXPECT_EQ(t.rds.dataset(11).PS, "SEVEN");
    tsRds::settle();
    EXPECT_EQ(t.text("RDS_PSRV_EDIT"), "SEVEN");

    t.screen->set_current_dataset(20);
    t.screen->button_push_callback(R::RDS_DATASET_PASTE_BTN, QPoint());
    EXPECT_EQ(t.rds.dataset(20).RT, "Lucky");

    // Cancelled: nothing asked of the controller, nothing changes.
    answer.clear();
    t.screen->button_push_callback(R::RDS_DATASET_OPEN_BTN, QPoint());
    EXPECT_EQ(t.rds.dataset(20).RT, "Lucky");

    QFile bad(t.dir.filePath("bad.rdsdataset"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("<rdssettings><dataset dsn=\"1\" PS=\"x\"");
    bad.close();
    answer = bad.fileName();
    tsBoxes boxes;
    t.screen->button_push_callback(R::RDS_DATASET_OPEN_BTN, QPoint());
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].title, "Parse Error");
    EXPECT_EQ(boxes.seen[0].text, "The selected file did not parse properly.");
    EXPECT_EQ(t.rds.dataset(20).RT, "Lucky");
    R::set_file_dialog(nullptr);
}

// The processor's "RDS Enable" and "RDS Level" bring the RDS settings along when they differ;
// the level display shows the parameter's own text.
TEST(RdsScreen, FollowsTheProcessorsRdsGlobals) {
    tsRds t;
    ASSERT_TRUE(t.screen);
    t.map.m_p[R::GLOBAL_RDS_ENABLE].value = 1;
    t.screen->global_changed(R::GLOBAL_RDS_ENABLE);
    EXPECT_TRUE(t.rds.basic().enabled);
    EXPECT_EQ(t.text("RDS_ENABLE_DSPY"), "On");

    t.map.m_p[R::GLOBAL_RDS_LEVEL].value = 45;
    t.screen->global_changed(R::GLOBAL_RDS_LEVEL);
    EXPECT_FLOAT_EQ(t.rds.basic().level, 4.5f);
    EXPECT_EQ(t.text("RDS_LEVEL_DSPY"), "v45");
    EXPECT_EQ(find(*t.bench, "RDS_LEVEL_KNOB")->value(), 45);

    // Equal values store nothing.
    t.rds.settings().write(); // clears the dirty flag
    t.screen->global_changed(R::GLOBAL_RDS_LEVEL);
    t.screen->global_changed(R::GLOBAL_RDS_ENABLE);
    EXPECT_FALSE(t.rds.settings().dirty());
}

// Only the form named "rds_log" shows the log: filled when shown, a row per new entry,
// emptied by the clear notice; its button clears the logger.
TEST(RdsScreen, TheLogFormShowsTheRdsLog) {
    tsRds t;
    ASSERT_TRUE(t.screen);
    t.rds.logger().add("first");
    t.rds.logger().add("second");
    tsRds::settle();
    EXPECT_EQ(t.screen->log_rows(), 2);
    t.screen->show(false);
    t.screen->show(true);
    EXPECT_EQ(t.screen->log_rows(), 2);
    t.screen->button_push_callback(R::RDS_LOG_CLR_BTN, QPoint());
    EXPECT_EQ(t.rds.logger().count(), 0);
    tsRds::settle();
    EXPECT_EQ(t.screen->log_rows(), 0);

    tsRds plain(R::SCREEN_NAME);
    ASSERT_TRUE(plain.screen);
    plain.rds.logger().add("not shown");
    tsRds::settle();
    plain.screen->show(true);
    EXPECT_EQ(plain.screen->log_rows(), 0);
}

// The PI generator's three rules, its reference-number check, and OK handing the code back.
TEST(RdsPiGenDialog, GeneratesByEachRuleAndHandsTheCodeBack) {
    tsRds t;
    ASSERT_TRUE(t.bench);
    const tsSkinDialog* d = t.bench->find_dialog(QString::fromLatin1(P::DIALOG_NAME));
    ASSERT_TRUE(d);
    std::unique_ptr<tcGuiDialog> made = tcGuiDialog::create(*t.bench, *d, t.ctx);
    auto* dlg = dynamic_cast<P*>(made.get());
    ASSERT_TRUE(dlg);
    dlg->setup();
    tcGuiDialogData_rds_pidgen data;
    data.pi = "1234";
    data.cc = 3;
    dlg->set_data(&data);
    dlg->pre_show();
    auto text = [&](const char* n) {
        return text_of(*t.bench, (QByteArray("dialog.rds_pidgen.") + n).constData());
    };
    EXPECT_EQ(text("RDS_PIDGEN_SUMMARY_LABEL"), "PID Code: 1234");
    EXPECT_EQ(text("RDS_PIDGEN_CC1_LABEL"), "3");
    EXPECT_EQ(text("RDS_PIDGEN_COVERAGE_DSPY"), "Local");
    EXPECT_EQ(text("RDS_PIDGEN_REFNUM_EDIT"), "1");
    EXPECT_EQ(text("RDS_PIDGEN_AF_LIST_DSPY"), "No");

    dlg->editbox_enter_callback(P::RDS_PIDGEN_CALL_EDIT, "wabc");
    dlg->button_push_callback(P::RDS_PIDGEN_CALL_BTN, QPoint());
    EXPECT_EQ(text("RDS_PIDGEN_SUMMARY_LABEL"), "PID Code: 54C4");

    static_cast<tcGuiKnombo*>(t.bench->find_object("dialog.rds_pidgen.RDS_PIDGEN_COVERAGE_KNOB"))
        ->commit(2, true);
    EXPECT_EQ(text("RDS_PIDGEN_COVERAGE_DSPY"), "National");
    dlg->editbox_enter_callback(P::RDS_PIDGEN_REFNUM_EDIT, "255");
    {
        tsBoxes boxes;
        dlg->editbox_enter_callback(P::RDS_PIDGEN_REFNUM_EDIT, "256");
        ASSERT_EQ(boxes.seen.size(), 1u);
        EXPECT_EQ(boxes.seen[0].title, "Entry Error");
        EXPECT_EQ(boxes.seen[0].text, "The reference number must be from 1 to 255.");
    }
    EXPECT_EQ(dlg->reference(), 255);
    EXPECT_EQ(text("RDS_PIDGEN_REFNUM_EDIT"), "255");
    dlg->button_push_callback(P::RDS_PIDGEN_CCREF_BTN, QPoint());
    EXPECT_EQ(dlg->code(), "32FF");

    static_cast<tcGuiKnombo*>(t.bench->find_object("dialog.rds_pidgen.RDS_PIDGEN_AF_LIST_KNOB"))
        ->commit(1, true);
    dlg->button_push_callback(P::RDS_PIDGEN_LOPWR_BTN, QPoint());
    EXPECT_EQ(dlg->code(), "3100");

    dlg->button_push_callback(P::RDS_PIDGEN_OKAY_BTN, QPoint());
    EXPECT_EQ(data.pi, "3100");
}

// The screen's button opens the generator over the current data set; what the user makes
// there and confirms with OK becomes the data set's PI; Cancel changes nothing.
TEST(RdsPiGenDialog, OkSetsThePiOfTheCurrentDataSet) {
    tsRds t;
    ASSERT_TRUE(t.screen);
    t.screen->set_current_dataset(4);
    t.rds.set_PI(false, 4, 0x1111);
    tcGuiEditBox::set_entry_dialog([](const tcGuiEditBox::tsEntryRequest&, QString* out) {
        *out = QStringLiteral("WAAA");
        return true;
    });
    auto click = [&](const char* name) {
        const QRect r = t.bench->find_object(QByteArray("dialog.rds_pidgen.") + name)->rect();
        t.bench->pointer_press(r.center().x(), r.center().y(), 0);
        t.bench->pointer_release(r.center().x(), r.center().y());
    };
    // The user's part, once the dialog runs.
    bool ran = false;
    QTimer::singleShot(0, [&] {
        ran = true;
        EXPECT_TRUE(t.bench->dialog_open());
        const QRect e =
            t.bench->find_object(QStringLiteral("dialog.rds_pidgen.RDS_PIDGEN_CALL_EDIT"))->rect();
        t.bench->pointer_double_click(e.center().x(), e.center().y());
        click("RDS_PIDGEN_CALL_BTN");
        click("RDS_PIDGEN_OKAY_BTN");
    });
    t.screen->button_push_callback(R::RDS_PIDGEN_BTN, QPoint());
    tcGuiEditBox::set_entry_dialog(nullptr);
    EXPECT_TRUE(ran);
    EXPECT_EQ(t.rds.dataset(4).PI, 0x54A8);
    EXPECT_EQ(t.text("RDS_PID_EDIT"), "54A8");

    QTimer::singleShot(0, [&] { click("RDS_PIDGEN_CANCEL_BTN"); });
    t.screen->open_pidgen();
    EXPECT_FALSE(t.bench->dialog_open());
    EXPECT_EQ(t.rds.dataset(4).PI, 0x54A8);
}
