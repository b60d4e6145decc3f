/*
 * Keeps a two-column tree in step with the device list and turns button clicks into changes of
 * that list. Rows carry only names, so an action finds its record again through current_name() and
 * find(), and refresh() rebuilds the rows after a change. Adding and editing take two steps:
 * open_editor() shows the editor and returns, and slot_editor_finished() stores the outcome later.
 * In between, a non-null m_editor holds off adding, editing, deleting and selecting.
 */
#include "tcDevicesDlg.h"

#include "tcDeviceList.h"
#include "tcLocatorOpener.h"
#include "tcTouchy.h"
#include "tcVStyle.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// The last group is missing, so normalise_address() refuses the address until the user fills it
// in.
const char* const NEW_DEVICE_ADDRESS = "192.168.1.";

QPushButton* make_button(QWidget* parent, const char* text, const char* object_name) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(object_name);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter pressed in the
    // tree could then click one of them.
    button->setAutoDefault(false);
    return button;
}
} // namespace

tcDevicesDlg::tcDevicesDlg(tcDeviceList& list, QWidget* parent) : tcVDialog(parent), m_list(list) {
    setWindowTitle("Audio Processor Devices");

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName("device_tree");
    m_tree->setColumnCount(2);
    m_tree->setHeaderLabels({"Name", "IP Address"});
    m_tree->setRootIsDecorated(false);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setAllColumnsShowFocus(true);
    m_tree->header()->setSectionResizeMode(COL_NAME, QHeaderView::Stretch);
    m_tree->setMinimumSize(tcVStyle::px(420), tcVStyle::px(220));

    m_add = make_button(this, "Add...", "add_btn");
    m_edit = make_button(this, "Edit...", "edit_btn");
    m_delete = make_button(this, "Delete", "delete_btn");
    m_select = make_button(this, "Select", "select_btn");
    m_close = make_button(this, "Close", "close_btn");
    m_manage = make_button(this, "Manage...", "manage_btn");
    connect(m_add, &QPushButton::clicked, this, &tcDevicesDlg::slot_add);
    connect(m_edit, &QPushButton::clicked, this, &tcDevicesDlg::slot_edit);
    connect(m_delete, &QPushButton::clicked, this, &tcDevicesDlg::slot_delete);
    connect(m_select, &QPushButton::clicked, this, &tcDevicesDlg::slot_select);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_manage, &QPushButton::clicked, this, &tcDevicesDlg::slot_manage);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &tcDevicesDlg::slot_current_changed);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, &tcDevicesDlg::slot_double_clicked);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {m_add, m_edit, m_delete, m_select})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(m_manage);
    buttons->addWidget(m_close);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_tree, 1);
    layout->addLayout(buttons);

    refresh();
}

void tcDevicesDlg::refresh(const QString& highlight) {
    // Without this, clear() and setCurrentItem() would emit currentItemChanged and run
    // slot_current_changed() while the rows are half built. The direct call at the end is not
    // affected by the blocker and does the work once.
    const QSignalBlocker block(m_tree);
    m_tree->clear();
    const tsDevice* selected = m_list.selected();
    QString wanted = highlight;
    // A run-only selection is not among devices(): no row turns bold, and none is made current
    // here unless a listed device shares its name.
    if (wanted.isEmpty() || !m_list.find(wanted))
        wanted = selected ? selected->name : QString();
    QTreeWidgetItem* current = nullptr;
    for (const auto& rec : m_list.devices()) {
        // A forwarded port shows with the address; the processor's own port goes unsaid.
        const QString where = rec->port == tsDevice::DEFAULT_PORT
                                  ? rec->ip_addr
                                  : QString("%1:%2").arg(rec->ip_addr).arg(rec->port);
        auto* item = new QTreeWidgetItem(m_tree, {rec->name, where});
        if (rec.get() == selected) {
            QFont bold = item->font(COL_NAME);
            bold.setBold(true);
            item->setFont(COL_NAME, bold);
            item->setFont(COL_ADDRESS, bold);
        }
        if (!current && rec->name == wanted)
            current = item;
    }
    if (current) {
        m_tree->setCurrentItem(current);
        m_tree->scrollToItem(current);
    }
    slot_current_changed();
}

QString tcDevicesDlg::current_name() const {
    const QTreeWidgetItem* item = m_tree->currentItem();
    return item ? item->text(COL_NAME) : QString();
}

