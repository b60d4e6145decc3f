// Network-card selection: which adapters are listed, when the list is shown, and the
// restart warning of "Network Setup".
#include "locator_fixture.h"
#include "tcNetConfigDlg.h"
#include "tcTouchy.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

using namespace n8loc;

namespace {
// Replaces the adapter lister with fixed lists and checks which adapters the selection dialog
// offers, when it opens and when a changed card brings a warning. A test calls use before it
// builds a dialog; tcModalDriver then answers the dialogs that open, while a responder collects
// the message boxes as text. The lister is static and outlives a test, so TearDown clears it.
struct tsNicTest : ::testing::Test {
    void TearDown() override { tcNICSelectDlg::set_adapter_lister(nullptr); }
    static void use(QVector<tsNetAdapter> adapters, bool ok = true) {
        // The list is captured by value, since the lister is called after use has returned. A
        // false ok stands for a failed listing, which is reported differently from a list without
        // usable entries.
        tcNICSelectDlg::set_adapter_lister([adapters, ok](QVector<tsNetAdapter>* out) {
            *out = adapters;
            return ok;
        });
    }
};
const tsNetAdapter LO{"lo", "Loopback", "127.0.0.1", "255.0.0.0", "00:00:00:00:00:00", "", 1, 0};
const tsNetAdapter LAN{
    "eth5", "Station LAN", "10.9.9.9", "255.255.255.0", "02:00:00:00:00:05", "10.9.9.1", 2, 1};
const tsNetAdapter ZERO{"eth6", "Unplugged", "0.0.0.0", "", "02:00:00:00:00:06", "", 3, 1};
const tsNetAdapter NONE{"wlan0", "No address", "", "", "02:00:00:00:00:07", "", 4, 1};
} // namespace

TEST_F(tsNicTest, UsableAdaptersAndWhenTheListIsShown) {
    tcModalDriver driver;
    driver.on("tcNICSelectDlg", [](QDialog* d) { d->reject(); });
    QStringList boxes;
    tcTouchy::tsResponderGuard responder([&boxes](const tcTouchy::tsRequest& r) {
        boxes << r.title + ": " + r.text;
        return tcTouchy::accept();
    });

    // One usable adapter without force: filled, not shown, result 0. 0.0.0.0 never appears.
    use({ZERO, LO, NONE});
    tcNICSelectDlg one(nullptr, false, false);
    // 0 is also what a rejected dialog returns, so the driver's count is needed to show that
    // nothing was opened.
    EXPECT_EQ(one.ShowNetworkAdapters(false), 0);
    EXPECT_EQ(driver.shown("tcNICSelectDlg"), 0);
    EXPECT_EQ(one.valid_count(), 1);
    ASSERT_EQ(one.combo()->count(), 1);
    EXPECT_EQ(one.combo()->itemText(0), "Loopback [127.0.0.1]");
    EXPECT_EQ(one.combo()->itemData(0).toString(), "127.0.0.1");
    // The only usable adapter counts as chosen even though no dialog was shown.
    EXPECT_EQ(one.chosen().name, "lo");

    // Forced, or two usable adapters: shown.
    EXPECT_EQ(one.ShowNetworkAdapters(true), int(QDialog::Rejected));
    use({LO, ZERO, LAN});
    tcNICSelectDlg two(nullptr, true, false);
    two.ShowNetworkAdapters(false);
    // The count runs on through the test: one for the forced call and one for the list with two
    // usable adapters.
    EXPECT_EQ(driver.shown("tcNICSelectDlg"), 2);
    EXPECT_EQ(two.combo()->count(), 2);
    EXPECT_TRUE(boxes.isEmpty());

    // Nothing usable, or no list at all: a warning and 0.
    use({ZERO, NONE});
    // Force does not open an empty list; the warning takes its place and the count stays at 2 to
    // the end.
    EXPECT_EQ(tcNICSelectDlg(nullptr, false, false).ShowNetworkAdapters(true), 0);
    use({}, false);
    EXPECT_EQ(tcNICSelectDlg(nullptr, false, false).ShowNetworkAdapters(true), 0);
    EXPECT_EQ(boxes, QStringList({"Warning: No valid adapter Found. Check Network Adapter "
                                  "Configuration",
                                  "Warning: No Adapters Found! Please check if Network hardware "
                                  "is installed."}));
    EXPECT_EQ(driver.shown("tcNICSelectDlg"), 2);
}

TEST_F(tsNicTest, NetworkSetupWarnsOnlyWhenTheCardChanges) {
    use({LO, LAN});
    // Captured by reference, so changing it between the two runs changes which entry the driver
    // chooses.
    int pick = 0;
    tcModalDriver driver;
    driver.on("tcNetConfigDlg",
              [](QDialog* d) { d->findChild<QPushButton*>("select_nic_btn")->click(); });
    driver.on("tcNICSelectDlg", [&pick](QDialog* d) {
        d->findChild<QComboBox*>("nic_combo")->setCurrentIndex(pick);
        d->findChild<QPushButton*>("ok_btn")->click();
    });
    QStringList warnings;
    tcTouchy::tsResponderGuard responder([&warnings](const tcTouchy::tsRequest& r) {
        warnings << r.text;
        return tcTouchy::accept();
    });

    tcNetConfigDlg same(nullptr, "127.0.0.1", true, false, false);
    // The driver only presses the select button here, so confirming the card list must also accept
    // this outer dialog, or exec would not return.
    EXPECT_EQ(same.exec(), int(QDialog::Accepted));
    EXPECT_EQ(same.chosen_address(), "127.0.0.1");
    EXPECT_TRUE(warnings.isEmpty());

    pick = 1;
    tcNetConfigDlg other(nullptr, "255.255.255.255", true, false, false);
    EXPECT_EQ(other.findChild<QLabel*>("nic_address")->text(), "ANY NIC");
    EXPECT_EQ(other.exec(), int(QDialog::Accepted));
    EXPECT_EQ(other.chosen_address(), "10.9.9.9");
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings.first(),
              "You have changed:\n    The network interface designated for the CVIP network.\n"
              "\nYou must re-start the application for these changes to take effect.");
}
