/*
 * Works the device dialogs with simulated clicks and keys over a list kept in a scratch folder,
 * and checks the rows shown, the list and the files after each step. The devices dialog edits the
 * list through an editor it opens itself, and only hands back the name of a picked device; the
 * selection stays with the caller. Message boxes are answered by the fixture's responder, which
 * also records them, so no test waits for a person. The locator test adds a simulated processor on
 * the loopback card and a client shared by the whole process, which has to be reset before and
 * after.
 */
#include "tcDeviceEditDlg.h"
#include "tcDeviceList.h"
#include "tcDevicesDlg.h"
#include "tcLocatorWidget.h"
#include "tcQ7LocatorClient.h"
#include "tcSimServer.h"
#include "tcTouchy.h"
#include "tcXmlIni.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// Calls back for every widget that is shown (dialogs run modally inside the click).
class tcShowWatcher : public QObject {
public:
    // A filter on the application object sees the events of all objects in the main thread, so the
    // dialogs need not be known beforehand. The application must exist by then.
    explicit tcShowWatcher(std::function<void(QObject*)> on_show) : m_on_show(std::move(on_show)) {
        qApp->installEventFilter(this);
    }
    // Removed in the destructor's body, while m_on_show is still alive, so no late event can reach
    // a callback that is gone.
    ~tcShowWatcher() override { qApp->removeEventFilter(this); }

protected:
    // The callback runs before the object itself gets the event. The base class returns false, so
    // the event then goes on as usual and the watcher only looks.
    bool eventFilter(QObject* obj, QEvent* event) override {
        if (event->type() == QEvent::Show)
            m_on_show(obj);
        return QObject::eventFilter(obj, event);
    }

private:
    // Called for child widgets as well as dialogs, so the callback has to pick out the types it
    // wants.
    std::function<void(QObject*)> m_on_show;
};

// A device folder with "studio A" (selected) and "studio B", and a responder that records
// every message box and answers questions from a script.
class DevicesDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_tmp.isValid());
        m_maps = m_tmp.filePath("maps");
        QDir().mkpath(m_maps);
        write_cfg("studio A", "10.0.0.5");
        write_cfg("studio B", "10.0.0.6");
        m_list = std::make_unique<tcDeviceList>(m_maps);
        m_list->load();
        // The selection is made before any dialog exists; the dialogs treat studio A as the device
        // in use.
        m_list->select("studio A");
    }
    // Only the address is stored, so the type and the port of these devices are the defaults.
    void write_cfg(const QString& name, const QString& ip) {
        tcXmlIni ini(QDir(m_maps).filePath(name + ".cfg"));
        ini.set_text("Device", "IPAddr", ip);
    }
    bool has_file(const QString& name) const {
        return QFileInfo::exists(QDir(m_maps).filePath(name + ".cfg"));
    }
    // gtest's ASSERT macros need a function that returns nothing, so a missing button is recorded
    // with EXPECT and its name.
    static QPushButton* button(QWidget* dlg, const char* name) {
        auto* b = dlg->findChild<QPushButton*>(name);
        EXPECT_NE(b, nullptr) << name;
        return b;
    }
    static void click(QWidget* dlg, const char* name) {
        QTest::mouseClick(button(dlg, name), Qt::LeftButton);
    }
    // One "name address" string for each row, from top to bottom, so a comparison covers the order
    // and both columns.
    static QStringList rows(const tcDevicesDlg& dlg) {
        QStringList out;
        for (int i = 0; i < dlg.tree()->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = dlg.tree()->topLevelItem(i);
            out << item->text(0) + " " + item->text(1);
        }
        return out;
    }
    // Sets the current row directly, without mouse events. The failed ASSERT leaves only this
    // helper, not the test that called it.
    static void make_current(tcDevicesDlg& dlg, const QString& name) {
        const auto items = dlg.tree()->findItems(name, Qt::MatchExactly, 0);
        ASSERT_EQ(items.size(), 1) << name.toStdString();
        dlg.tree()->setCurrentItem(items.front());
    }
    // Always in the order edit, delete, select; the expected triples in the tests depend on it.
    static std::vector<bool> enabled(QWidget* dlg) {
        return {button(dlg, "edit_btn")->isEnabled(), button(dlg, "delete_btn")->isEnabled(),
                button(dlg, "select_btn")->isEnabled()};
    }

    QTemporaryDir m_tmp;
    QString m_maps;
    std::unique_ptr<tcDeviceList> m_list;
    std::vector<tcTouchy::tsRequest> m_boxes;
    // The default answer is the harmless one: a question that a test did not expect deletes
    // nothing.
    QString m_answer = "No";
    // Declared last, so it is destroyed first: the lambda uses m_boxes and m_answer and must not
    // be called once they are gone.
    tcTouchy::tsResponderGuard m_responder{[this](const tcTouchy::tsRequest& request) {
        m_boxes.push_back(request);
        // The recorded copy outlives the box, so its pointer to the dialog is dropped before it
        // can dangle.
        m_boxes.back().dialog = nullptr;
        // Only questions get the scripted answer; other boxes are closed with an empty one.
        return tcTouchy::accept(request.kind == TOUCHY_QUESTION ? m_answer : QString());
    }};
};

} // namespace

