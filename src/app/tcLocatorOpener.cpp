/*
 * Builds the locator window for browsing or picking, ties it to the application's network card
 * setting and sizes it from the main window. run() and render() both start from make_window(), so
 * the picture shows the same picker a user gets. run() waits for the user and copies out the first
 * selected row, while render() waits in an event loop of its own until device rows stop arriving.
 */
#include "tcLocatorOpener.h"

#include "tcAppGlobalBase.h"
#include "tcQ7LocatorClient.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTableView>
#include <QTimer>

namespace tcLocatorOpener {

std::unique_ptr<tcLocatorWidgetDlg> make_window(QWidget* parent, tcLocatorWidget2::teMode mode) {
    tcAppGlobalBase* g = tc_app_global();
    tsLocatorNicHooks hooks;
    if (g) {
        // Read once, when the locator opens its sockets for the first time.
        tcQ7LocatorClient::configure(g->nic_address());
        // Both hooks keep the plain pointer g, so the application object must outlive the window.
        // Without one the hooks stay empty.
        hooks.read = [g] { return g->nic_address(); };
        hooks.store = [g](const QString& address) { g->set_nic_from_address(address); };
    }
    const bool picker = mode == tcLocatorWidget2::MODE_PICKER;
    auto dlg = std::make_unique<tcLocatorWidgetDlg>(
        parent, mode, picker ? "Select A Device To Add" : "Device Manager", hooks);
    tsLocatorProductFilter filter;
    filter.vendor = "Brackmoore";
    filter.products = QStringList{"Solvane N8"};
    filter.components = QStringList{"Processor"};
    dlg->content()->set_product_filter(filter);
    dlg->content()->set_product_view_text("Solvane N8");
    const QWidget* main = g && g->main_widget() ? g->main_widget() : nullptr;
    if (main) {
        // The picker is made smaller than the manager. For a main window of 1280 x 800 this asks
        // for 1081 x 601 or 1181 x 701, before the minimum sizes apply.
        const int less = picker ? 199 : 99;
        dlg->resize(std::max(tcLocatorWidgetDlg::MIN_WIDTH, main->width() - less),
                    std::max(300, main->height() - less));
    } else {
        dlg->resize(tcLocatorWidgetDlg::MIN_WIDTH + 200, 500);
    }
    return dlg;
}

bool run(QWidget* parent, tcLocatorWidget2::teMode mode, tcModelLocator::tsRow* chosen) {
    std::unique_ptr<tcLocatorWidgetDlg> dlg = make_window(parent, mode);
    if (dlg->exec() != QDialog::Accepted)
        return false;
    const QVector<tcModelLocator::tsRow> rows = dlg->content()->selected_rows();
    // Accepting with nothing selected counts as a cancel, and chosen is left untouched in both
    // cases. It may also be null when the caller needs just the answer.
    if (rows.isEmpty())
        return false;
    if (chosen)
        *chosen = rows.first();
    return true;
}

bool render(QWidget* parent, const QString& path) {
    std::unique_ptr<tcLocatorWidgetDlg> dlg = make_window(parent, tcLocatorWidget2::MODE_PICKER);
    dlg->show();
    // The devices answer within moments; the picture waits for the answers to settle.
    QEventLoop loop;
    QTimer settle;
    settle.setSingleShot(true);
    QObject::connect(&settle, &QTimer::timeout, &loop, &QEventLoop::quit);
    // Each batch of rows restarts the timer at 200 ms. Rows at 300 ms and 450 ms end the wait at
    // about 650 ms; with no rows the first second runs out. Rows that keep coming less than 200 ms
    // apart prolong it.
    QObject::connect(dlg->content()->model(), &QAbstractItemModel::rowsInserted, &loop,
                     [&settle] { settle.start(200); });
    settle.start(1000);
    loop.exec();
    if (dlg->content()->model()->rowCount() > 0)
        dlg->content()->table()->selectRow(0);
    // Lets the new selection be painted before the grab.
    QCoreApplication::processEvents();
    const bool ok = dlg->grab().save(path, "PNG");
    dlg->hide();
    return ok;
}

} // namespace tcLocatorOpener
