#pragma once
// Undo and redo for the main window: the value door the screens write through (which refuses
// edits while the processor is not fully on line), the history of the edits made through it,
// the keys (Ctrl+Z, Ctrl+Shift+Z, Ctrl+Y), the popup-menu entries that name the parameter
// ("Undo AGC Drive") and the processor's reports that drop overwritten steps. Undo and redo
// write through the same door as a knob, so the values go to the processor and the screens
// follow as for any edit, and a step that would put a guarded setting on air asks the same
// question a knob asks. The history belongs to one processor: it is cleared when the app
// turns to another device or the processor reports another MAC address.
//
// Thread contract: GUI thread. values_reported() may be called from the processor
// interface's receive thread; it hands the ids over by a queued call.

#include "tcEditDoor.h"
#include "tcEditHistory.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class QAction;
class QMenu;
class QWidget;

class tcEditUndo : public QObject {
    Q_OBJECT
public:
    // inner: the application's value door; window: where the keys are taken.
    tcEditUndo(tcGSVmapBase& inner, QWidget* window);

    tcEditDoor& door() { return m_door; }
    tcEditHistory& history() { return m_history; }
    void set_clock(std::function<uint32_t()> clock);

    // "Undo <parameter>" / "Redo <parameter>", or plain "Undo" / "Redo" when there is none.
    QString undo_text() const;
    QString redo_text() const;
    // Adds the two entries at the top of menu; they follow the history.
    void add_menu_entries(QMenu* menu);
    QAction* undo_action() const { return m_undo_action; }
    QAction* redo_action() const { return m_redo_action; }

    // Ends the open step now (the queued close does this after each user action).
    void close_step();
    // Any thread: the processor reported these values (global: the globals record).
    void values_reported(const std::vector<uint16_t>& ids, bool global);
    // The processor reported its MAC address ("" or all zero: not known yet). Another one
    // than before is another box: the steps made on the old one are forgotten.
    void processor_mac(const QString& mac);
    // The app turned to another device: the history and the MAC it was made on are forgotten.
    void device_changed();

public slots:
    // Each false when there was nothing to do or the link refused the edit.
    bool slot_undo();
    bool slot_redo();
    // A preset take (or a whole-preset recall): the old steps mean nothing any more.
    void slot_clear();

signals:
    // The history changed (menu texts, buttons).
    void sig_changed();

private:
    void update_actions();
    // Undo (or redo) of the step top: asks for every guarded setting it would put on air;
    // false when the link refuses edits or a question was answered No.
    bool may_apply(const tcEditHistory::tsStep& top, bool undo);

    tcGSVmapBase& m_inner;
    QWidget* m_window;
    QString m_mac; // the processor the steps were made on
    tcEditHistory m_history;
    tcEditDoor m_door;
    std::function<uint32_t()> m_clock;
    bool m_close_posted = false;
    QAction* m_undo_action = nullptr;
    QAction* m_redo_action = nullptr;
};