TEST_F(DevicesDlgTest, TheDeviceInUseCanOnlyBeLookedAt) {
    tcDevicesDlg dlg(*m_list);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), "Audio Processor Devices");
    EXPECT_EQ(dlg.tree()->headerItem()->text(0), "Name");
    EXPECT_EQ(dlg.tree()->headerItem()->text(1), "IP Address");
    EXPECT_EQ(rows(dlg), QStringList({"studio A 10.0.0.5", "studio B 10.0.0.6"}));
    ASSERT_NE(dlg.tree()->currentItem(), nullptr);
    EXPECT_EQ(dlg.tree()->currentItem()->text(0), "studio A"); // the selected device
    EXPECT_EQ(enabled(&dlg), std::vector<bool>({false, false, false}));
    // A double click on it does not pick it again.
    dlg.tree()->itemDoubleClicked(dlg.tree()->currentItem(), 0);
    // Still visible means not accepted: the double click obeys the same rule as the disabled
    // select button.
    EXPECT_TRUE(dlg.isVisible());

    // Moving away and back shows that the buttons follow the current row and are not fixed when
    // the dialog opens.
    make_current(dlg, "studio B");
    EXPECT_EQ(enabled(&dlg), std::vector<bool>({true, true, true}));
    make_current(dlg, "studio A");
    EXPECT_EQ(enabled(&dlg), std::vector<bool>({false, false, false}));
}

TEST_F(DevicesDlgTest, SelectAndDoubleClickHandTheDeviceBack) {
    // Accepting closes the dialog, so each way of choosing gets a dialog of its own.
    for (bool double_click : {false, true}) {
        tcDevicesDlg dlg(*m_list);
        dlg.show();
        make_current(dlg, "studio B");
        if (double_click) {
            QTreeWidget* tree = dlg.tree();
            // The rectangle is in viewport coordinates, so the clicks below go to the viewport and
            // not to the tree.
            const QRect rect = tree->visualItemRect(tree->currentItem());
            // A double click begins with a press of its own.
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
            QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
        } else {
            click(&dlg, "select_btn");
        }
        EXPECT_EQ(dlg.result(), QDialog::Accepted) << double_click;
        EXPECT_EQ(dlg.chosen_name(), "studio B") << double_click;
        // Switching is the caller's business.
        EXPECT_EQ(m_list->selected()->name, "studio A");
    }
    // studio A is the current row when this dialog is closed, yet no name comes back: a current
    // row is not yet a choice.
    tcDevicesDlg dlg(*m_list);
    dlg.show();
    click(&dlg, "close_btn");
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_TRUE(dlg.chosen_name().isEmpty());
}

TEST_F(DevicesDlgTest, DeleteAsksAndOnlyYesDeletes) {
    tcDevicesDlg dlg(*m_list);
    dlg.show();
    make_current(dlg, "studio B");
    m_answer = "No";
    click(&dlg, "delete_btn");
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].kind, TOUCHY_QUESTION);
    EXPECT_EQ(m_boxes[0].title, "Delete Device");
    // The address is part of the question, so that devices with similar names can be told apart
    // before one is deleted.
    EXPECT_EQ(m_boxes[0].text, "Are you sure you want to delete \"studio B\" (10.0.0.6)?");
    EXPECT_EQ(m_boxes[0].buttons, QStringList({"Yes", "No"}));
    EXPECT_TRUE(has_file("studio B"));
    EXPECT_EQ(rows(dlg).size(), 2);

    // The row is not picked again: after a No, studio B has to be still the current one.
    m_answer = "Yes";
    click(&dlg, "delete_btn");
    EXPECT_FALSE(has_file("studio B"));
    EXPECT_EQ(m_list->find("studio B"), nullptr);
    EXPECT_EQ(rows(dlg), QStringList({"studio A 10.0.0.5"}));
    EXPECT_EQ(m_list->selected()->name, "studio A");
}

