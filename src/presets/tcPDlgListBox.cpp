/*
 * Implements the three lists of the preset library on a common tree-widget base. The base keeps
 * the context menu, a table of actions looked up by their text, and the drag and drop handling;
 * each list adds its own commands, its copy and paste, and the rules for enabling them. Presets
 * travel between lists through the dialog's clipboard: copy_selection replaces its content in the
 * source, and paste_at writes it to the target. Commands that alter slots or folders report it by
 * sig_summary_changed or sig_ptree_change, so the rest of the dialog can refresh.
 */
#include "tcPDlgListBox.h"

#include "CPresetRenameDlg.h"
#include "CPresetsDlg.h"
#include "PresetsNewFolderDlg.h"
#include "tcFactoryPackage.h"
#include "tcPresetFile.h"
#include "tcPresetFileDlg.h"
#include "tcPresetFolders.h"
#include "tcPresetIndex.h"
#include "tcPresetPackage.h"
#include "tcPresetPackageActions.h"
#include "tcPresetSaveDlg.h"
#include "tcPresetText.h"
#include "tcPresetViewActions.h"
#include "tcTouchy.h"
#include "tcVStyle.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QDrag>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>

namespace {
// Bounds the recursion of add_children. The root's own folders are added at depth 0, so sixteen
// levels below the root are shown.
constexpr int MAX_DEPTH = 16;

// The text before the tab is the lookup key and the rest is the shortcut shown in the menu: an
// action labelled with Save, a tab and Ctrl+S is found as Save.
QString action_key(const QString& text) {
    return text.section('\t', 0, 0);
}

// Cuts the last suffix only, so a file called A.b.x is listed as A.b.
QString base_name(const QString& file) {
    return QFileInfo(file).completeBaseName();
}

QByteArray key_of(const tsPresetContext& ctx) {
    return ctx.preset_key.isEmpty() ? tcPresetFile::default_key() : ctx.preset_key;
}

// The callback is optional; without it the protection checks run with an empty package list.
QStringList packages_of(const tsPresetContext& ctx) {
    return ctx.packages ? ctx.packages() : QStringList();
}
} // namespace

// ---- common base -----------------------------------------------------------------------------

tcPDlgListBox::tcPDlgListBox(CPresetsDlg* dlg, QWidget* parent)
    : QTreeWidget(parent), m_dlg(dlg), m_menu(new QMenu(this)) {
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setRootIsDecorated(false);
    setAllColumnsShowFocus(true);
    connect(this, &QTreeWidget::itemSelectionChanged, this, [this] { update_actions(); });
}

// The state is kept in m_enabled as well, because disabling the widget does not disable its
// actions, which also sit in the dialog's menu bar. update_actions has to run after the change to
// carry it over to them.
void tcPDlgListBox::set_list_enabled(bool on) {
    m_enabled = on;
    setEnabled(on);
    update_actions();
}

// Creates the action in the context menu and records it twice: by key for action(), and in order
// for fill_menu_bar. A submenu has to exist before an action asks for it, otherwise the action
// lands in the main context menu. Two actions with the same key would leave only the later one
// reachable by name, so texts must differ within a list.
QAction* tcPDlgListBox::add_action(const QString& text, teMenu menu,
                                   const std::function<void()>& handler, const QKeySequence& key) {
    QMenu* into = menu == MENU_VIEW && m_view_menu   ? m_view_menu
                  : menu == MENU_SGUI && m_sgui_menu ? m_sgui_menu
                                                     : m_menu;
    QAction* a = into->addAction(text);
    if (!key.isEmpty()) {
        // The shortcut works while this list has the focus; the other lists have their own.
        a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // A shortcut with widget context needs the action attached to the list itself; being in
        // the menu is not enough for it to fire while the list has the focus.
        addAction(a);
    }
    connect(a, &QAction::triggered, this, [handler] { handler(); });
    m_actions.insert(action_key(text), a);
    m_bar_actions.push_back({a, menu});
    return a;
}

void tcPDlgListBox::add_separator() {
    m_menu->addSeparator();
    // A null action stands for the separator. fill_menu_bar skips it, so separators show up in the
    // context menu alone.
    m_bar_actions.push_back({nullptr, MENU_FILE});
}

void tcPDlgListBox::add_view_menu() {
    // The submenu is stored first, since the add_action calls below look it up to place their
    // entries.
    m_view_menu = m_menu->addMenu("View");
    add_action("Settings...", MENU_VIEW, [this] { do_view(VIEW_SETTINGS); });
    if (m_dlg->context().guru)
        add_action("Live Settings...", MENU_VIEW, [this] { do_view(VIEW_LIVE); });
    add_action("Diff...", MENU_VIEW, [this] { do_view(VIEW_DIFF); });
    m_view_menu->addSeparator();
    add_action("Print...", MENU_VIEW, [this] { do_view(VIEW_PRINT); });
    add_action("CSV Export...", MENU_VIEW, [this] { do_view(VIEW_CSV); });
}

void tcPDlgListBox::do_view(teView what) {
    const tcPresetViewActions va(m_dlg->context());
    // The live view does not depend on a selection, so it leaves before view_items is asked for
    // anything.
    if (what == VIEW_LIVE) {
        va.show_live(m_dlg);
        return;
    }
    // Each selected row in turn, in selection order.
    for (const tcPresetViewActions::tsItem& item : view_items()) {
        switch (what) {
        case VIEW_SETTINGS:
            va.show_view(m_dlg, item);
            break;
        case VIEW_DIFF:
            va.show_diff(m_dlg, item, diff_label());
            break;
        case VIEW_PRINT:
            // Printing and the CSV export dereference the record, so view_items must return items
            // whose rec is set.
            va.print(m_dlg, *item.rec, item.title);
            break;
        case VIEW_CSV:
            va.export_csv(m_dlg, *item.rec, item.caption);
            break;
        case VIEW_LIVE:
            break;
        }
    }
}

// Appends this list's menus to bar and does not clear it first. The array is indexed by the
// action's teMenu value, so its order has to match that enum. Without the guru option the fourth
// menu is null and actions meant for it are skipped. The actions are the same objects as in the
// context menu, so one enabled state serves both places.
void tcPDlgListBox::fill_menu_bar(QMenuBar* bar) {
    QMenu* menus[4] = {bar->addMenu("&File"), bar->addMenu("&Edit"), bar->addMenu("&View"),
                       m_dlg->context().guru ? bar->addMenu("&SGUI Flags") : nullptr};
    for (const tsMenuAction& m : m_bar_actions) {
        if (m.action && menus[m.menu])
            menus[m.menu]->addAction(m.action);
    }
}

