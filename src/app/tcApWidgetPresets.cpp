// The main window's preset entries: Take, Save and Library, and what the preset dialogs are
// handed from the application.
#include "tcApWidget.h"

#include "CPresetsDlg.h"
#include "tcActionLog.h"
#include "tcApIfaceN8.h"
#include "tcAppGlobal.h"
#include "tcLiveSettings.h"
#include "tcPresetPackage.h"
#include "tcPresetPackageActions.h"
#include "tcPresetSaveDlg.h"
#include "tcPresetTakeDlg.h"
#include "tcTouchy.h"

#include <QAction>
#include <QDir>
#include <QMenu>

// The first empty slot wins, even over an unlocked one before it; failing that, the lowest
// unlocked slot is proposed, and -1 means neither exists. With slot 0 locked, 1 unlocked and 2
// empty the result is 2; were 2 filled and locked like all after it, the result would be 1. Slots
// behind the first empty one are not read.
int tcApWidget::propose_save_slot(const std::function<tsPresetSummary(int)>& summary) {
    int unlocked = -1;
    for (int slot = 0; slot < tsPresetSummary::NUM_SLOTS; ++slot) {
        const tsPresetSummary s = summary(slot);
        if (!s.valid)
            return slot;
        if (unlocked < 0 && s.lock == tsPresetSummary::UNLOCKED)
            unlocked = slot;
    }
    return unlocked;
}

// Both the summary and the map version are written under index 0 before slot_crc_check runs, so
// the check finds them in place. Without live settings nothing is changed.
void tcApWidget::set_current_summary(const tsPresetSummary& summary) {
    tcAppGlobal* g = app_global();
    if (!g || !g->live_settings())
        return;
    g->live_settings()->set_summary(0, summary);
    g->sgmap_version_update(0, summary.map_flag);
    slot_crc_check();
}

// Gathers what the preset dialogs need. The functions look at the application or the window when
// they are called, while the folders, the factory flags and the preset key are copied here and do
// not follow later changes. Callers therefore build a new context for each dialog or action.
// Without an application object the context comes back with its defaults.
tsPresetContext tcApWidget::preset_context() {
    tsPresetContext ctx;
    tcAppGlobal* g = app_global();
    if (!g)
        return ctx;
    ctx.host = g;
    ctx.iface = [this]() -> tcApIface* {
        // Judged at each call, so a dialog that is still open when the link drops gets null from
        // then on. The window keeps ownership of the interface, and callers should not hold on to
        // the pointer.
        return m_online && m_state == CONN_ONLINE ? m_iface.get() : nullptr;
    };
    // A plain pointer to an object the window owns, so the context must not be used after the
    // window is gone.
    ctx.transfer = m_transfer.get();
    ctx.fav_dir = g->fav_dir();
    ctx.pset_dir = g->pset_dir();
    ctx.packages = [g] {
        QStringList list;
        // The stored paths are turned to forward slashes, the form Qt works with, so the list can
        // be compared with other Qt paths.
        for (const QString& p : tcPresetPackage::package_list_from_text(g->options().packages))
            list << QDir::fromNativeSeparators(p);
        return list;
    };
    ctx.set_packages = [g](const QStringList& list) {
        g->set_packages(tcPresetPackage::package_list_text(list));
    };
    ctx.tech = g->factory_tech();
    ctx.guru = g->factory_guru();
    ctx.preset_key = g->preset_key();
    ctx.proc_clock = [g] {
        const tsProcClock c = g->proc_clock();
        tsPresetClock out;
        out.year2 = c.time.year;
        out.month = c.time.month;
        out.day = c.time.day;
        out.hour = c.time.hour;
        out.minute = c.time.minute;
        return out;
    };
    // The slot goes into the line for take, save, delete and rename only; favorites and packages
    // are told by their texts. The second text serves rename, the package events and the factory
    // install.
    ctx.log = [g](tePresetLogEvent e, int slot, const QString& a, const QString& b) {
        QString line;
        switch (e) {
        case PLOG_TAKE:
            line = tcActionLog::preset_take(slot, a);
            break;
        case PLOG_SAVE:
            line = tcActionLog::preset_save(slot, a);
            break;
        case PLOG_DELETE:
            line = tcActionLog::preset_delete(slot, a);
            break;
        case PLOG_RENAME:
            line = tcActionLog::preset_rename(slot, a, b);
            break;
        case PLOG_FAVORITE_TAKE:
            line = tcActionLog::favorite_take(a);
            break;
        case PLOG_FAVORITE_SAVE:
            line = tcActionLog::favorite_save(a);
            break;
        case PLOG_PACKAGE_INSTALL:
            line = tcActionLog::package_install(a, b);
            break;
        case PLOG_PACKAGE_FAILED:
            line = tcActionLog::package_failed(a, b);
            break;
        case PLOG_FACTORY_INSTALL:
            line = tcActionLog::factory_install(a, b);
            break;
        }
        // The bytes belong to a temporary that ends with this statement, so the pointer is good
        // only during the call.
        g->add_event_log(line.toUtf8().constData());
    };
    ctx.set_current_summary = [this](const tsPresetSummary& s) { set_current_summary(s); };
    ctx.preset_taken = [this] { emit sig_preset_taken(); };
    ctx.summary_changed = [this] { emit sig_summary_changed(); };
    // The option is tested first: with the confirmation switched off, the settings are not
    // compared and the answer is false.
    ctx.unsaved_edits = [this, g] {
        return g->options().confirm_take && running_settings_modified();
    };
    ctx.save_running = [this](QWidget* parent) { return save_running_modal(parent); };
    return ctx;
}