TEST_F(DevicesDlgTest, AddStartsWithTheLocalNetworkAndStoresTheDevice) {
    tcDevicesDlg dlg(*m_list);
    dlg.show();
    click(&dlg, "add_btn");
    // The click has returned with the editor still open, so the test can work with it here. The
    // locator is different: it runs inside the click that opens it.
    tcDeviceEditDlg* ed = dlg.editor();
    ASSERT_NE(ed, nullptr);
    EXPECT_TRUE(ed->isVisible());
    EXPECT_EQ(ed->windowTitle(), "Add New Device");
    // Only the start of an address; left like this it is refused, as normalise_address gives an
    // empty result for it.
    EXPECT_EQ(ed->address_edit()->text(), "192.168.1.");
    EXPECT_TRUE(ed->name_edit()->text().isEmpty());
    EXPECT_FALSE(button(&dlg, "add_btn")->isEnabled()); // one editor at a time

    QTest::keyClicks(ed->name_edit(), "studio C");
    ed->address_edit()->setText("192.168.1.77");
    click(ed, "okay_btn");
    // The dialog forgets its editor once that has closed, so a null pointer here means the input
    // was accepted.
    EXPECT_EQ(dlg.editor(), nullptr);
    EXPECT_TRUE(has_file("studio C"));
    ASSERT_NE(m_list->find("studio C"), nullptr);
    EXPECT_EQ(m_list->find("studio C")->ip_addr, "192.168.1.77");
    EXPECT_EQ(rows(dlg).last(), "studio C 192.168.1.77");
    // The new device becomes the current row, so it can be edited or picked without searching for
    // it.
    EXPECT_EQ(dlg.tree()->currentItem()->text(0), "studio C");
    EXPECT_TRUE(m_boxes.empty());

    // Cancel discards.
    click(&dlg, "add_btn");
    ASSERT_NE(dlg.editor(), nullptr);
    QTest::keyClicks(dlg.editor()->name_edit(), "dropped");
    click(dlg.editor(), "cancel_btn");
    EXPECT_EQ(m_list->find("dropped"), nullptr);
    EXPECT_FALSE(has_file("dropped"));
    // The two devices from the fixture and studio C; the cancelled one is not counted.
    EXPECT_EQ(m_list->count(), 3);
}

TEST_F(DevicesDlgTest, EditStoresNewValuesAndRenamesTheFile) {
    tcDevicesDlg dlg(*m_list);
    dlg.show();
    make_current(dlg, "studio B");
    click(&dlg, "edit_btn");
    tcDeviceEditDlg* ed = dlg.editor();
    ASSERT_NE(ed, nullptr);
    EXPECT_EQ(ed->windowTitle(), "Edit Device");
    EXPECT_EQ(ed->name_edit()->text(), "studio B");
    EXPECT_EQ(ed->address_edit()->text(), "10.0.0.6");

    // Taking another device's name would overwrite its file: refused, editor stays open.
    ed->name_edit()->setText("studio A");
    click(ed, "okay_btn");
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, "A device named \"studio A\" already exists.");
    // The same pointer, not just some editor: what was typed is kept and can be corrected in
    // place.
    EXPECT_EQ(dlg.editor(), ed);
    EXPECT_TRUE(ed->isVisible());

    ed->name_edit()->setText("studio Z");
    ed->address_edit()->setText("10.0.0.66");
    click(ed, "okay_btn");
    EXPECT_EQ(dlg.editor(), nullptr);
    // The device has moved to its new file; a leftover under the old name would return as a third
    // device on the next load.
    EXPECT_FALSE(has_file("studio B"));
    EXPECT_TRUE(has_file("studio Z"));
    EXPECT_EQ(rows(dlg), QStringList({"studio A 10.0.0.5", "studio Z 10.0.0.66"}));
    tcDeviceList again(m_maps);
    again.load();
    EXPECT_EQ(again.find("studio Z")->ip_addr, "10.0.0.66");
}