void tcPDlgListBox::focusInEvent(QFocusEvent* event) {
    QTreeWidget::focusInEvent(event);
    emit sig_take_my_menu(this);
}

void tcPDlgListBox::contextMenuEvent(QContextMenuEvent* event) {
    if (!m_enabled)
        return;
    // Another list may have filled the clipboard without any selection change here, so the enabled
    // states are brought up to date before the menu opens.
    update_actions();
    m_menu->exec(event->globalPos());
}

void tcPDlgListBox::mousePressEvent(QMouseEvent* event) {
    // Kept as the starting point for the distance test in mouseMoveEvent.
    if (event->button() == Qt::LeftButton)
        m_press = event->pos();
    QTreeWidget::mousePressEvent(event);
}

// Starts a drag once the left button is held, something is selected and the pointer has travelled
// far enough. With a start distance of 10, a move from (10,10) to (16,14) has length 6 + 4 = 10
// and starts one; any shorter move goes to the base class as an ordinary mouse move.
void tcPDlgListBox::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton) || selectedItems().isEmpty() ||
        (event->pos() - m_press).manhattanLength() < QApplication::startDragDistance()) {
        QTreeWidget::mouseMoveEvent(event);
        return;
    }
    // Must be set before exec, which runs its own event loop: the drop arrives while exec is still
    // waiting.
    m_dlg->set_drag_source(this);
    auto* drag = new QDrag(this);
    auto* mime = new QMimeData;
    // The drag carries no presets, just a marker text by which the lists recognise each other's
    // drags. The drop asks the source list for the data.
    mime->setText(MIME_TEXT);
    drag->setMimeData(mime);
    drag->exec(Qt::CopyAction);
}

void tcPDlgListBox::dragEnterEvent(QDragEnterEvent* event) {
    if (!m_enabled || !event->mimeData()->hasText() || event->mimeData()->text() != MIME_TEXT) {
        event->ignore();
        return;
    }
    // Remembered because dragMoveEvent moves the current item along with the pointer;
    // dragLeaveEvent puts this one back.
    m_drag_current = currentItem();
    event->acceptProposedAction();
}

void tcPDlgListBox::dragMoveEvent(QDragMoveEvent* event) {
    QTreeWidgetItem* under = itemAt(event->pos());
    // NoUpdate moves the current mark and leaves the selection out of the call, since the
    // selection of the source list, which may be this one, is what a drop copies.
    if (under)
        setCurrentItem(under, 0, QItemSelectionModel::NoUpdate);
    event->acceptProposedAction();
}

void tcPDlgListBox::dragLeaveEvent(QDragLeaveEvent* event) {
    if (m_drag_current)
        setCurrentItem(m_drag_current, 0, QItemSelectionModel::NoUpdate);
    m_drag_current = nullptr;
    QTreeWidget::dragLeaveEvent(event);
}

// A drop on the empty area below the rows is accepted but pastes nothing, since there is no row to
// name the target.
void tcPDlgListBox::dropEvent(QDropEvent* event) {
    QTreeWidgetItem* item = itemAt(event->pos());
    m_drag_current = nullptr;
    event->acceptProposedAction();
    if (item)
        m_dlg->drop(this, item);
}

// ---- the processor's slots -------------------------------------------------------------------

tcPDlgArcBox::tcPDlgArcBox(CPresetsDlg* dlg, QWidget* parent) : tcPDlgListBox(dlg, parent) {
    setObjectName("tcPDlgArcBox");
    setColumnCount(2);
    setHeaderLabels({"#", QString("On %1").arg(tcPresetActions::PRODUCT)});
    headerItem()->setToolTip(COL_NUMBER, "Processor preset number");
    headerItem()->setToolTip(COL_NAME, "Presets in the processor");
    setToolTip("Presets in the processor.");
    header()->setSectionResizeMode(COL_NUMBER, QHeaderView::ResizeToContents);
    header()->setStretchLastSection(true);
    setMinimumWidth(300);

    // Commands that need these options are not created at all without them, so update_actions must
    // cope with keys that have no action.
    const bool tech = dlg->context().tech;
    const bool guru = dlg->context().guru;
    add_action(
        "Save\tCtrl+S", MENU_FILE, [this] { do_save(); }, QKeySequence("Ctrl+S"));
    add_action(
        "Take\tCtrl+T", MENU_FILE, [this] { do_take(); }, QKeySequence("Ctrl+T"));
    add_separator();
    add_action(
        "Copy\tCtrl+C", MENU_EDIT, [this] { copy_selection(); }, QKeySequence("Ctrl+C"));
    add_action(
        "Paste\tCtrl+V", MENU_EDIT, [this] { do_paste(); }, QKeySequence("Ctrl+V"));
    add_action(
        "Delete\tDel", MENU_EDIT, [this] { do_delete(); }, QKeySequence(Qt::Key_Delete));
    add_action("Rename...", MENU_EDIT, [this] { do_rename(); });
    add_action(
        "Select All\tCtrl+A", MENU_EDIT, [this] { select_valid(); },
        QKeySequence(QKeySequence::SelectAll));
    add_separator();
    add_action("Lock Preset", MENU_EDIT, [this] { do_lock(tsPresetSummary::LOCKED); });
    add_action("Un-Lock Preset", MENU_EDIT, [this] { do_lock(tsPresetSummary::UNLOCKED); });
    if (tech)
        add_action("Factory Lock Preset", MENU_EDIT,
                   [this] { do_lock(tsPresetSummary::FACTORY_LOCKED); });
    add_separator();
    add_action("Install Factory Preset Package", MENU_FILE, [this] { do_install_factory_pkg(); });
    if (guru)
        add_action("Create Factory Preset Package", MENU_FILE, [this] { do_create_factory_pkg(); });
    add_separator();
    add_view_menu();
    if (guru) {
        // Set before its first action is added, for the same reason as the View submenu.
        m_sgui_menu = m_menu->addMenu("SGUI Flags");
        add_action("View...", MENU_SGUI, [this] { do_sgui_view(); });
    }
    // Comes last because rebuild ends in update_actions: an action added later would keep its
    // initial enabled state until the next selection change.
    rebuild();
}

