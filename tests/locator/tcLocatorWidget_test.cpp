// The locator window: product filter, picking, renames, the context menu and its clipboard
// formats, and the network-card notice. Devices are fed to the client as its receive threads
// would; the window's slots run at once on this thread.
#include "locator_fixture.h"
#include "tcLocatorWidget.h"
#include "tcMimeBrackmoore.h"
#include "tcNetConfigDlg.h"
#include "tcTouchy.h"

#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

using namespace n8loc;

namespace {

// Feeds device records straight into the locator client and checks what the window's table,
// selection, menu and labels make of them. Records pass from the client to the window's model
// through the event loop, so a test must run events after feeding before it reads a row. The
// client keeps its own list beside the model, and some checks compare the two. Where several rows
// are listed, they are found by name or address, not by position. The card test works on hooks and
// nested modal dialogs instead of records.
const uint32_t IP_N8 = 0x0A000005u;
const uint32_t IP_OTHERS = 0x0A000010u;

tsLocatorProductFilter n8_filter() {
    tsLocatorProductFilter f;
    f.vendor = "Brackmoore";
    f.products = QStringList{"Solvane N8"};
    f.components = QStringList{"Processor"};
    return f;
}

// Six records of which one passes n8_filter. "Not ours" fails on the vendor, "Panel" on the
// component, "Older" on the product and "Case" only on the lower-case first letter of its vendor,
// so the vendor match must be case-sensitive.
std::vector<R> network() {
    R modlet =
        device("Brackmoore", "CVIP Modlet", "Modlet 8x8", "Modlet", "Modlet 3", IP_OTHERS + 1);
    modlet.add_detail("ModletID", "3", false);
    return {
        processor("Studio A", IP_N8),
        device("Kestrel Audio", "CVIP Node", "Solvane N8", "Processor", "Not ours", IP_OTHERS),
        device("Brackmoore", "CVIP Processor", "Solvane N8", "Front Panel", "Panel", IP_OTHERS + 2),
        device("Brackmoore", "CVIP Processor", "Solvane N6", "Processor", "Older", IP_OTHERS + 3),
        device("brackmoore", "CVIP Processor", "Solvane N8", "Processor", "Case", IP_OTHERS + 4),
        modlet};
}

// The devices answer; the window hears of them once its events run.
void answer(tcQ7LocatorClient* client, const std::vector<R>& devices) {
    // A third argument of 0 means there is no earlier record to replace; the rename test passes
    // the old record's crc there.
    for (const R& d : devices)
        client->on_device_info(d.addr[R::ADDR_IP].value, d, 0);
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

QStringList names(const tcModelLocator* m) {
    QStringList out;
    for (int i = 0; i < m->rowCount(); i++)
        out << tcModelLocator::cell_text(m->row_at(i), tcModelLocator::COL_NAME);
    // Sorted so that a comparison does not depend on the order in which devices were added.
    out.sort();
    return out;
}

// Rows are selected one after another in the order given, each added to the selection, and the
// picker test relies on that order.
void select_rows(QTableView* table, std::initializer_list<int> rows) {
    table->clearSelection();
    for (int r : rows)
        table->selectionModel()->select(table->model()->index(r, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Searches the view's own model, because its row numbers can differ from those of w->model(). The
// result is meant for select_rows, and is -1 when no row has the name.
int proxy_row_of(QTableView* table, const QString& name) {
    for (int r = 0; r < table->model()->rowCount(); r++)
        if (table->model()->index(r, tcModelLocator::COL_NAME).data().toString() == name)
            return r;
    return -1;
}

} // namespace

using tcLocatorWidgetTest = tcLocatorTest;

TEST_F(tcLocatorWidgetTest, ProductViewListsOnlyOurProcessorsAndAllListsEveryone) {
    tcLocatorWidgetDlg dlg(nullptr, tcLocatorWidget2::MODE_MANAGER, "Device Manager", {});
    tcLocatorWidget2* w = dlg.content();
    EXPECT_FALSE(w->view_group()->isEnabled()); // usable only once a filter is set
    w->set_product_filter(n8_filter());
    w->set_product_view_text("Solvane N8");
    EXPECT_TRUE(w->view_group()->isEnabled());
    EXPECT_TRUE(w->product_button()->isChecked());

    answer(client, network());
    EXPECT_EQ(names(w->model()), QStringList{"Studio A"});

    // "All" clears and queries again; the list fills as the devices answer again.
    w->all_button()->click();
    // No events run between the click and these checks, so the click itself must empty both lists.
    // The rows counted below can then come only from the second answer.
    EXPECT_EQ(w->model()->rowCount(), 0);
    EXPECT_TRUE(client->devices().empty());
    answer(client, network());
    // All six addresses differ, so no record replaces another and six rows are expected.
    EXPECT_EQ(w->model()->rowCount(), int(network().size()));

    // Headers, tool tips and cells.
    const tcModelLocator* m = w->model();
    EXPECT_EQ(m->headerData(tcModelLocator::COL_SERVER_IP, Qt::Horizontal).toString(), "Server IP");
    EXPECT_EQ(tcModelLocator::header_text(16), "Unknown");
    EXPECT_EQ(
        m->headerData(tcModelLocator::COL_LOCATION, Qt::Horizontal, Qt::ToolTipRole).toString(),
        "This modifiable field is the location assigned to the  Corvonet-IP device.");
    // Looks the device up by address, as the row order is not fixed; -1 must be caught before it
    // is used as a row.
    const int row = [&] {
        for (int i = 0; i < m->rowCount(); i++)
            if (m->row_at(i).addr == IP_N8)
                return i;
        return -1;
    }();
    ASSERT_GE(row, 0);
    const auto rec = m->row_at(row);
    // Addresses are held with the first octet in the highest byte: 0x0A000005 reads 0A.00.00.05,
    // shown as 10.0.0.5. The MAC ends in the low three of those bytes, 00:00:05.
    EXPECT_EQ(tcModelLocator::cell_text(rec, tcModelLocator::COL_IP), "10.0.0.5");
    EXPECT_EQ(tcModelLocator::cell_text(rec, tcModelLocator::COL_MAC), "00:1B:7A:00:00:05");
    EXPECT_EQ(tcModelLocator::cell_text(rec, tcModelLocator::COL_REBOOT), "No");
    // Eight upper-case hex digits with leading zeros; the expected text comes from the record, so
    // a change to the checksum does not break this check.
    EXPECT_EQ(tcModelLocator::cell_text(rec, tcModelLocator::COL_CRC),
              QString::asprintf("%08X", rec.rec.crc));
    EXPECT_FALSE(m->flags(m->index(row, 0)) & Qt::ItemIsEditable);

    // A refresh empties the table and the client's list.
    w->findChild<QPushButton*>("locator-refresh")->click();
    EXPECT_EQ(w->model()->rowCount(), 0);
}

TEST_F(tcLocatorWidgetTest, PickerNeedsASelectionAndTakesTheFirstSelected) {
    tcLocatorWidgetDlg dlg(nullptr, tcLocatorWidget2::MODE_PICKER, "Select A Device To Add", {});
    tcLocatorWidget2* w = dlg.content();
    w->set_product_filter(n8_filter());
    answer(client, {processor("Alpha", IP_N8), processor("Beta", IP_N8 + 1)});
    ASSERT_EQ(w->model()->rowCount(), 2);
    dlg.show();
    auto* ok = w->findChild<QPushButton*>("locator-ok");
    ASSERT_NE(ok, nullptr);
    ok->click();
    // 0 is also the value of Rejected, so only the visibility check below shows that the dialog
    // stayed open. That is why it is shown before the click.
    EXPECT_EQ(dlg.result(), 0);
    EXPECT_TRUE(dlg.isVisible());

    QTableView* t = w->table();
    select_rows(t, {proxy_row_of(t, "Beta"), proxy_row_of(t, "Alpha")});
    ok->click();
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
    const auto rows = w->selected_rows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.first().rec.get_text(R::TEXT_NAME), "Beta");
    EXPECT_EQ(rows.first().addr, IP_N8 + 1);
}

TEST_F(tcLocatorWidgetTest, RenameWithOldCrcKeepsOneRowWithTheNewName) {
    tcLocatorWidgetDlg dlg(nullptr, tcLocatorWidget2::MODE_MANAGER, "Device Manager", {});
    tcLocatorWidget2* w = dlg.content();
    w->set_product_filter(n8_filter());
    const R before = processor("Studio A");
    answer(client, {before});
    const R after = processor("Studio A Backup");
    // A record is identified by address and crc together. The new name gives a new crc, so the old
    // one must come along to tell the client which record this replaces; otherwise two rows could
    // stand for one device.
    client->on_device_info(IP_N8, after, before.crc);
    QCoreApplication::processEvents();
    ASSERT_EQ(w->model()->rowCount(), 1);
    EXPECT_EQ(tcModelLocator::cell_text(w->model()->row_at(0), tcModelLocator::COL_NAME),
              "Studio A Backup");
    EXPECT_TRUE(w->model()->has_row(IP_N8, after.crc));

    // The device leaving takes its row along.
    client->on_device_removed(IP_N8, after.crc);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->model()->rowCount(), 0);

    // A change into something the product view does not list takes the row out of the view
    // instead of leaving the old record on show.
    answer(client, {before});
    R moved = before;
    moved.set_text(R::TEXT_COMPONENT, "Front Panel");
    client->on_device_info(IP_N8, moved, before.crc);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->model()->rowCount(), 0);
    // The client still holds the changed device: the product filter works in the window and does
    // not thin out the client's list.
    EXPECT_TRUE(client->find_device(IP_N8, moved.crc, nullptr));
}

TEST_F(tcLocatorWidgetTest, ContextMenuRulesAndClipboardFormats) {
    R modlet = device("Ostrand", "CVIP Modlet", "Modlet", "Modlet", "Modlet 7", 0x0A000021u);
    modlet.add_detail("ModletID", "7", false);
    R no_id = device("Brackmoore", "CVIP Modlet", "Modlet", "Modlet", "No Id", 0x0A000022u);
    R surface = device("Brackmoore", "CVIP Surface", "Desk", "Surface", "Desk", 0x0A000023u);
    R foreign = device("Kestrel Audio", "CVIP Surface", "Desk", "Surface", "Theirs", 0x0A000024u);
    // Entries depend on category and content. A modlet needs a ModletID detail, and the one here
    // is offered although its vendor differs from the surface's; a surface from a foreign vendor
    // gets nothing.
    struct tsCase {
        const R* rec;
        QStringList entries;
    } cases[] = {
        {&modlet, {"Copy Modlet"}}, {&no_id, {}}, {&surface, {"Copy Surface"}}, {&foreign, {}}};
    for (const tsCase& c : cases)
        EXPECT_EQ(tcLocatorWidget2::context_entries(*c.rec), c.entries)
            << c.rec->get_text(R::TEXT_NAME);

    tcLocatorWidgetDlg dlg(nullptr, tcLocatorWidget2::MODE_MANAGER, "Device Manager", {});
    tcLocatorWidget2* w = dlg.content();
    // No product filter is set in this test, and the modlet is listed all the same.
    answer(client, {modlet, no_id, surface});
    dlg.show();
    QTableView* t = w->table();
    select_rows(t, {proxy_row_of(t, "Modlet 7"), proxy_row_of(t, "Desk")});
    // The same point is used for all three calls, so the selection decides which record the menu
    // is for, not the position.
    w->slot_PingContextMenu(QPoint(5, 5));
    EXPECT_EQ(w->last_menu(), nullptr); // two rows: no menu
    select_rows(t, {proxy_row_of(t, "No Id")});
    w->slot_PingContextMenu(QPoint(5, 5));
    // One row, but its modlet has no id: with no entries there is no menu at all, not an empty
    // one.
    EXPECT_EQ(w->last_menu(), nullptr);
    select_rows(t, {proxy_row_of(t, "Modlet 7")});
    w->slot_PingContextMenu(QPoint(5, 5));
    ASSERT_NE(w->last_menu(), nullptr);
    ASSERT_EQ(w->last_menu()->actions().size(), 1);
    w->last_menu()->actions().first()->trigger();

    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->data("text/cvip/mimetype"), "tcMimeModlet");
    EXPECT_EQ(data->data("text/cvip/modlet/id"), "7");
    EXPECT_EQ(data->data("text/cvip/modlet/name"), "Modlet 7");
    // The last byte of 0x0A000021 is 0x21, written as 33 in the IP address and as 21 in the MAC.
    EXPECT_EQ(data->data("text/cvip/ipaddr"), "10.0.0.33");
    EXPECT_EQ(data->data("text/cvip/macaddr"), "00:1B:7A:00:00:21");