// The device in use is switched only through "Select" of another one, and is never edited
// or deleted from under the connection.
void tcDevicesDlg::slot_current_changed() {
    const tsDevice* rec = m_list.find(current_name());
    const bool usable = rec && rec != m_list.selected() && !m_editor;
    m_edit->setEnabled(usable);
    m_delete->setEnabled(usable);
    m_select->setEnabled(usable);
    m_add->setEnabled(!m_editor);
}

void tcDevicesDlg::open_editor(tcDeviceEditDlg::teMode mode, const tsDevice& rec) {
    // The old name is noted before the user can change it in the editor: slot_editor_finished()
    // passes it to update(), and takes an empty one to mean an addition.
    m_edited_name = mode == tcDeviceEditDlg::MODE_EDIT ? rec.name : QString();
    // The editor copies rec, so slot_add() may pass a local that is gone soon after open()
    // returns.
    m_editor = new tcDeviceEditDlg(mode, rec, &m_list, this);
    m_editor->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_editor, &QDialog::finished, this, &tcDevicesDlg::slot_editor_finished);
    slot_current_changed();
    m_editor->open();
}

void tcDevicesDlg::slot_add() {
    if (m_editor)
        return;
    tsDevice rec;
    rec.ip_addr = NEW_DEVICE_ADDRESS;
    open_editor(tcDeviceEditDlg::MODE_ADD, rec);
}

void tcDevicesDlg::slot_edit() {
    const tsDevice* rec = m_list.find(current_name());
    if (m_editor || !rec || !m_edit->isEnabled())
        return;
    open_editor(tcDeviceEditDlg::MODE_EDIT, *rec);
}

void tcDevicesDlg::slot_editor_finished(int result) {
    tcDeviceEditDlg* editor = m_editor;
    m_editor = nullptr; // deletes itself on close
    if (!editor || result != QDialog::Accepted) {
        slot_current_changed();
        return;
    }
    // What is needed is copied out here, since the editor is due to delete itself; nothing below
    // touches it.
    tsDevice rec = editor->device();
    const QString title = editor->windowTitle();
    const bool adding = m_edited_name.isEmpty();
    const int rc = adding ? m_list.add(rec) : m_list.update(m_edited_name, rec);
    if (rc == tcDeviceList::DEV_WRITE_FAILED) {
        touchy_warning(this, title,
                       QString("The file of device \"%1\" could not be written to:\n%2")
                           .arg(rec.name, m_list.file_for(rec.name)));
    } else if (rc != tcDeviceList::DEV_OK) {
        // The editor checked the name against the list; only a file that appeared since
        // gets here.
        touchy_warning(
            this, title,
            QString("The device \"%1\" could not be stored (error %2).").arg(rec.name).arg(rc));
    }
    // A failed write still leaves a new device in the list, so its row can be highlighted, while a
    // failed rename keeps the old name. After any other failed addition m_edited_name is empty and
    // refresh() falls back to the selected device.
    refresh(rc == tcDeviceList::DEV_OK || (adding && rc == tcDeviceList::DEV_WRITE_FAILED)
                ? rec.name
                : m_edited_name);
}

void tcDevicesDlg::slot_delete() {
    const tsDevice* rec = m_list.find(current_name());
    if (m_editor || !rec || !m_delete->isEnabled())
        return;
    // remove() takes the name by reference and destroys the record, so the name must not live in
    // that record.
    const QString name = rec->name;
    const QString text =
        QString("Are you sure you want to delete \"%1\" (%2)?").arg(name, rec->ip_addr);
    if (touchy_question(this, "Delete Device", text, "Yes;No") != "Yes")
        return;
    if (m_list.remove(name) != tcDeviceList::DEV_OK) {
        touchy_warning(this, "Delete Device",
                       QString("The device \"%1\" could not be deleted.").arg(name));
    }
    // With no highlight given, the device in use becomes current if it is listed. Delete is off
    // for it, so a second click does not hit a neighbouring row.
    refresh();
}

void tcDevicesDlg::slot_select() {
    const QString name = current_name();
    if (m_editor || !m_list.find(name) || !m_select->isEnabled())
        return;
    m_chosen = name;
    accept();
}

void tcDevicesDlg::slot_double_clicked(QTreeWidgetItem* item) {
    // A change of current row runs slot_current_changed() at once, so slot_select() tests the
    // button state that belongs to this row. A double click on the device in use therefore picks
    // nothing.
    if (item)
        m_tree->setCurrentItem(item);
    slot_select();
}

void tcDevicesDlg::slot_manage() {
    tcLocatorOpener::run(this, tcLocatorWidget2::MODE_MANAGER, nullptr);
}
