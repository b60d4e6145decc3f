// Features a user finds from the main window without the manual: the analysis view selector
// from Home's ANALYZER block, Link Status from the LINK field and its lamp, the event log's
// SAVE LOG, the test tone from its banner and the popup menu, and how knobs follow the mouse.

#include "tcAnalysis.h"
#include "tcApLogger.h"
#include "tcControlGroup.h"
#include "tcControlGroupMain.h"
#include "tcControlGroupMpx.h"
#include "tcEditOptions.h"
#include "tcEditUndo.h"
#include "tcGuiCombo.h"
#include "tcGuiKnob.h"
#include "tcGuiListbox.h"
#include "tcGuiScreenLOG.h"
#include "tcSimGuiPeers.h"

#include "n8g2g_fixture.h"
#include "n8window_input.h"

#include <QAction>
#include <QFile>
#include <QImage>
#include <QMouseEvent>

namespace {

constexpr uint16_t TEST_TONE = 0x0204;
constexpr uint16_t AGC_DRIVE = 0x340E;

class FindableTest : public n8test::tcWindowTest {
protected:
    void TearDown() override {
        tcGuiScreenLOG::set_save_dialog(nullptr);
        n8test::tcWindowTest::TearDown();
    }

    // Every box is recorded as "title: text"; questions take the scripted captions in order.
    tcTouchy::tsResponderGuard m_guard{[this](const tcTouchy::tsRequest& r) {
        m_asked.push_back(r.title + ": " + r.text);
        if (r.kind != TOUCHY_QUESTION)
            return tcTouchy::accept();
        m_buttons = r.buttons;
        if (m_answers.isEmpty())
            return tcTouchy::reject();
        return tcTouchy::accept(m_answers.takeFirst());
    }};

    // start_app() with the GUI-to-GUI channel on a group port of this test's own.
    tcApWidget& start_app_on_group(uint16_t g2g_port) {
        add_device("Sim", m_sim_port);
        const QStringList args{
            "/opt/n8/n8remote",        "-data",    m_data, "-nic", "127.0.0.1", "--g2g-port",
            QString::number(g2g_port), "-devname", "Sim"};
        n8test::start_app(m_globals, m_window, args, 0);
        EXPECT_EQ(m_window->load_skin(tcApWidget::BUILTIN_SKIN, false), 0);
        m_window->show();
        QApplication::setActiveWindow(m_window.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
        EXPECT_TRUE(n8test::wait_until(
            [&] { return m_window->conn_state() == tcApWidget::CONN_ONLINE; }, 10000));
        return *m_window;
    }

    int current_page(int screen) const {
        const auto& s = m_window->ap_bench()->screens();
        const auto it = s.find(screen);
        const auto* group = it == s.end() ? nullptr : dynamic_cast<tcControlGroup*>(it->second);
        return group ? group->current_page() : -1;
    }
    QString focus_name() const {
        const tcGuiObject* f = m_window->ap_bench()->focus_object();
        return f ? f->name() : QString();
    }
    // A press, moves and release of the left button with modifiers, as a hand drags.
    void send_mouse(QEvent::Type type, QPoint at, Qt::KeyboardModifiers mods) {
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, at, m_window->mapToGlobal(at),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, mods);
        QApplication::sendEvent(m_window.get(), &e);
    }

