/*
 * Gathers the writes that pass through the door into steps and plays them back through the same
 * door. A recorded write posts one close for the event loop, and what is written until then forms
 * a single step. Undo and redo end the open step, ask whether the top step may be applied, and
 * only then take it from the history and write it.
 */
#include "tcEditUndo.h"

#include "tcOnAirGuard.h"
#include "tcTick.h"

#include <QAction>
#include <QMenu>
#include <QShortcut>
#include <QTimer>
#include <QWidget>

tcEditUndo::tcEditUndo(tcGSVmapBase& inner, QWidget* window)
    : QObject(window), m_inner(inner), m_window(window), m_door(inner, m_history),
      m_clock(&tc_tick_ms) {
    // Reads m_clock at each call instead of copying it, so that a clock given later to set_clock()
    // reaches the door too.
    m_door.set_clock([this] { return m_clock(); });
    // One user action is everything written before control returns to the event loop: a
    // knob step, or a tweeker position with all the parameters it moves.
    m_door.set_recorded_hook([this] {
        // One posted close serves the whole burst: a tweeker that writes five parameters posts one
        // timer.
        if (m_close_posted)
            return;
        m_close_posted = true;
        QTimer::singleShot(0, this, [this] { close_step(); });
    });
    m_undo_action = new QAction("Undo", this);
    m_redo_action = new QAction("Redo", this);
    connect(m_undo_action, &QAction::triggered, this, &tcEditUndo::slot_undo);
    connect(m_redo_action, &QAction::triggered, this, &tcEditUndo::slot_redo);
    if (window) {
        const auto ctx = Qt::WindowShortcut;
        auto* undo = new QShortcut(QKeySequence::Undo, window, nullptr, nullptr, ctx);
        connect(undo, &QShortcut::activated, this, &tcEditUndo::slot_undo);
        for (const QKeySequence& k :
             {QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_Z), QKeySequence(Qt::CTRL + Qt::Key_Y)}) {
            auto* redo = new QShortcut(k, window, nullptr, nullptr, ctx);
            connect(redo, &QShortcut::activated, this, &tcEditUndo::slot_redo);
        }
    }
    update_actions();
}

void tcEditUndo::set_clock(std::function<uint32_t()> clock) {
    m_clock = clock ? std::move(clock) : std::function<uint32_t()>(&tc_tick_ms);
}

QString tcEditUndo::undo_text() const {
    const std::string l = m_history.undo_label();
    return l.empty() ? QString("Undo") : QString("Undo %1").arg(QString::fromStdString(l));
}

QString tcEditUndo::redo_text() const {
    const std::string l = m_history.redo_label();
    return l.empty() ? QString("Redo") : QString("Redo %1").arg(QString::fromStdString(l));
}

void tcEditUndo::add_menu_entries(QMenu* menu) {
    if (!menu)
        return;
    // Each item goes in before the same action, which gives the order Undo, Redo, separator. In an
    // empty menu first is null and Qt appends them.
    QAction* first = menu->actions().isEmpty() ? nullptr : menu->actions().first();
    menu->insertAction(first, m_undo_action);
    menu->insertAction(first, m_redo_action);
    menu->insertSeparator(first);
    // The texts name the step at the moment the menu opens.
    connect(menu, &QMenu::aboutToShow, this, [this] {
        close_step();
        update_actions();
    });
}

void tcEditUndo::update_actions() {
    m_undo_action->setText(undo_text());
    m_redo_action->setText(redo_text());
    m_undo_action->setEnabled(m_history.can_undo());
    m_redo_action->setEnabled(m_history.can_redo());
}

void tcEditUndo::close_step() {
    // Cleared before the early return, so that the next recorded write can post a close again. A
    // posted close whose step was already ended by undo, redo or the menu finds nothing open and
    // returns.
    m_close_posted = false;
    if (!m_history.step_open())
        return;
    m_history.close_step();
    update_actions();
    emit sig_changed();
}

bool tcEditUndo::may_apply(const tcEditHistory::tsStep& top, bool undo) {
    // The link first (an empty step writes nothing), so that a refused step asks nothing.
    if (!m_door.apply(tcEditHistory::tsStep(), undo))
        return false;
    // Asks about the move from the value in force now, not from the recorded one: if an edit went
    // from 10 to 14 and the value now reads 12, undo asks about 12 to 10. One No refuses the whole
    // step before any of it is written.
    for (const tcEditHistory::tsEdit& e : top.edits) {
        const uint32_t from =
            e.global ? m_inner.global_current(e.id) : m_inner.preset_current(e.id);
        if (!tcOnAirGuard::confirm(m_window, e.id, from, undo ? e.before : e.after))
            return false;
    }
    return true;
}

bool tcEditUndo::slot_undo() {
    close_step();
    // Asked first, so that a refused undo leaves the history as it was.
    if (!m_history.can_undo() || !may_apply(m_history.undo_steps().back(), true))
        return false;
    tcEditHistory::tsStep step;
    m_history.take_undo(&step);
    m_door.apply(step, true);
    update_actions();
    emit sig_changed();
    return true;
}

bool tcEditUndo::slot_redo() {
    close_step();
    if (!m_history.can_redo() || !may_apply(m_history.redo_steps().back(), false))
        return false;
    tcEditHistory::tsStep step;
    m_history.take_redo(&step);
    m_door.apply(step, false);
    update_actions();
    emit sig_changed();
    return true;
}

void tcEditUndo::device_changed() {
    // With the MAC forgotten, the next address reported counts as a first one and does not clear
    // the history again.
    m_mac.clear();
    slot_clear();
}

// The first address is just remembered and the steps made so far are kept; a later, different one
// clears them. Empty, all-zero and repeated reports change nothing.
void tcEditUndo::processor_mac(const QString& mac) {
    if (mac.isEmpty() || mac == QLatin1String("00:00:00:00:00:00") || mac == m_mac)
        return;
    const bool other = !m_mac.isEmpty();
    m_mac = mac;
    if (other)
        slot_clear();
}

void tcEditUndo::slot_clear() {
    m_close_posted = false;
    m_history.clear();
    update_actions();
    emit sig_changed();
}

void tcEditUndo::values_reported(const std::vector<uint16_t>& ids, bool global) {
    // The ids are copied because the caller's vector may be gone when the call runs. The values
    // are read at that point, on the GUI thread, so they are the current ones and not those of the
    // moment of the report.
    QMetaObject::invokeMethod(
        this,
        [this, ids, global] {
            for (uint16_t id : ids) {
                const uint32_t v = global ? m_inner.global_current(id) : m_inner.preset_current(id);
                m_history.reported(id, global, v);
            }
            update_actions();
            emit sig_changed();
        },
        Qt::QueuedConnection);
}