TEST_F(DevicesDlgTest, LocatorOpensFromManageAndBrowseFillsTheEditor) {
    // The simulator's devices on the loopback card, on a port of this test's own.
    const uint16_t port = 55741;
    // The client is shared and may exist from an earlier test. It is destroyed first, so that the
    // next one is created with the settings given below.
    tcQ7LocatorClient::destroy();
    tcQ7LocatorClient::configure("127.0.0.1", port);
    // Without the tie to the loopback card the test would depend on the machine's real network, so
    // it is skipped, and the client is destroyed first so that later tests do not inherit it.
    if (tcQ7LocatorClient::get_locator_client()->device() != "lo") {
        tcQ7LocatorClient::destroy();
        GTEST_SKIP() << "the locator socket cannot be tied to the loopback card here";
    }
    tsSimOptions o;
    o.port = 0;
    o.meter_rate = 0;
    o.gui_peers = false;
    o.quiet = true;
    o.locator = true;
    // Has to be the port the client was configured with, or the two never hear each other.
    o.locator_port = port;
    tcSimServer sim(o);
    ASSERT_EQ(sim.start(), 0) << sim.error();

    tcDevicesDlg dlg(*m_list);
    dlg.show();
    QStringList titles;
    // "Device Manager": seen, then closed. The picker: the first processor that answers.
    auto on_show = [&titles](QObject* obj) {
        auto* w = qobject_cast<tcLocatorWidgetDlg*>(obj);
        // The watcher reports every object shown, buttons and tables included; only the locator
        // dialogs matter here.
        if (!w)
            return;
        titles << w->windowTitle();
        if (w->windowTitle() == "Device Manager") {
            // At the show event the dialog's own event loop has not begun. A timer of zero puts
            // the click off until that loop runs, where closing the dialog ends it.
            QTimer::singleShot(0, w, [w] { w->findChild<QPushButton*>("locator-close")->click(); });
            return;
        }
        tcLocatorWidget2* c = w->content();
        // The table is still empty when the picker opens; rows come only with answers from the
        // network. Waiting for the insertion replaces a fixed delay. With w as context the
        // connection ends with the dialog.
        QObject::connect(c->model(), &QAbstractItemModel::rowsInserted, w, [c] {
            // Put off again, so that the model has finished inserting before the row is selected
            // and the picker closes.
            QTimer::singleShot(0, c, [c] {
                c->table()->selectRow(0);
                c->findChild<QPushButton*>("locator-ok")->click();
            });
        });
    };
    tcShowWatcher watcher(on_show);
    // Returns only after the locator has closed, so without the watcher the test would hang here.
    click(&dlg, "manage_btn");
    click(&dlg, "add_btn");
    ASSERT_NE(dlg.editor(), nullptr);
    click(dlg.editor(), "browse_btn");
    // Each locator was shown once, in this order; the same widget serves both, and the title tells
    // them apart.
    EXPECT_EQ(titles, QStringList({"Device Manager", "Select A Device To Add"}));
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(dlg.editor()->name_edit()->text(), "Simulated N8");
    // The address field may hold blanks from its input mask, so the text is normalised before it
    // is compared.
    EXPECT_EQ(tcDeviceEditDlg::normalise_address(dlg.editor()->address_edit()->text()),
              "127.0.0.1");
    EXPECT_TRUE(dlg.editor()->isVisible());
    sim.stop();
    // Leaves no client bound to this test's port for the tests that follow.
    tcQ7LocatorClient::destroy();
}

TEST_F(DevicesDlgTest, EditorRefusesWhatCannotBeStored) {
    struct Case {
        const char* name;
        const char* address;
        const char* title; // of the box; null when accepted
        // Most rows are about the name or the address and take this valid port, so that it cannot
        // be what gets them refused.
        const char* port = "55907";
    };
    // The title depends on the fault: a name that is empty or all blanks gives "New Device", other
    // faults give "Add New Device". The last two rows are valid and show that the rest of the
    // input in the refused rows was not to blame.
    const std::vector<Case> cases = {
        {"", "10.0.0.1", "New Device"},
        {"   ", "10.0.0.1", "New Device"},
        {"NUL", "10.0.0.1", "Add New Device"},
        {"studio b", "10.0.0.1", "Add New Device"}, // "studio B" on a case-blind disk
        {"fresh", "192.168.1.", "Add New Device"},
        {"fresh", "300.1.1.1", "Add New Device"},
        {"fresh", "10.0.0.1", "Add New Device", "0"},
        {"fresh", "10.0.0.1", "Add New Device", ""},
        {"fresh", "10.0.0.1", nullptr},
        {"fresh", "10.0.0.1", nullptr, "2001"},
    };
    for (const Case& c : cases) {
        // Boxes from the previous round are dropped, so that the count of one below belongs to
        // this case alone.
        m_boxes.clear();
        tsDevice rec;
        // The editor is used without the devices dialog. It gets the list to look up taken names,
        // which is how "studio b" is caught before anything is written.
        tcDeviceEditDlg ed(tcDeviceEditDlg::MODE_ADD, rec, m_list.get());
        ed.show();
        EXPECT_EQ(ed.port_edit()->text(), "55907") << "a new device starts on the processor's port";
        ed.name_edit()->setText(c.name);
        ed.address_edit()->setText(c.address);
        ed.port_edit()->setText(c.port);
        click(&ed, "okay_btn");
        if (!c.title) {
            EXPECT_TRUE(m_boxes.empty()) << c.name;
            EXPECT_EQ(ed.result(), QDialog::Accepted) << c.name;
            EXPECT_EQ(ed.device().port, QString(c.port).toInt()) << c.port;
            continue;
        }
        ASSERT_EQ(m_boxes.size(), 1u) << c.name << " " << c.address;
        EXPECT_EQ(m_boxes[0].kind, TOUCHY_WARNING);
        EXPECT_EQ(m_boxes[0].title, c.title) << c.name;
        // A refusal keeps the editor open, so nothing typed is lost.
        EXPECT_TRUE(ed.isVisible()) << c.name;
        EXPECT_NE(ed.result(), QDialog::Accepted) << c.name;
    }
    m_boxes.clear();
    tcDeviceEditDlg ed(tcDeviceEditDlg::MODE_ADD, tsDevice(), m_list.get());
    ed.show();
    // Nothing has been typed, and a single box appears, about the name: the faults are not
    // reported one after another.
    click(&ed, "okay_btn");
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, "A device name must be specified.");
}

