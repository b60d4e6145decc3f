/*
 * Shows the devices a locator client reports as table rows and lets the user copy or pick them. A
 * refresh or a change of view empties the model and the client's device list, then sends a new
 * query. Answers return as signals holding only an address and a crc, with which the slots fetch
 * the record from the client. The product filter acts as records arrive, so rows it turned away
 * are not kept and come back only through a new query. The dialog wraps the widget and turns its
 * OK and close signals into accept and reject.
 */
#include "tcLocatorWidget.h"

#include "tcMimeBrackmoore.h"
#include "tcNetConfigDlg.h"
#include "tcQ7LocatorClient.h"
#include "tcVStyle.h"

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>
#include <cstdlib>

namespace {
using R = tsLocatorDevInfo;

// Gates the clipboard entries: the vendor text must be present and equal one of the two names
// exactly, case included.
bool is_maker(const tsLocatorDevInfo& rec) {
    const std::string& v = rec.get_text(R::TEXT_VENDOR);
    return rec.has_text(R::TEXT_VENDOR) && (v == "Brackmoore" || v == "Ostrand");
}

QPushButton* make_button(QWidget* parent, const char* text, const char* name) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    // Inside a QDialog push buttons are auto-default unless told otherwise, so Enter could press
    // one of them, such as Refresh.
    b->setAutoDefault(false);
    return b;
}
} // namespace

bool tsLocatorProductFilter::passes(const tsLocatorDevInfo& rec) const {
    // A vendor alone does not narrow the list: with both lists empty, devices of other vendors
    // pass too.
    if (vendor.isEmpty() || (products.isEmpty() && components.isEmpty()))
        return true;
    const QString v = QString::fromLatin1(rec.get_text(R::TEXT_VENDOR).c_str());
    const QString p = QString::fromLatin1(rec.get_text(R::TEXT_PRODUCT).c_str());
    const QString c = QString::fromLatin1(rec.get_text(R::TEXT_COMPONENT).c_str());
    // With vendor "V", products {"A"} and no components, V/A passes whatever its component is,
    // while V/B and W/A fail.
    return v == vendor && (products.isEmpty() || products.contains(p)) &&
           (components.isEmpty() || components.contains(c));
}