    // A surface without a known address: that format is left out.
    R bare;
    bare.set_text(R::TEXT_VENDOR, "Brackmoore");
    bare.set_text(R::TEXT_CATEGORY, "CVIP Surface");
    bare.set_text(R::TEXT_NAME, "Bare");
    // The row carries the address 0x0A000030 but the record has none set. The IP format is still
    // expected to be absent, so it must be taken from the record, not from the row.
    tcLocatorWidget2::copy_surface({0x0A000030u, bare});
    // Fetched again because the copy replaced the clipboard's contents, which can invalidate the
    // earlier pointer.
    data = QApplication::clipboard()->mimeData();
    EXPECT_EQ(data->data("text/cvip/mimetype"), "tcMimeSurface");
    EXPECT_EQ(data->data("text/cvip/surf/name"), "Bare");
    EXPECT_FALSE(data->hasFormat("text/cvip/ipaddr"));
    EXPECT_FALSE(data->hasFormat("text/cvip/macaddr"));
}

TEST_F(tcLocatorWidgetTest, SelectNicShowsRestartNoticeOnlyForAnotherCard) {
    // Stands in for the machine's real adapters. The order matters: pick 0 is loopback and pick 1
    // is eth5.
    tcNICSelectDlg::set_adapter_lister([](QVector<tsNetAdapter>* out) {
        out->push_back({"lo", "Loopback", "127.0.0.1", "255.0.0.0", "00:00:00:00:00:00", "", 1, 0});
        out->push_back({"eth5", "Station LAN", "10.9.9.9", "255.255.255.0", "02:00:00:00:00:05",
                        "10.9.9.1", 2, 1});
        return true;
    });
    QString stored = "127.0.0.1";
    // The first hook reads the stored address and the second writes it. Both refer to stored,
    // which must outlive the dialog.
    tsLocatorNicHooks hooks{[&stored] { return stored; },
                            [&stored](const QString& a) { stored = a; }};
    tcLocatorWidgetDlg dlg(nullptr, tcLocatorWidget2::MODE_MANAGER, "Device Manager", hooks);
    tcLocatorWidget2* w = dlg.content();
    EXPECT_EQ(w->nic_label()->text(), "127.0.0.1");

    int pick = 0;
    tcModalDriver driver;
    // The slot opens one modal dialog from within another. The driver clicks through to the card
    // list, then chooses entry pick and confirms, so the slot can return without a user.
    driver.on("tcNetConfigDlg",
              [](QDialog* d) { d->findChild<QPushButton*>("select_nic_btn")->click(); });
    driver.on("tcNICSelectDlg", [&pick](QDialog* d) {
        d->findChild<QComboBox*>("nic_combo")->setCurrentIndex(pick);
        d->findChild<QPushButton*>("ok_btn")->click();
    });
    int warnings = 0;
    tcTouchy::tsResponderGuard responder([&warnings](const tcTouchy::tsRequest& r) {
        warnings += r.kind == TOUCHY_WARNING;
        return tcTouchy::accept();
    });

    w->slot_button_selectNIC(); // the card in use
    EXPECT_EQ(stored, "127.0.0.1");
    EXPECT_TRUE(w->notice_label()->text().isEmpty());

    pick = 1;
    w->slot_button_selectNIC();
    EXPECT_EQ(stored, "10.9.9.9");
    EXPECT_EQ(w->nic_label()->text(), "10.9.9.9");
    EXPECT_EQ(w->notice_label()->text(), "<font color='red'>Restart App</font>");
    EXPECT_EQ(warnings, 0); // the window's own notice, no box
    // The card list opened on both passes, so the missing notice after the first came from
    // choosing the same card, not from skipping the list.
    EXPECT_EQ(driver.shown("tcNICSelectDlg"), 2);
    // The locator keeps its card until the restart.
    EXPECT_EQ(client->device(), "lo");
}