    QStringList m_asked;
    QStringList m_answers;
    QStringList m_buttons;
};

// One click on the LINK field, or on the lamp beside it, opens Link Status.
TEST_F(FindableTest, LinkFieldAndLampOpenLinkStatus) {
    start_sim();
    tcApWidget& w = start_app();
    for (const char* target : {"STAT_ONLINE_DSPY", "LINK_STATUS_BTN"}) {
        SCOPED_TRACE(target);
        ASSERT_EQ(w.link_status_dialog(), nullptr);
        click(target);
        ASSERT_NE(w.link_status_dialog(), nullptr) << "a single click opens it";
        EXPECT_TRUE(w.link_status_dialog()->isVisible());
        w.link_status_dialog()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(n8test::wait_until([&] { return w.link_status_dialog() == nullptr; }));
    }
    // A press that leaves the field before its release is no click.
    const QPoint at = centre(visible("STAT_ONLINE_DSPY"));
    QTest::mousePress(&w, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(&w, Qt::LeftButton, Qt::NoModifier, at + QPoint(0, 300));
    EXPECT_EQ(w.link_status_dialog(), nullptr);
}

// The ANALYZER block drops the analysis view selector's list; a row chosen there shows that
// view. The panel says that a sideways drag changes views too.
TEST_F(FindableTest, AnalyzerBlockOpensTheViewSelector) {
    start_sim();
    tcApWidget& w = start_app();
    click("FLOW_HOME_BTN");
    ASSERT_EQ(w.ap_bench()->current_screen(), 7);
    auto* combo = dynamic_cast<tcGuiCombo*>(visible("ANALYSIS_VIEW_COMBO"));
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->popup(), nullptr);

    click("HOME_ANALR_BTN");
    EXPECT_EQ(w.ap_bench()->current_screen(), 7) << "Home stays in view";
    EXPECT_EQ(focus_name(), "ANALYSIS_VIEW_COMBO");
    auto* popup = qobject_cast<tcComboPopup*>(combo->popup());
    ASSERT_NE(popup, nullptr) << "the selector's list is open";

    const int want = w.analysis()->current_id() == 3 ? 4 : 3;
    QPoint row_at;
    for (int y = 0; y < popup->height() && row_at.isNull(); ++y) {
        if (popup->row_at(QPoint(10, y)) == want)
            row_at = QPoint(10, y + 2);
    }
    ASSERT_FALSE(row_at.isNull()) << "no row for view " << want;
    QTest::mouseClick(popup, Qt::LeftButton, Qt::NoModifier, row_at);
    EXPECT_EQ(w.analysis()->current_id(), want);
    EXPECT_EQ(combo->index(), want);

    const tcGuiObject* hint = visible("ANALYSIS::VIEW_HINT");
    const tcGuiObject* hint2 = visible("ANALYSIS::VIEW_HINT_2");
    ASSERT_NE(hint, nullptr);
    ASSERT_NE(hint2, nullptr);
    EXPECT_TRUE((hint->text().to_qstring() + " " + hint2->text().to_qstring())
                    .contains("drag the view sideways"));
}

// SAVE LOG writes the rows as the list shows them, the header first, to the file chosen
// (".txt" added): here the week the simulated front panels keep, fetched on their own group.
// A file that cannot be written is said so, naming it; an empty log says so.
TEST_F(FindableTest, EventLogSaveWritesTheShownLines) {
    tsSimOptions o;
    o.nic = "127.0.0.1";
    o.g2g_port = n8test::free_udp_port();
    start_sim(o);
    tcApWidget& w = start_app_on_group(o.g2g_port);
    click("FLOW_LOG_BTN");
    ASSERT_EQ(w.ap_bench()->current_screen(), tcGuiScreenLOG::SCREEN_NUMBER);
    auto* screen =
        dynamic_cast<tcGuiScreenLOG*>(w.ap_bench()->screens().at(tcGuiScreenLOG::SCREEN_NUMBER));
    ASSERT_NE(screen, nullptr);
    auto* list = dynamic_cast<tcGuiListbox*>(visible("LOG_LIST"));
    ASSERT_NE(list, nullptr);
    click("LOG_GET_BTN");
    const int kept = int(m_sim->gui_peers()->log_size());
    ASSERT_GT(kept, 10);
    ASSERT_TRUE(n8test::wait_until([&] { return screen->row_count() == kept; }, 5000))
        << screen->row_count() << " of " << kept;

    QStringList requests;
    QString chosen = m_tmp.filePath("saved/event log");
    tcGuiScreenLOG::set_save_dialog([&](const tcGuiScreenLOG::tsSaveRequest& r) {
        requests << r.title + "|" + r.proposed + "|" + r.filter;
        return chosen;
    });
    // The folder does not exist: the file cannot be written, and the box says where.
    m_asked.clear();
    click("LOG_SAV_BTN");
    ASSERT_EQ(requests.size(), 1);
    EXPECT_TRUE(requests[0].startsWith("Save Event Log|" + m_data + "/event_log_"))
        << requests[0].toStdString();
    EXPECT_TRUE(requests[0].endsWith(".txt|Text Files (*.txt)")) << requests[0].toStdString();
    ASSERT_EQ(m_asked.size(), 1);
    EXPECT_TRUE(m_asked[0].startsWith("Save Event Log: The event log could not be saved to " +
                                      chosen + ".txt:"))
        << m_asked[0].toStdString();

    ASSERT_TRUE(QDir(m_tmp.path()).mkpath("saved"));
    m_asked.clear();
    click("LOG_SAV_BTN");
    // The list as it stood when the file was written.
    QStringList header;
    std::vector<QStringList> rows;
    for (int c = 0; !list->header(c).isEmpty(); ++c)
        header << list->header(c);
    for (int i = 0; i < list->row_count(); ++i)
        rows.push_back(list->row(i));
    EXPECT_TRUE(m_asked.isEmpty()) << m_asked.join(" | ").toStdString();
    QFile f(chosen + ".txt");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
    ASSERT_EQ(lines.size(), kept + 2) << "header, one line a row, a final line end";
    EXPECT_EQ(lines.mid(0, kept + 1), tcGuiScreenLOG::text_lines(header, rows));
    EXPECT_TRUE(lines[0].startsWith("Date ")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith(rows[0][0] + "  ")) << lines[1].toStdString();
    EXPECT_TRUE(lines[kept].endsWith("  " + rows.back()[2])) << lines[kept].toStdString();
    EXPECT_EQ(lines.last(), "");

    // An empty list: nothing to save, so no file is asked for.
    m_globals->event_log()->clear_local();
    ASSERT_TRUE(n8test::wait_until([&] { return screen->row_count() == 0; }));
    requests.clear();
    m_asked.clear();
    click("LOG_SAV_BTN");
    EXPECT_TRUE(requests.isEmpty());
    ASSERT_EQ(m_asked.size(), 1);
    EXPECT_TRUE(m_asked[0].startsWith("Save Event Log: The event log is empty"))
        << m_asked[0].toStdString();
}

// A click on the red banner shows the test tone's control with the focus on it and offers to
// take the tone off air; "Keep" leaves it, "Take Off Air" takes it off and the banner goes.
// The popup menu's "Test Tone" leads to the same control.
TEST_F(FindableTest, TestToneBannerLeadsToTheControlAndTakesTheToneOff) {
    tsSimOptions o;
    o.test_tone = true;
    start_sim(o);
    tcApWidget& w = start_app();
    tcControlGroupMain* main = w.main_group();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(n8test::wait_until([&] { return main->test_tone_banner(); }));
    const QPoint banner(int(main->banner_rect().center().x() * w.ap_bench()->scale_x()),
                        int(main->banner_rect().center().y() * w.ap_bench()->scale_y()));
    const QPoint window_pos = w.pos();

    m_answers = QStringList{"Keep"};
    QTest::mouseClick(&w, Qt::LeftButton, Qt::NoModifier, banner);
    EXPECT_EQ(w.ap_bench()->current_screen(), tcControlGroupMpx::SCREEN_NUMBER);
    EXPECT_EQ(current_page(tcControlGroupMpx::SCREEN_NUMBER), tcControlGroupMpx::PAGE_DLY_TEST);
    EXPECT_EQ(focus_name(), "MPX_TEST_ENABLE_KNOB");
    ASSERT_EQ(m_asked.size(), 1);
    EXPECT_EQ(m_asked[0], QString("Test Tone: ") + tcControlGroupMain::TONE_OFF_TEXT);
    EXPECT_EQ(m_buttons, QStringList({"Take Off Air", "Keep"}));
    EXPECT_EQ(m_sim->processor().global_entry(TEST_TONE).raw, 1u);
    EXPECT_EQ(w.pos(), window_pos) << "a click on the banner does not move the window";

    click("FLOW_HOME_BTN");
    m_answers = QStringList{"Take Off Air"};
    m_asked.clear();
    QTest::mouseClick(&w, Qt::LeftButton, Qt::NoModifier, banner);
    EXPECT_EQ(m_asked.size(), 1) << "taking the tone off air asks nothing more";
    EXPECT_TRUE(
        n8test::wait_until([&] { return m_sim->processor().global_entry(TEST_TONE).raw == 0; }));
    EXPECT_TRUE(n8test::wait_until([&] { return !main->test_tone_banner(); }));
    EXPECT_TRUE(w.edit_undo()->history().can_undo()) << "an edit like a knob's";

    // Without the banner the brand is no button.
    click("FLOW_HOME_BTN");
    m_asked.clear();
    QTest::mouseClick(&w, Qt::LeftButton, Qt::NoModifier, banner);
    EXPECT_EQ(w.ap_bench()->current_screen(), 7);
    EXPECT_TRUE(m_asked.isEmpty());

    QAction* entry = w.menu_action(tcApWidget::TEST_TONE_ENTRY);
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    EXPECT_EQ(w.ap_bench()->current_screen(), tcControlGroupMpx::SCREEN_NUMBER);
    EXPECT_EQ(current_page(tcControlGroupMpx::SCREEN_NUMBER), tcControlGroupMpx::PAGE_DLY_TEST);
    EXPECT_EQ(focus_name(), "MPX_TEST_ENABLE_KNOB");
    EXPECT_TRUE(m_asked.isEmpty());
}

// A drag moves a knob a step a pixel, five with Shift, one a move with Control, and the knob
// shows that step while it is dragged; Setup explains it all.
TEST_F(FindableTest, KnobDragShowsItsStepAndSetupExplainsTheMouse) {
    start_sim();
    tcApWidget& w = start_app();
    click("FLOW_AGC_BTN");
    auto* knob = dynamic_cast<tcGuiKnob*>(visible("AGC_DRIVE_KNOB"));
    ASSERT_NE(knob, nullptr);
    const QPoint at = centre(knob);
    const int start = knob->value();
    const QString sim_before = sim_text(AGC_DRIVE);
    ASSERT_GE(knob->maximum() - start, 18) << "room to move up";
    const QRect knob_px(QPoint(int(knob->rect().left() * w.ap_bench()->scale_x()),
                               int(knob->rect().top() * w.ap_bench()->scale_y())),
                        QPoint(int(knob->rect().right() * w.ap_bench()->scale_x()),
                               int(knob->rect().bottom() * w.ap_bench()->scale_y())));

    send_mouse(QEvent::MouseButtonPress, at, Qt::NoModifier);
    EXPECT_EQ(knob->drag_step_label(), "") << "no tag before the knob moves";
    const struct {
        Qt::KeyboardModifiers mods;
        int dy;    // pixels up
        int moved; // steps
        const char* label;
    } moves[] = {
        {Qt::NoModifier, 2, 2, "\u00D71"},
        {Qt::ShiftModifier, 3, 15, "\u00D75"},
        {Qt::ControlModifier, 4, 1, "FINE"},
    };
    QPoint p = at;
    int expect = start;
    for (const auto& m : moves) {
        SCOPED_TRACE(m.label);
        p.ry() -= m.dy;
        send_mouse(QEvent::MouseMove, p, m.mods);
        expect += m.moved;
        EXPECT_EQ(knob->value(), expect);
        EXPECT_EQ(knob->drag_step_label(), QString::fromUtf8(m.label));
    }
    // The tag is drawn over the knob while it is dragged, and gone after the release.
    const QImage dragged = w.grab(knob_px).toImage();
    send_mouse(QEvent::MouseButtonRelease, p, Qt::NoModifier);
    EXPECT_EQ(knob->drag_step_label(), "");
    EXPECT_EQ(knob->value(), expect);
    EXPECT_NE(dragged, w.grab(knob_px).toImage());
    EXPECT_TRUE(n8test::wait_until([&] { return sim_text(AGC_DRIVE) != sim_before; }))
        << "the drag reached the processor";

    m_asked.clear();
    QAction* help = w.menu_action(tcEditOptions::KNOBS_ENTRY);
    ASSERT_NE(help, nullptr);
    help->trigger();
    ASSERT_EQ(m_asked.size(), 1);
    const QString text = m_asked[0];
    EXPECT_TRUE(text.startsWith("Knobs and Mouse: Drag a knob up or right")) << text.toStdString();
    for (const char* part : {"Shift while dragging for coarse steps: five steps a pixel",
                             "Control while dragging for fine steps", "The wheel", "ten with Shift",
                             "\u00D71, \u00D75 or FINE"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part;
}

} // namespace