tcLocatorWidget2::tcLocatorWidget2(QWidget* parent, teMode mode, const tsLocatorNicHooks& nic)
    : tcLocatorWidgetBase(parent), m_mode(mode), m_hooks(nic),
      m_client(tcQ7LocatorClient::get_locator_client()) {
    m_model = new tcModelLocator(this);
    m_proxy = new tcLocatorSortFilterProxyModel(this);
    m_proxy->setSourceModel(m_model);

    m_table = new QTableView(this);
    m_table->setObjectName("locator-table");
    m_table->setModel(m_proxy);
    m_table->setAlternatingRowColors(true);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSortingEnabled(true);
    m_table->sortByColumn(tcModelLocator::COL_NAME, Qt::AscendingOrder);
    m_table->verticalHeader()->hide();
    const QFontMetrics fm(m_table->font());
    // Row height follows the font plus 6 pixels of padding: an ascent of 12 and a descent of 3
    // give 21.
    m_table->verticalHeader()->setDefaultSectionSize(fm.ascent() + fm.descent() + 6);
    // Columns fit what the first devices say; past a screenful the user's widths stay.
    connect(m_model, &QAbstractItemModel::rowsInserted, m_table, [this] {
        if (m_model->rowCount() <= FIT_COLUMNS_ROWS)
            m_table->resizeColumnsToContents();
    });
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_table, &QWidget::customContextMenuRequested, this,
            &tcLocatorWidget2::slot_PingContextMenu);

    auto* refresh = make_button(this, "Refresh", "locator-refresh");
    connect(refresh, &QPushButton::clicked, this, &tcLocatorWidget2::slot_button_ping);

    auto* net = new QGroupBox("CVIP Network", this);
    net->setObjectName("locator-cvip-network");
    net->setMaximumWidth(150);
    m_nic = new QLabel("000.000.000.000", net);
    m_nic->setObjectName("locator-nic");
    // The hooks may be unset, and calling an empty std::function throws; without a stored address
    // the zero placeholder stays.
    if (m_hooks.read && !m_hooks.read().isEmpty())
        m_nic->setText(m_hooks.read());
    auto* select_nic = make_button(net, "Select NIC...", "locator-select-nic");
    connect(select_nic, &QPushButton::clicked, this, &tcLocatorWidget2::slot_button_selectNIC);
    m_notice = new QLabel(net);
    m_notice->setObjectName("locator-notice");
    auto* net_layout = new QVBoxLayout(net);
    net_layout->addWidget(m_nic);
    net_layout->addWidget(select_nic);
    net_layout->addWidget(m_notice);

    m_view = new QGroupBox("View", this);
    m_view->setObjectName("locator-view");
    m_view->setMaximumWidth(150);
    m_all = new QRadioButton("All", m_view);
    m_all->setObjectName("locator-view-all");
    m_product = new QRadioButton(m_view);
    m_product->setObjectName("locator-view-product");
    // Checked from the start, but product_view() stays false until a filter with a vendor is set,
    // so the first query lists everything.
    m_product->setChecked(true);
    m_view->setEnabled(false);
    // clicked comes from the user only and once per click. toggled would fire for both buttons on
    // a switch, and for setChecked() as well, and each would start another query.
    connect(m_all, &QRadioButton::clicked, this, &tcLocatorWidget2::slot_radiobutton_view);
    connect(m_product, &QRadioButton::clicked, this, &tcLocatorWidget2::slot_radiobutton_view);
    auto* view_layout = new QVBoxLayout(m_view);
    view_layout->addWidget(m_all);
    view_layout->addWidget(m_product);

    auto* side = new QVBoxLayout;
    side->addWidget(refresh);
    side->addWidget(net);
    side->addWidget(m_view);
    side->addStretch(1);
    // Only the picker has an OK button; Cancel and Close raise the same signal, so the owner sees
    // no difference between them.
    if (m_mode == MODE_PICKER) {
        auto* okay = make_button(this, "OK", "locator-ok");
        auto* cancel = make_button(this, "Cancel", "locator-cancel");
        connect(okay, &QPushButton::clicked, this, &tcLocatorWidget2::slot_okay);
        connect(cancel, &QPushButton::clicked, this, &tcLocatorWidgetBase::sig_button_close);
        side->addWidget(okay);
        side->addWidget(cancel);
    } else {
        auto* close = make_button(this, "Close", "locator-close");
        connect(close, &QPushButton::clicked, this, &tcLocatorWidgetBase::sig_button_close);
        side->addWidget(close);
    }

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_table, 1);
    layout->addLayout(side);

    connect(m_client, &tcQ7LocatorClient::sig_add_dev_info, this,
            &tcLocatorWidget2::slot_add_dev_info);
    connect(m_client, &tcQ7LocatorClient::sig_del_dev_info, this,
            &tcLocatorWidget2::slot_del_dev_info);
    connect(m_client, &tcQ7LocatorClient::sig_rep_dev_info, this,
            &tcLocatorWidget2::slot_rep_dev_info);
    // Comes last because it uses the model and the client, and the slots must be connected before
    // answers to the query arrive.
    clear_and_query();
}

void tcLocatorWidget2::set_product_filter(const tsLocatorProductFilter& filter) {
    m_filter = filter;
    m_view->setEnabled(m_filter.is_set());
    // With "All" chosen the rows do not depend on the filter, so they can stay as they are.
    if (product_view())
        clear_and_query();
}

void tcLocatorWidget2::set_product_view_text(const QString& text) {
    m_product->setText(text);
}

bool tcLocatorWidget2::product_view() const {
    return m_filter.is_set() && m_product->isChecked();
}

// The model is emptied first, so the delete signals that clear_devices() raises directly find no
// rows left to remove. The query goes last; sent earlier, its answers could be wiped along with
// the old devices.
void tcLocatorWidget2::clear_and_query() {
    m_model->clear();
    m_client->clear_devices();
    m_client->ping();
}