// Returns 0 for slots without a mark. rebuild tests for that before it casts the value back to
// teMark and asks for a colour.
int tcPDlgArcBox::mark_of(int lock) {
    switch (lock) {
    case tsPresetSummary::LOCKED:
        return tcVStyle::MARK_LOCKED;
    case tsPresetSummary::FACTORY_LOCKED:
        return tcVStyle::MARK_FACTORY_LOCKED;
    case tsPresetSummary::HIDDEN:
        return tcVStyle::MARK_HIDDEN;
    default:
        return 0;
    }
}

QString tcPDlgArcBox::legend_html() {
    const std::pair<tcVStyle::teMark, const char*> entries[] = {
        {tcVStyle::MARK_FACTORY_LOCKED, "Factory locked"},
        {tcVStyle::MARK_LOCKED, "Locked"},
        {tcVStyle::MARK_HIDDEN, "Hidden"},
    };
    QStringList parts;
    for (const auto& [mark, text] : entries)
        parts << QStringLiteral("<span style=\"color:%1\">&#9632;&nbsp;%2</span>")
                     .arg(tcVStyle::mark_colour(mark).name(), QLatin1String(text));
    return parts.join(QStringLiteral("&nbsp;&nbsp;&nbsp;"));
}

// Recreates a row for each slot, empty ones included. Selection and current row are saved as slot
// indexes because clear() destroys the items. Rows are added in slot order, so row n is slot n;
// select_slots, select_valid and do_paste rely on that when they use a slot as a row number. The
// list stays disabled as long as the context has no link.
void tcPDlgArcBox::rebuild() {
    const std::vector<int> keep = selected_slots();
    // With no current row this is -1, which matches no slot below.
    const int current = currentItem() ? currentItem()->data(0, ROLE_DATA).toInt() : -1;
    clear();
    const tcPresetActions& a = m_dlg->actions();
    for (int slot = 0; slot < tsPresetSummary::NUM_SLOTS; ++slot) {
        const tsPresetSummary s = a.slot_summary(slot);
        // Slots count from 0 and are shown from 1, so slot 6 appears as 007. A slot without a
        // valid preset keeps its number and gets an empty name.
        auto* item = new QTreeWidgetItem(this, {QString::asprintf("%03d", slot + 1),
                                                s.valid ? tcPresetActions::name_of(s) : QString()});
        item->setData(0, ROLE_DATA, slot);
        tcPresetFolders::teIcon icon = tcPresetFolders::ICON_DOC;
        const int mark = mark_of(s.lock);
        switch (s.lock) {
        case tsPresetSummary::LOCKED:
            icon = tcPresetFolders::ICON_LOCKED_DOC;
            break;
        case tsPresetSummary::FACTORY_LOCKED:
            icon = tcPresetFolders::ICON_FACTORY_DOC;
            break;
        case tsPresetSummary::HIDDEN:
            icon = tcPresetFolders::ICON_HIDDEN_DOC;
            break;
        default:
            break;
        }
        item->setIcon(COL_NUMBER, tcPresetFolders::icon(icon));
        // Plain slots keep the list's own text colour.
        if (mark) {
            const QColor colour = tcVStyle::mark_colour(tcVStyle::teMark(mark));
            item->setForeground(COL_NUMBER, colour);
            item->setForeground(COL_NAME, colour);
        }
        if (slot == current)
            setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    }
    // Has to wait until the rows exist, as it finds them by position.
    select_slots(keep);
    set_list_enabled(m_dlg->context().link() != nullptr);
}

std::vector<int> tcPDlgArcBox::selected_slots() const {
    std::vector<int> out;
    for (QTreeWidgetItem* item : selectedItems())
        out.push_back(item->data(0, ROLE_DATA).toInt());
    // selectedItems follows no order that callers could count on, so the slots are sorted.
    // view_items and do_create_factory_pkg read the items directly instead, because there the
    // reported order matters.
    std::sort(out.begin(), out.end());
    return out;
}

void tcPDlgArcBox::select_slots(const std::vector<int>& slots_to_select) {
    clearSelection();
    for (int slot : slots_to_select) {
        // An index outside the list gives a null item and is passed over.
        if (QTreeWidgetItem* item = topLevelItem(slot))
            item->setSelected(true);
    }
}

void tcPDlgArcBox::select_valid() {
    std::vector<int> valid;
    for (int slot = 0; slot < tsPresetSummary::NUM_SLOTS; ++slot) {
        if (m_dlg->actions().slot_summary(slot).valid)
            valid.push_back(slot);
    }
    select_slots(valid);
    // Moves the current mark to the first preset without reducing the selection just made to that
    // one row.
    if (!valid.empty())
        setCurrentItem(topLevelItem(valid.front()), 0, QItemSelectionModel::NoUpdate);
}

void tcPDlgArcBox::keyPressEvent(QKeyEvent* event) {
    // Select all means every preset: the empty slots would only make copy and view refuse.
    if (event->matches(QKeySequence::SelectAll)) {
        select_valid();
        event->accept();
        return;
    }
    tcPDlgListBox::keyPressEvent(event);
}

// Sorts the commands by what they need: exactly one slot, only valid slots, or any selection at
// all. With slots 3 and 5 selected and slot 5 empty, Delete and the lock commands are on while
// Copy and the view commands are off. A disabled list turns all of these off.
void tcPDlgArcBox::update_actions() {
    const std::vector<int> sel = selected_slots();
    const int n = int(sel.size());
    // Starts as false for an empty selection; otherwise the loop below would leave it true with
    // nothing selected.
    bool all_valid = n > 0;
    for (int slot : sel)
        all_valid = all_valid && m_dlg->actions().slot_summary(slot).valid;
    const bool on = m_enabled;
    auto set = [this, on](const char* key, bool enabled) {
        if (QAction* a = action(key))
            a->setEnabled(on && enabled);
    };
    set("Save", n == 1);
    set("Take", n == 1);
    set("Paste", n == 1 && !m_dlg->clipboard().empty());
    for (const char* key : {"Copy", "Print...", "CSV Export...", "Settings...", "Diff..."})
        set(key, all_valid);
    for (const char* key :
         {"Delete", "Rename...", "Lock Preset", "Un-Lock Preset", "Factory Lock Preset"})
        set(key, n > 0);
    // Stays available even when the list is disabled, since do_view shows the live settings
    // without using a selected slot.
    if (QAction* a = action("Live Settings..."))
        a->setEnabled(true);
}

void tcPDlgArcBox::do_save() {
    const std::vector<int> sel = selected_slots();
    if (sel.size() != 1 || !m_dlg->context().link())
        return;
    auto* dlg = new tcPresetSaveDlg(m_dlg->context(), sel.front(), m_dlg);
    // open() returns at once, so the dialog outlives this function and deletes itself when closed.
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->open();
}