void tcApWidget::add_take_option(QMenu* setup) {
    tcAppGlobal* g = app_global();
    if (!g)
        return;
    QAction* ask = setup->addAction(QString::fromLatin1(tcPresetActions::CONFIRM_TAKE_ENTRY));
    ask->setCheckable(true);
    // The check mark is set before the signal is connected, so showing the stored option does not
    // write it back.
    ask->setChecked(g->options().confirm_take);
    connect(ask, &QAction::toggled, this, [](bool on) {
        if (tcAppGlobal* gg = app_global())
            gg->set_confirm_take(on);
    });
}

// Runs the save dialog to its end and tells whether a preset was saved. The context hands this out
// as save_running, whose caller needs the outcome before it goes on. Being off line, having no
// slot to propose and a dismissed dialog all give false.
bool tcApWidget::save_running_modal(QWidget* parent) {
    tcAppGlobal* g = app_global();
    if (!m_online || m_state != CONN_ONLINE || !g)
        return false;
    const int slot = propose_save_slot([g](int s) { return g->preset_summary(s); });
    if (slot < 0) {
        touchy_information(parent, "Save preset",
                           "Unable to save preset. There are no empty unlocked preset entries "
                           "available.");
        return false;
    }
    tcPresetSaveDlg dlg(preset_context(), slot, parent ? parent : this);
    dlg.exec();
    return dlg.saved();
}

// access_granted stands last in the condition, so it is not called at all when the link is down or
// there is no application object.
void tcApWidget::slot_pset_save() {
    tcAppGlobal* g = app_global();
    if (!m_online || m_state != CONN_ONLINE || !g ||
        !access_granted(ACCESS_PROCESSING, ACCESS_DIALOG))
        return;
    const int slot = propose_save_slot([g](int s) { return g->preset_summary(s); });
    if (slot < 0) {
        touchy_information(this, "Save preset",
                           "Unable to save preset. There are no empty unlocked preset entries "
                           "available.");
        return;
    }
    // open returns at once, so the dialog lives on the heap and deletes itself when closed, unlike
    // the one in save_running_modal, which exec keeps on the stack until it ends.
    auto* dlg = new tcPresetSaveDlg(preset_context(), slot, this);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->open();
}

void tcApWidget::slot_pset_take() {
    if (!m_online || m_state != CONN_ONLINE || !access_granted(ACCESS_PROCESSING, ACCESS_DIALOG))
        return;
    // One take dialog at a time: a new one replaces the old.
    if (m_take_dlg)
        m_take_dlg->close();
    m_take_dlg = new tcPresetTakeDlg(preset_context(), this);
    m_take_dlg->setAttribute(Qt::WA_DeleteOnClose);
    m_take_dlg->show();
}

// The link is not tested here, so this dialog also opens off line; the context's iface then gives
// null. An existing dialog is brought to the front and keeps the context it was made with.
void tcApWidget::slot_preset_dlg() {
    if (!access_granted(ACCESS_PROCESSING, ACCESS_DIALOG))
        return;
    if (m_presets_dlg) {
        m_presets_dlg->raise();
        m_presets_dlg->activateWindow();
        return;
    }
    m_presets_dlg = new CPresetsDlg(preset_context(), this);
    m_presets_dlg->setAttribute(Qt::WA_DeleteOnClose);
    // The context's summary_changed makes the window emit this signal, so a change made through
    // another preset dialog reaches this one too. Qt drops both connections when the dialog is
    // deleted.
    connect(this, &tcApWidget::sig_summary_changed, m_presets_dlg,
            &CPresetsDlg::slot_summary_changed);
    connect(this, &tcApWidget::sig_ptree_change, m_presets_dlg, &CPresetsDlg::slot_ptree_change);
    m_presets_dlg->show();
}

void tcApWidget::slot_back_up_all_slots() {
    if (!access_granted(ACCESS_PROCESSING, ACCESS_DIALOG))
        return;
    tcPresetPackageActions(preset_context()).back_up_all(this);
}

tcPresetTakeDlg* tcApWidget::take_dialog() const {
    return m_take_dlg;
}

CPresetsDlg* tcApWidget::presets_dialog() const {
    return m_presets_dlg;
}

void tcApWidget::slot_preset_pkg_install() {
    // Packages dropped into the autoload folder; each is tried once and then deleted.
    if (!app_global())
        return;
    // The tree change is announced only for a result above zero, so an open presets dialog is not
    // told to refresh for nothing.
    if (tcPresetPackageActions(preset_context()).autoload(this) > 0)
        emit sig_ptree_change();
}