TEST_F(DevicesDlgTest, NameFieldTakesFortySafeCharacters) {
    tcDeviceEditDlg ed(tcDeviceEditDlg::MODE_ADD, tsDevice(), m_list.get());
    ed.show();
    // Typed key by key because a line edit's validator judges keystrokes, while setText goes past
    // it. The 41st character is dropped.
    QTest::keyClicks(ed.name_edit(), QString(41, 'a'));
    EXPECT_EQ(ed.name_edit()->text(), QString(40, 'a'));
    ed.name_edit()->clear();
    // Path characters and the characters that the range A-z would let through never arrive.
    QTest::keyClicks(ed.name_edit(), "../a/b\\c`d^e[f]g_h i.cfg");
    // Refused characters are dropped one at a time and typing goes on. The dots, slashes,
    // backslash, backtick, caret and brackets are gone, while the underscore and the blank remain.
    EXPECT_EQ(ed.name_edit()->text(), "abcdefg_h icfg");
}

TEST_F(DevicesDlgTest, AddressIsStoredWithoutBlanks) {
    tsDevice rec;
    rec.name = "studio B";
    // The name is already in the list. In edit mode that is the device itself, so it must not be
    // refused as taken.
    tcDeviceEditDlg ed(tcDeviceEditDlg::MODE_EDIT, rec, m_list.get());
    ed.show();
    ed.address_edit()->clear();
    ed.address_edit()->setCursorPosition(0);
    // Typed with a blank after each dot; the mask keeps the blanks in the field.
    QTest::keyClicks(ed.address_edit(), "10. 0. 0. 5");
    // Each part has three places. "10" leaves the third one blank; for " 0" the typed blank takes
    // the first place, the digit the second, and the third stays blank.
    EXPECT_EQ(ed.address_edit()->displayText(), "10 . 0 . 0 . 5 ");
    click(&ed, "okay_btn");
    EXPECT_TRUE(m_boxes.empty());
    // The blanks belong to the field alone. Stored with them, the address would read "10 . 0 . 0 .
    // 5 " in the file.
    EXPECT_EQ(ed.device().ip_addr, "10.0.0.5");
    EXPECT_EQ(ed.device().name, "studio B");

    struct Case {
        const char* in;
        const char* out;
    };
    // An empty result means refused. Leading zeros are dropped and the digits read as decimal, so
    // 010 becomes 10 and not the 8 it would be in octal. A part may have three digits at most, so
    // 0004 is refused although its value would fit.
    for (const Case& c : std::vector<Case>{{"192. 168. 1. 20", "192.168.1.20"},
                                           {"\t10 .0 . 0.1 ", "10.0.0.1"},
                                           {"010.001.000.009", "10.1.0.9"},
                                           {"255.255.255.255", "255.255.255.255"},
                                           {"192.168.1.", ""},
                                           {"1.2.3", ""},
                                           {"1.2.3.4.5", ""},
                                           {"256.0.0.1", ""},
                                           {"1.2.3.x", ""},
                                           {"1.2.3.0004", ""}}) {
        EXPECT_EQ(tcDeviceEditDlg::normalise_address(c.in), c.out) << c.in;
    }
    // Removes blanks and tabs wherever they stand, also between a number and its dot.
    EXPECT_EQ(tcDeviceEditDlg::strip_blanks(" 1. 2.\t3 .4\t"), "1.2.3.4");
}