void tcPDlgArcBox::do_take() {
    const std::vector<int> sel = selected_slots();
    if (sel.size() == 1)
        m_dlg->actions().take_slot(sel.front(), m_dlg);
}

bool tcPDlgArcBox::copy_selection() {
    const std::vector<int> sel = selected_slots();
    if (sel.empty())
        return false;
    // The transfer fills a local clipboard, so a refused one leaves the dialog's clipboard as it
    // was. A transfer that is not refused but delivers nothing does replace it, and the result is
    // then false.
    tcPresetClipboard clip;
    const tsPresetXferResult r = m_dlg->actions().transfer_from_processor(m_dlg, sel, clip);
    if (r.refused)
        return false;
    m_dlg->clipboard() = std::move(clip);
    update_actions();
    return !m_dlg->clipboard().empty();
}

// Serves both the Paste command and drops. A drop does not pass through the action's enabled
// state, hence the test of m_enabled here. The signal follows whatever the transfer returned, so
// the slot list is brought in line with the slot table either way.
void tcPDlgArcBox::paste_at(QTreeWidgetItem* item) {
    if (!item || !m_enabled)
        return;
    m_dlg->actions().transfer_to_processor(m_dlg, m_dlg->clipboard(),
                                           item->data(0, ROLE_DATA).toInt());
    emit sig_summary_changed();
}

void tcPDlgArcBox::do_paste() {
    const std::vector<int> sel = selected_slots();
    if (sel.size() == 1)
        paste_at(topLevelItem(sel.front()));
}

// The flag spans the whole delete, so slot changes reported meanwhile do not rebuild the list
// under it. It is cleared before the signal, because the refresh that the signal asks for would
// otherwise be held back as well.
void tcPDlgArcBox::do_delete() {
    m_dlg->set_delete_in_progress(true);
    m_dlg->actions().delete_slots(m_dlg, selected_slots());
    m_dlg->set_delete_in_progress(false);
    emit sig_summary_changed();
}

void tcPDlgArcBox::do_rename() {
    // Each slot gets its own prompt, and cancelling one skips that slot and goes on with the next.
    // The loop runs over a list of numbers, so a rebuild in between cannot pull items away from
    // it.
    for (int slot : selected_slots()) {
        QString name = tcPresetActions::name_of(m_dlg->actions().slot_summary(slot));
        if (!CPresetRenameDlg::ask(m_dlg, CPresetRenameDlg::MODE_PRESET, name) || name.isEmpty())
            continue;
        m_dlg->actions().rename_slot(slot, name);
    }
    emit sig_summary_changed();
}

void tcPDlgArcBox::do_lock(int state) {
    m_dlg->actions().lock_slots(m_dlg, selected_slots(), state);
}

std::vector<tcPresetViewActions::tsItem> tcPDlgArcBox::view_items() {
    QVector<int> which;
    for (QTreeWidgetItem* item : selectedItems())
        which << (item->data(0, ROLE_DATA).toInt() & 0xFF);
    return tcPresetViewActions(m_dlg->context()).slot_items(this, which);
}

QString tcPDlgArcBox::diff_label() const {
    return QString("On %1").arg(tcPresetActions::PRODUCT);
}

void tcPDlgArcBox::do_create_factory_pkg() {
    const QString path = tcPresetFileDlg::save_name(m_dlg, "Build Factory Preset Package",
                                                    QString(), "Factory Preset Packages (*.fpp)");
    if (path.isEmpty())
        return;
    // In the order the list reports the selection: the package keeps that order.
    QVector<int> which;
    for (QTreeWidgetItem* item : selectedItems())
        which << (item->data(0, ROLE_DATA).toInt() & 0xFF);
    tcPresetPackageActions(m_dlg->context()).create_factory_told(parentWidget(), path, which);
}

void tcPDlgArcBox::do_install_factory_pkg() {
    const QString path = tcPresetFileDlg::open_name(
        m_dlg, "Install Factory Preset Package",
        tcPresetPackageActions(m_dlg->context()).pset_dir(), "Factory Preset Packages (*.fpp)");
    if (path.isEmpty())
        return;
    tcPresetPackageActions(m_dlg->context()).install_factory_told(parentWidget(), path);
    // Rebuilt without looking at how the install ended, so the list shows the slot table as it now
    // stands.
    rebuild();
    emit sig_summary_changed();
    // A backup may have added a package folder.
    emit sig_ptree_change();
}

void tcPDlgArcBox::do_sgui_view() {
    QList<QPair<QString, QString>> rows;
    for (int slot : selected_slots()) {
        const tsPresetSummary s = m_dlg->actions().slot_summary(slot);
        // Empty slots have no flag to show and are left out of the table.
        if (s.valid)
            rows.append({tcPresetActions::name_of(s), tcPresetText::map_flag_text(s.map_flag)});
    }
    m_dlg->show_sg_flags(rows);
}

// ---- favorite folders ------------------------------------------------------------------------

tcPDlgFavFoldersBox::tcPDlgFavFoldersBox(CPresetsDlg* dlg, QWidget* parent)
    : tcPDlgListBox(dlg, parent) {
    setObjectName("tcPDlgFavFoldersBox");
    setColumnCount(1);
    setHeaderLabels({"favorite preset folders"});
    setToolTip("Favorite preset folders.");
    setRootIsDecorated(true);
    // Replaces the multiple selection set by the base: the folder commands work on the current
    // item, so there should be one selected row to match it.
    setSelectionMode(QAbstractItemView::SingleSelection);
    add_action(
        "Save\tCtrl+S", MENU_FILE, [this] { do_save(); }, QKeySequence("Ctrl+S"));
    add_action("New Folder...", MENU_FILE, [this] { do_new_folder(); });
    add_separator();
    add_action(
        "Paste\tCtrl+V", MENU_EDIT, [this] { paste_at(currentItem()); }, QKeySequence("Ctrl+V"));
    add_action(
        "Delete\tDel", MENU_EDIT, [this] { do_delete(); }, QKeySequence(Qt::Key_Delete));
    add_action("Rename...", MENU_EDIT, [this] { do_rename(); });
    add_separator();
    add_action("Install Preset Package...", MENU_FILE, [this] { do_install_pkg(); });
    add_action("Build Preset Package...", MENU_FILE, [this] { do_build_pkg(); });
    // Makes the file list follow the current folder. The item is selected here because the current
    // item can also move without a selection change, as in dragMoveEvent. The item is null when
    // the tree loses its last current row, and nothing is reported then.
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item) {
            emit sig_folder_change(item->data(0, ROLE_DATA).toString());
            item->setSelected(true);
        }
    });
    connect(this, &QTreeWidget::itemExpanded, this, [](QTreeWidgetItem* item) {
        const bool pkg = item->data(0, ROLE_KIND).toInt() == KIND_PACKAGE;
        item->setIcon(0, tcPresetFolders::icon(pkg ? tcPresetFolders::ICON_OPEN_PACKAGE
                                                   : tcPresetFolders::ICON_OPEN_FOLDER));
    });
    connect(this, &QTreeWidget::itemCollapsed, this, [](QTreeWidgetItem* item) {
        const bool pkg = item->data(0, ROLE_KIND).toInt() == KIND_PACKAGE;
        item->setIcon(0, tcPresetFolders::icon(pkg ? tcPresetFolders::ICON_PACKAGE
                                                   : tcPresetFolders::ICON_FOLDER));
    });
}