void tcLocatorWidget2::slot_add_dev_info(quint32 ipaddr, quint32 crc) {
    tsLocatorDevInfo rec;
    // The signal arrives queued, so the client may have dropped or replaced the record by now;
    // then there is nothing to list.
    if (!m_client->find_device(ipaddr, crc, &rec))
        return;
    if (product_view() && !m_filter.passes(rec))
        return;
    m_model->update_row(ipaddr, crc, rec);
}

void tcLocatorWidget2::slot_del_dev_info(quint32 ipaddr, quint32 crc) {
    m_model->remove_row(ipaddr, crc);
}

void tcLocatorWidget2::slot_rep_dev_info(quint32 ipaddr, quint32 old_crc, quint32 new_crc) {
    tsLocatorDevInfo rec;
    // The new record can already be gone when this queued signal is handled. The row still stands
    // under the old crc, so that is the key to remove it by.
    if (!m_client->find_device(ipaddr, new_crc, &rec)) {
        m_model->remove_row(ipaddr, old_crc);
        return;
    }
    // A device that no longer passes the product view leaves it, rather than staying listed
    // with a record it no longer has.
    if (product_view() && !m_filter.passes(rec)) {
        m_model->remove_row(ipaddr, old_crc);
        return;
    }
    // The old crc finds the row listed before the change. This is the call slot_add_dev_info()
    // lists devices with, so one that has only now come to pass the filter is handled here as
    // well.
    m_model->update_row(ipaddr, old_crc, rec);
}

void tcLocatorWidget2::slot_button_ping() {
    clear_and_query();
}

void tcLocatorWidget2::slot_radiobutton_view() {
    clear_and_query();
}

void tcLocatorWidget2::slot_button_selectNIC() {
    // Without a read hook the label's text serves as the current address, to start the dialog with
    // and to compare the choice against.
    const QString before = m_hooks.read ? m_hooks.read() : m_nic->text();
    tcNetConfigDlg dlg(this, before, false, true, false);
    // Cancelling leaves the stored setting, the label and the notice untouched.
    if (dlg.exec() != QDialog::Accepted)
        return;
    const QString chosen = dlg.chosen_address();
    if (m_hooks.store)
        m_hooks.store(chosen);
    m_nic->setText(chosen);
    // The locator keeps its sockets until the application restarts.
    if (chosen != before)
        m_notice->setText(RESTART_NOTICE);
}

QVector<tcModelLocator::tsRow> tcLocatorWidget2::current_selection() const {
    QVector<tcModelLocator::tsRow> out;
    const QItemSelectionModel* sel = m_table->selectionModel();
    if (!sel)
        return out;
    // Selected indexes belong to the sorting proxy: the table's first row may be the model's
    // sixth. Without mapToSource() the wrong device would be returned. The rows are copied, so
    // later model changes do not affect the result.
    for (const QModelIndex& i : sel->selectedRows())
        out.push_back(m_model->row_at(m_proxy->mapToSource(i).row()));
    return out;
}

void tcLocatorWidget2::slot_okay() {
    const QVector<tcModelLocator::tsRow> rows = current_selection();
    if (rows.isEmpty())
        return; // a picker without a choice stays open
    // Stored before the signal, because the dialog accepts on it and its caller may then read
    // selected_rows().
    m_selected = rows;
    emit sig_button_okay();
}

QStringList tcLocatorWidget2::context_entries(const tsLocatorDevInfo& rec) {
    QStringList out;
    // An empty list means no menu is shown. A Modlet also needs a "ModletID" detail, since its
    // copy carries that id; a surface needs only its category.
    if (!is_maker(rec) || !rec.has_text(R::TEXT_CATEGORY))
        return out;
    const std::string& cat = rec.get_text(R::TEXT_CATEGORY);
    if (cat == "CVIP Modlet" && rec.detail("ModletID"))
        out << QStringLiteral("Copy Modlet");
    if (cat == "CVIP Surface")
        out << QStringLiteral("Copy Surface");
    return out;
}