// Adds the folders directly below path and calls itself for each of them. KIND_PACKAGE goes to
// each protected folder, which takes in folders inside a package as well as the package folder
// itself, so the package icon does not mean that the folder can be deleted on its own; do_delete
// makes that distinction.
void tcPDlgFavFoldersBox::add_children(QTreeWidgetItem* parent, const QString& path, int depth) {
    if (depth >= MAX_DEPTH)
        return;
    const tsPresetContext& ctx = m_dlg->context();
    const QStringList packages = packages_of(ctx);
    // Links are left out, since one pointing back to a parent folder would repeat the tree down to
    // the depth limit.
    const QFileInfoList dirs = QDir(path).entryInfoList(
        QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Unsorted);
    for (const QFileInfo& d : dirs) {
        const QString p = d.absoluteFilePath();
        const bool pkg = tcPresetFolders::is_protected(ctx.fav_dir, p, packages);
        auto* item = new QTreeWidgetItem(parent, {d.fileName()});
        item->setData(0, ROLE_DATA, p);
        item->setData(0, ROLE_KIND, pkg ? KIND_PACKAGE : KIND_FOLDER);
        item->setIcon(0, tcPresetFolders::icon(pkg ? tcPresetFolders::ICON_PACKAGE
                                                   : tcPresetFolders::ICON_FOLDER));
        add_children(item, p, depth + 1);
    }
}

void tcPDlgFavFoldersBox::rebuild(const QString& select_path) {
    // Read before clear(), because current_path takes the path from an item that clear() destroys.
    const QString keep = select_path.isEmpty() ? current_path() : select_path;
    // Keeps the tree from announcing folder changes while it is half built.
    blockSignals(true);
    clear();
    const QString root = m_dlg->context().fav_dir;
    auto* top = new QTreeWidgetItem(this, {"favorites"});
    top->setData(0, ROLE_DATA, root);
    top->setData(0, ROLE_KIND, KIND_FOLDER);
    // Signals are blocked, so the itemExpanded handler does not run for the expansion below and
    // the open icon is set by hand.
    top->setIcon(0, tcPresetFolders::icon(tcPresetFolders::ICON_OPEN_FOLDER));
    add_children(top, root, 0);
    top->setExpanded(true);
    blockSignals(false);
    QTreeWidgetItem* sel = item_for(keep);
    // The wanted folder may be gone, for example after a delete; the root then takes its place.
    if (!sel)
        sel = top;
    for (QTreeWidgetItem* p = sel->parent(); p; p = p->parent())
        p->setExpanded(true);
    setCurrentItem(sel);
    scrollToItem(sel);
    // Sent explicitly because setCurrentItem stays silent when the item is already current, and
    // the file list has to reload even if the path is the same. Receivers may therefore get the
    // same path twice.
    emit sig_folder_change(sel->data(0, ROLE_DATA).toString());
    update_actions();
}

QString tcPDlgFavFoldersBox::current_path() const {
    QTreeWidgetItem* item = currentItem();
    return item ? item->data(0, ROLE_DATA).toString() : QString();
}

QTreeWidgetItem* tcPDlgFavFoldersBox::item_for(const QString& path) const {
    if (path.isEmpty())
        return nullptr;
    // Both sides are cleaned before they are compared, so a trailing slash or a doubled one makes
    // no difference.
    const QString want = QDir::cleanPath(path);
    for (QTreeWidgetItemIterator it(const_cast<tcPDlgFavFoldersBox*>(this)); *it; ++it) {
        if (QDir::cleanPath((*it)->data(0, ROLE_DATA).toString()) == want)
            return *it;
    }
    return nullptr;
}

void tcPDlgFavFoldersBox::update_actions() {
    const bool sel = currentItem() != nullptr;
    if (QAction* a = action("Paste"))
        a->setEnabled(sel && !m_dlg->clipboard().empty());
    // Installing a package is not in this list: it does not depend on the current folder and stays
    // available.
    for (const char* key :
         {"Save", "New Folder...", "Delete", "Rename...", "Build Preset Package..."}) {
        if (QAction* a = action(key))
            a->setEnabled(sel);
    }
}

void tcPDlgFavFoldersBox::paste_at(QTreeWidgetItem* item) {
    if (!item) {
        touchy_warning(m_dlg, "Copy/Drop Presets", "Please select a folder to copy presets to.");
        return;
    }
    const tsPresetContext& ctx = m_dlg->context();
    const QString folder = item->data(0, ROLE_DATA).toString();
    // Covers folders inside a package too, so a paste cannot add files anywhere below one.
    if (tcPresetFolders::is_protected(ctx.fav_dir, folder, packages_of(ctx))) {
        touchy_warning(m_dlg, "Copy Files", "You can not copy presets to a protected folder.");
        return;
    }
    m_dlg->actions().write_to_folder(m_dlg, m_dlg->clipboard(), folder);
    emit sig_ptree_change();
}

void tcPDlgFavFoldersBox::do_save() {
    QTreeWidgetItem* item = currentItem();
    // Without a current folder the preset is saved to the favorites root.
    const QString folder = item ? current_path() : m_dlg->context().fav_dir;
    auto* dlg = new tcPresetSaveDlg(m_dlg->context(), folder, m_dlg);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog runs on after this function has returned, so the tree change is announced when it
    // is accepted; cancelling announces nothing.
    connect(dlg, &QDialog::accepted, this, &tcPDlgListBox::sig_ptree_change);
    dlg->open();
}

void tcPDlgFavFoldersBox::do_new_folder() {
    QTreeWidgetItem* item = currentItem();
    if (!item) {
        touchy_warning(m_dlg, "New Folder",
                       "Please select a location in the tree to create the new folder.");
        return;
    }
    QString name;
    if (!PresetsNewFolderDlg::ask(m_dlg, name))
        return;
    const QString parent = item->data(0, ROLE_DATA).toString();
    QDir dir(parent);
    // mkdir is not tried when the name is taken, and both cases end in the same message.
    if (dir.exists(name) || !dir.mkdir(name)) {
        touchy_warning(m_dlg, "New Folder", "Unable to create new folder");
        return;
    }
    // Passing the new path makes the new folder the current one and expands the folders above it.
    rebuild(dir.filePath(name));
    emit sig_ptree_change();
}

// Common guard for rename and delete. The root is the one item without a parent, so that test
// keeps the favorites folder itself from being renamed or removed. The verb is put into the
// messages: rename gives Cannot rename the root folder.
QTreeWidgetItem* tcPDlgFavFoldersBox::chosen_subfolder(const char* title, const char* verb) {
    QTreeWidgetItem* item = currentItem();
    if (!item) {
        touchy_warning(m_dlg, title, QString("Please select a folder to %1.").arg(verb));
        return nullptr;
    }
    if (!item->parent()) {
        touchy_warning(m_dlg, title, QString("Cannot %1 the root folder.").arg(verb));
        return nullptr;
    }
    return item;
}

void tcPDlgFavFoldersBox::do_build_pkg() {
    QTreeWidgetItem* item = currentItem();
    if (!item)
        return;
    const QString path = tcPresetFileDlg::save_name(m_dlg, "Build Preset Package",
                                                    item->text(0) + tcPresetPackage::EXTENSION,
                                                    "Preset Packages (*.pkg)");
    if (path.isEmpty())
        return;
    tcPresetPackageActions(m_dlg->context()).build_package(m_dlg, current_path(), path);
}

void tcPDlgFavFoldersBox::do_install_pkg() {
    tcPresetPackageActions pa(m_dlg->context());
    const QString path = tcPresetFileDlg::open_name(m_dlg, "Install Preset Package", pa.pset_dir(),
                                                    "Preset Packages (*.pkg)");
    if (path.isEmpty())
        return;
    if (pa.install_package(m_dlg, path) != 0)
        touchy_warning(m_dlg, "Error", "Unable to install preset package");
    // Done after a failed install too, so the tree shows whatever has reached the disk.
    rebuild(m_dlg->context().fav_dir);
    if (QTreeWidgetItem* top = topLevelItem(0)) {
        setCurrentItem(top);
        top->setExpanded(true);
    }
    emit sig_ptree_change();
}

void tcPDlgFavFoldersBox::do_rename() {
    QTreeWidgetItem* item = chosen_subfolder("Rename Folder", "rename");
    if (!item)
        return;
    const tsPresetContext& ctx = m_dlg->context();
    const QStringList packages = packages_of(ctx);
    const QString old_path = item->data(0, ROLE_DATA).toString();
    QString name = item->text(0);
    if (!CPresetRenameDlg::ask(m_dlg, CPresetRenameDlg::MODE_FOLDER, name) || name.isEmpty() ||
        name == item->text(0))
        return;
    // The new name replaces the last part of the path alone: B inside A, renamed to C, becomes C
    // inside A.
    const QString new_path = QFileInfo(old_path).dir().filePath(name);
    if (QFileInfo::exists(new_path) || !QDir().rename(old_path, new_path)) {
        touchy_warning(m_dlg, "Rename Folder", "Access error renaming the folder.");
        return;
    }
    // A renamed package (or a folder holding one) keeps its place in the package list.
    const QString old_rel = tcPresetFolders::relative(ctx.fav_dir, old_path);
    const QString new_rel = tcPresetFolders::relative(ctx.fav_dir, new_path);
    QStringList moved;
    bool changed = false;
    for (const QString& p : packages) {
        // The slash keeps folders that merely start with the same letters out. When A becomes X,
        // the package A/P turns into X/P, because mid() keeps the part /P, while a package called
        // AB stays as it is.
        if (p == old_rel || p.startsWith(old_rel + '/')) {
            moved << new_rel + p.mid(old_rel.size());
            changed = true;
        } else {
            moved << p;
        }
    }
    // The list is written back only when an entry moved, and only after the rename on disk has
    // succeeded.
    if (changed && ctx.set_packages)
        ctx.set_packages(moved);
    item->setText(0, name);
    rebuild(new_path);
    emit sig_ptree_change();
}

void tcPDlgFavFoldersBox::do_delete() {
    QTreeWidgetItem* item = chosen_subfolder("Delete Folder", "delete");
    if (!item)
        return;
    const tsPresetContext& ctx = m_dlg->context();
    const QStringList packages = packages_of(ctx);
    const QString path = item->data(0, ROLE_DATA).toString();
    const bool is_pkg = tcPresetFolders::is_package(ctx.fav_dir, path, packages);
    // A package may be deleted as a whole, but a folder inside one may not, since that would leave
    // the package incomplete.
    if (!is_pkg && tcPresetFolders::is_protected(ctx.fav_dir, path, packages)) {
        touchy_warning(m_dlg, "Delete Folder", "You must delete the entire package at once.");
        return;
    }
    QString text = "Are you sure you want to delete the selected folder?";
    if (is_pkg)
        text += "\n\nThis is a preset package folder!!!";
    if (touchy_question(m_dlg, "Delete Folder", text, "Yes;No") != "Yes")
        return;
    // Read while the item still exists; the rebuild below destroys it.
    const QString parent_path = item->parent()->data(0, ROLE_DATA).toString();
    QDir dir(path);
    if (!dir.removeRecursively() || QFileInfo::exists(path)) {
        touchy_warning(m_dlg, "Delete Folder", "Cannot delete the folder, it is not empty.");
        // A failed removal may already have taken some of the content, so the tree is read again.
        // The folder stays current if it is still there, and its package entry is kept.
        rebuild(path);
        emit sig_ptree_change();
        return;
    }
    // The package leaves the list only once its folder is gone, so a failed delete does not strip
    // it of its protection.
    if (is_pkg && ctx.set_packages) {
        const QString rel = tcPresetFolders::relative(ctx.fav_dir, path);
        QStringList left;
        for (const QString& p : packages) {
            if (QDir::cleanPath(p) != rel)
                left << p;
        }
        ctx.set_packages(left);
    }
    rebuild(parent_path);
    emit sig_ptree_change();
}