namespace {
// A template because set_name() is declared separately in each mime class and not in their base.
// Values the record lacks are not set, which keeps their formats off the clipboard.
template <class M>
void fill_common(M& mime, const tcModelLocator::tsRow& row) {
    const tsLocatorDevInfo& rec = row.rec;
    if (rec.has_text(R::TEXT_NAME))
        mime.set_name(QString::fromLatin1(rec.get_text(R::TEXT_NAME).c_str()));
    if (rec.addr[R::ADDR_IP].present)
        mime.set_ipaddr(rec.addr[R::ADDR_IP].value);
    if (rec.mac_present)
        mime.set_mac(rec.mac);
}
} // namespace

void tcLocatorWidget2::copy_modlet(const tcModelLocator::tsRow& row) {
    tcMimeModlet mime;
    // Base 10 is fixed, so an id of "012" gives 12, where automatic base detection would read it
    // as octal 10.
    if (const std::string* id = row.rec.detail("ModletID"))
        mime.set_id(int(std::strtol(id->c_str(), nullptr, 10)));
    fill_common(mime, row);
    // The clipboard takes ownership of the new QMimeData, so the local mime object may go out of
    // scope.
    QApplication::clipboard()->setMimeData(mime.mime_data());
}

void tcLocatorWidget2::copy_surface(const tcModelLocator::tsRow& row) {
    tcMimeSurface mime;
    fill_common(mime, row);
    QApplication::clipboard()->setMimeData(mime.mime_data());
}

void tcLocatorWidget2::slot_PingContextMenu(const QPoint& pos) {
    const QVector<tcModelLocator::tsRow> rows = current_selection();
    // The entries copy a single device's identity, so no selection or a multiple one gets no menu.
    if (rows.size() != 1)
        return;
    const tcModelLocator::tsRow row = rows.first();
    const QStringList entries = context_entries(row.rec);
    if (entries.isEmpty())
        return;
    // popup() does not block, so an earlier menu may still exist. m_menu is a QPointer and turns
    // null once a closed menu has deleted itself, which keeps this from touching a dead object.
    if (m_menu)
        m_menu->deleteLater();
    m_menu = new QMenu(this);
    m_menu->setObjectName("locator-menu");
    m_menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const QString& e : entries) {
        QAction* a = m_menu->addAction(e);
        // The texts must match those in context_entries(): any entry other than "Copy Modlet" is
        // wired to the surface copy. The row is captured by value because the action fires after
        // this method has returned.
        if (e == QLatin1String("Copy Modlet"))
            connect(a, &QAction::triggered, this, [row] { copy_modlet(row); });
        else
            connect(a, &QAction::triggered, this, [row] { copy_surface(row); });
    }
    // A scroll area reports the position in viewport coordinates, so mapping from the table itself
    // would shift the menu by the header's height.
    m_menu->popup(m_table->viewport()->mapToGlobal(pos));
}

tcLocatorWidgetDlg::tcLocatorWidgetDlg(QWidget* parent, tcLocatorWidget2::teMode mode,
                                       const QString& title, const tsLocatorNicHooks& nic)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setWindowTitle(title);
    setObjectName("locator-dialog");
    setStyleSheet(tcVStyle::dialog_background() + tcVStyle::label() + tcVStyle::push_button() +
                  tcVStyle::table_view(false) + tcVStyle::scroll_bar() + tcVStyle::group_box() +
                  tcVStyle::radio_button() + tcVStyle::menu());
    setMinimumWidth(MIN_WIDTH);

    // The frameless window has no title bar, so the title is repeated as a label inside it.
    auto* heading = new QLabel(title, this);
    heading->setObjectName("locator-title");
    heading->setAlignment(Qt::AlignCenter);
    m_content = new tcLocatorWidget2(this, mode, nic);
    // exec() thus returns Accepted only after a choice was stored, as the picker's OK does nothing
    // on an empty selection.
    connect(m_content, &tcLocatorWidgetBase::sig_button_okay, this, &QDialog::accept);
    connect(m_content, &tcLocatorWidgetBase::sig_button_close, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(m_content, 1);
}