// ---- favorite files --------------------------------------------------------------------------

tcPDlgFavFilesBox::tcPDlgFavFilesBox(CPresetsDlg* dlg, QWidget* parent)
    : tcPDlgListBox(dlg, parent) {
    setObjectName("tcPDlgFavFilesBox");
    setColumnCount(1);
    setHeaderHidden(true);
    setToolTip("Favorite preset files contained in the folder selected above.");
    add_action(
        "Save\tCtrl+S", MENU_FILE, [this] { do_save(); }, QKeySequence("Ctrl+S"));
    add_action(
        "Take\tCtrl+T", MENU_FILE, [this] { do_take(); }, QKeySequence("Ctrl+T"));
    add_separator();
    add_action(
        "Copy\tCtrl+C", MENU_EDIT, [this] { copy_selection(); }, QKeySequence("Ctrl+C"));
    add_action(
        "Paste\tCtrl+V", MENU_EDIT, [this] { do_paste(); }, QKeySequence("Ctrl+V"));
    add_action(
        "Delete\tDel", MENU_EDIT, [this] { do_delete(); }, QKeySequence(Qt::Key_Delete));
    add_action("Rename...", MENU_EDIT, [this] { do_rename(); });
    add_separator();
    add_action(
        "Sort Up\tCtrl+U", MENU_EDIT, [this] { do_sort(true); }, QKeySequence("Ctrl+U"));
    add_action(
        "Sort Down\tCtrl+D", MENU_EDIT, [this] { do_sort(false); }, QKeySequence("Ctrl+D"));
    add_separator();
    add_view_menu();
    if (dlg->context().guru) {
        m_sgui_menu = m_menu->addMenu("SGUI Flags");
        add_action("View...", MENU_SGUI, [this] { do_sgui_view(); });
        add_action("Clear...", MENU_SGUI, [this] { do_sgui_clear(); });
    }
    // The double click acts through do_take, which requires exactly one selected file, so it does
    // nothing while several are selected.
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this] { do_take(); });
}

bool tcPDlgFavFilesBox::protected_folder() const {
    const tsPresetContext& ctx = m_dlg->context();
    return tcPresetFolders::is_protected(ctx.fav_dir, m_folder, packages_of(ctx));
}

void tcPDlgFavFilesBox::set_folder(const QString& path) {
    m_folder = path;
    refresh();
}

// Reads the folder again and restores the selection by shown name, not by path. After set_folder
// this means that a file in the new folder becomes selected if it has the same name as one
// selected before.
void tcPDlgFavFilesBox::refresh() {
    QStringList keep;
    for (QTreeWidgetItem* item : selectedItems())
        keep << item->text(0);
    clear();
    if (m_folder.isEmpty())
        return;
    const bool in_pkg = protected_folder();
    const QDir dir(m_folder);
    // The rows keep the order that the folder's index returns, which is the order that do_sort
    // changes.
    for (const QString& file : tcPresetIndex::list_folder(m_folder)) {
        auto* item = new QTreeWidgetItem(this, {base_name(file)});
        item->setData(0, ROLE_DATA, dir.filePath(file));
        item->setData(0, ROLE_KIND,
                      in_pkg ? tcPresetFolders::KIND_PACKAGE_FILE : tcPresetFolders::KIND_FILE);
        item->setIcon(0, tcPresetFolders::icon(in_pkg ? tcPresetFolders::ICON_PACKAGE_DOC
                                                      : tcPresetFolders::ICON_DOC));
        if (keep.contains(item->text(0)))
            item->setSelected(true);
    }
    update_actions();
}

// Walks the rows from top to bottom, so copy, delete and rename work in list order, whatever order
// the files were clicked in.
QStringList tcPDlgFavFilesBox::selected_paths() const {
    QStringList out;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        if (topLevelItem(i)->isSelected())
            out << topLevelItem(i)->data(0, ROLE_DATA).toString();
    }
    return out;
}

void tcPDlgFavFilesBox::select_name(const QString& name) {
    clearSelection();
    for (int i = 0; i < topLevelItemCount(); ++i) {
        if (topLevelItem(i)->text(0) == name) {
            topLevelItem(i)->setSelected(true);
            setCurrentItem(topLevelItem(i), 0, QItemSelectionModel::NoUpdate);
        }
    }
}

std::vector<tcPresetViewActions::tsItem> tcPDlgFavFilesBox::view_items() {
    return tcPresetViewActions(m_dlg->context()).file_items(m_dlg, selected_paths());
}

// Save and Paste need a folder, Take and the two sort commands exactly one file, the others at
// least one. A protected folder does not disable Paste; do_paste refuses it with a message
// instead.
void tcPDlgFavFilesBox::update_actions() {
    const int n = selectedItems().size();
    auto set = [this](const char* key, bool enabled) {
        if (QAction* a = action(key))
            a->setEnabled(enabled);
    };
    set("Save", !m_folder.isEmpty());
    set("Take", n == 1);
    set("Paste", !m_folder.isEmpty() && !m_dlg->clipboard().empty());
    for (const char* key : {"Copy", "Delete", "Rename...", "Settings...", "Diff...", "Print...",
                            "CSV Export...", "View...", "Clear..."})
        set(key, n > 0);
    set("Sort Up", n == 1);
    set("Sort Down", n == 1);
}

void tcPDlgFavFilesBox::do_save() {
    if (m_folder.isEmpty())
        return;
    auto* dlg = new tcPresetSaveDlg(m_dlg->context(), m_folder, m_dlg);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    connect(dlg, &QDialog::accepted, this, &tcPDlgListBox::sig_ptree_change);
    dlg->open();
}

void tcPDlgFavFilesBox::do_take() {
    const QStringList sel = selected_paths();
    if (sel.size() == 1)
        m_dlg->actions().take_file(m_dlg, sel.front());
}

bool tcPDlgFavFilesBox::copy_selection() {
    const QStringList sel = selected_paths();
    if (sel.isEmpty())
        return false;
    tcPresetClipboard clip;
    for (const QString& path : sel) {
        // Each file gets a record of its own, because the clipboard entry holds it by shared
        // pointer; one reused record would make all entries show the last file.
        auto rec = std::make_shared<SETTINGS>();
        tsPresetSummary s;
        const int status = tcPresetFile::read_preset(path, *rec, s, key_of(m_dlg->context()));
        if (status != 0) {
            // Nothing is copied: the clipboard keeps what it held.
            touchy_warning(m_dlg, "Error",
                           "Error copying preset:\n" + path + "\n" +
                               tcPresetActions::load_error_text(status));
            return false;
        }
        clip.push_back({s, rec});
    }
    // Reached only when all files were read, so a copy of several presets succeeds whole or not at
    // all.
    m_dlg->clipboard() = std::move(clip);
    update_actions();
    return true;
}

// The row does not matter: wherever the drop lands, the presets go into the folder on display.
void tcPDlgFavFilesBox::paste_at(QTreeWidgetItem* item) {
    Q_UNUSED(item);
    do_paste();
}

void tcPDlgFavFilesBox::do_paste() {
    if (m_folder.isEmpty()) {
        touchy_warning(m_dlg, "Copy/Drop Presets", "Please select a folder to copy presets to.");
        return;
    }
    if (protected_folder()) {
        touchy_warning(m_dlg, "Copy Files", "You can not copy presets to a protected folder.");
        return;
    }
    m_dlg->actions().write_to_folder(m_dlg, m_dlg->clipboard(), m_folder);
    refresh();
    emit sig_ptree_change();
}

void tcPDlgFavFilesBox::do_delete() {
    const QStringList sel = selected_paths();
    if (sel.isEmpty())
        return;
    QString text = "Are you sure you wish to delete the presets?\n";
    for (const QString& path : sel)
        text += "    " + base_name(path) + "\n";
    if (touchy_question(m_dlg, "Delete presets", text, "Yes;No") != "Yes")
        return;
    for (const QString& path : sel) {
        // A file that is already gone counts as deleted, so its index entry is still removed. The
        // first file that cannot be removed ends the loop; those before it stay deleted, and the
        // refresh below shows the result.
        if (QFileInfo::exists(path) && !QFile::remove(path)) {
            touchy_warning(m_dlg, "Delete presets", "Unable to delete\n" + path);
            break;
        }
        tcPresetIndex::remove(m_folder, QFileInfo(path).fileName());
    }
    refresh();
    emit sig_ptree_change();
}

// Changes both the file name and the preset name stored inside, which is why the file is read and
// written again and not just renamed on disk. The files are handled one by one: a cancelled
// prompt, a taken name or an unreadable file skips that one and goes on.
void tcPDlgFavFilesBox::do_rename() {
    const QByteArray key = key_of(m_dlg->context());
    for (const QString& path : selected_paths()) {
        const QString old_base = base_name(path);
        QString name = old_base;
        if (!CPresetRenameDlg::ask(m_dlg, CPresetRenameDlg::MODE_FILE, name) || name.isEmpty() ||
            name == old_base)
            continue;
        const QString new_file = tcPresetText::file_name(name);
        const QString new_path = QDir(m_folder).filePath(new_file);
        // write_preset would otherwise be pointed at another preset's file, and the clean-up after
        // a failure would delete that file.
        if (QFileInfo::exists(new_path)) {
            touchy_warning(m_dlg, "Error", "A file with that name already exists.");
            continue;
        }
        // The new file is written whole (with the new inner name) before the old one goes, so
        // a failure leaves the old file as it was.
        SETTINGS rec;
        tsPresetSummary s;
        const int status = tcPresetFile::read_preset(path, rec, s, key);
        if (status != 0) {
            touchy_warning(m_dlg, "Error",
                           "Error reading preset:\n" + old_base + "\n" +
                               tcPresetActions::load_error_text(status));
            continue;
        }
        s.set_name(name.toLatin1().constData());
        QString why;
        // The old file is removed only if the write succeeded. If either step fails the new file
        // is deleted again, so the preset does not end up under two names.
        if (!tcPresetFile::write_preset(new_path, s, rec, key, &why) || !QFile::remove(path)) {
            QFile::remove(new_path);
            touchy_warning(m_dlg, "Error", "Unable to rename file.");
            continue;
        }
        // The index follows once the files are in place, exchanging the old file name for the new
        // one.
        tcPresetIndex::rename(m_folder, QFileInfo(path).fileName(), new_file);
    }
    refresh();
    emit sig_ptree_change();
}

void tcPDlgFavFilesBox::do_sort(bool up) {
    const QStringList sel = selected_paths();
    if (sel.size() != 1)
        return;
    const QString file = QFileInfo(sel.front()).fileName();
    if (up)
        tcPresetIndex::move_up(m_folder, file);
    else
        tcPresetIndex::move_down(m_folder, file);
    refresh();
    // Selects the moved file again, so the command can be repeated to move it further.
    select_name(base_name(file));
}

void tcPDlgFavFilesBox::do_sgui_view() {
    QList<QPair<QString, QString>> rows;
    const QByteArray key = key_of(m_dlg->context());
    for (const QString& path : selected_paths()) {
        tsPresetSummary s;
        if (tcPresetFile::read_summary(path, s, key) == 0)
            rows.append({base_name(path), tcPresetText::map_flag_text(s.map_flag)});
        else
            rows.append({base_name(path), tcPresetActions::load_error_text(1)});
    }
    m_dlg->show_sg_flags(rows);
}

void tcPDlgFavFilesBox::do_sgui_clear() {
    const QStringList sel = selected_paths();
    if (sel.isEmpty())
        return;
    if (touchy_question(m_dlg, "Preset SG Flag Clear",
                        "Are you sure you want to tag the selected presets as factory presets?",
                        "Yes;No") != "Yes")
        return;
    const QByteArray key = key_of(m_dlg->context());
    // Each file is rewritten under its own path with the reset record and the factory flag. One
    // that cannot be read is reported and skipped, while a failed write ends the loop, leaving the
    // files after it untouched.
    for (const QString& path : sel) {
        SETTINGS rec;
        tsPresetSummary s;
        const int status = tcPresetFile::read_preset(path, rec, s, key);
        if (status != 0) {
            touchy_warning(m_dlg, "Error",
                           "Error reading preset:\n" + base_name(path) + "\n" +
                               tcPresetActions::load_error_text(status));
            continue;
        }
        rec.reset_tweekers(SRC_QUIET);
        s.map_flag = tsPresetSummary::MAP_FACTORY;
        QString why;
        if (!tcPresetFile::write_preset(path, s, rec, key, &why)) {
            touchy_warning(m_dlg, "Error", "Unable to write the preset file\n" + path + "\n" + why);
            break;
        }
    }
    // The files and their names stay the same, so refreshing this list is enough and no tree
    // change is announced.
    refresh();
}
