/*
 * Carries the editing options between the application store, the menu and the modules that act on
 * them. A toggled entry writes its option to the store and then calls apply(), which hands out the
 * stored set again, so that the store and the running program change together. The knob help entry
 * stores nothing and opens a text box.
 */
#include "tcEditOptions.h"

#include "tcAppGlobal.h"
#include "tcBench.h"
#include "tcBenchAccessible.h"
#include "tcOnAirGuard.h"
#include "tcTouchy.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QSignalBlocker>

void tcEditOptions::apply(const tsAppOptions& options) {
    tcOnAirGuard::set_enabled(options.onair_guard);
    // Read, changed and written back whole, so that the other skin options keep their current
    // values.
    tsSkinOptions skin = tcBench::options();
    skin.wheel_focus_only = options.wheel_focus_only;
    tcBench::set_options(skin);
    tcBenchAccess::set_announce(options.announce_values);
}

void tcEditOptions::add_menu_entries(QMenu* menu) {
    const tcAppGlobal* g = app_global();
    QAction* guard = menu->addAction(QString::fromLatin1(GUARD_ENTRY));
    guard->setCheckable(true);
    // Set before toggled is connected, so that building the menu stores nothing. Without an
    // application store the state comes from the guard itself.
    guard->setChecked(g ? g->options().onair_guard : tcOnAirGuard::enabled());
    QObject::connect(guard, &QAction::toggled, menu, [](bool on) {
        if (tcAppGlobal* gg = app_global()) {
            gg->set_onair_guard(on);
            apply(gg->options());
        } else {
            tcOnAirGuard::set_enabled(on);
        }
    });
    QAction* wheel = menu->addAction(QString::fromLatin1(WHEEL_ENTRY));
    wheel->setCheckable(true);
    wheel->setChecked(g ? g->options().wheel_focus_only : tcBench::options().wheel_focus_only);
    QObject::connect(wheel, &QAction::toggled, menu, [](bool on) {
        if (tcAppGlobal* gg = app_global()) {
            gg->set_wheel_focus_only(on);
            apply(gg->options());
        }
    });
    QAction* announce = menu->addAction(QString::fromLatin1(ANNOUNCE_ENTRY));
    announce->setCheckable(true);
    announce->setChecked(tcBenchAccess::announce());
    // Unset, it follows the assistive technology, which may start after the menu was built.
    QObject::connect(menu, &QMenu::aboutToShow, announce, [announce] {
        // Without the blocker this refresh would fire toggled and store the followed state as if
        // the user had chosen it.
        const QSignalBlocker quiet(announce);
        announce->setChecked(tcBenchAccess::announce());
    });
    QObject::connect(announce, &QAction::toggled, menu, [](bool on) {
        if (tcAppGlobal* gg = app_global()) {
            gg->set_announce_values(on);
            apply(gg->options());
        } else {
            tcBenchAccess::set_announce(on ? 1 : 0);
        }
    });
    // The box belongs to the window, not to the menu that closes as it opens.
    QWidget* owner = menu;
    // Climbs from a submenu through its parent menus to the first widget that is not a menu. A
    // menu without a parent widget ends the climb and is itself the owner.
    while (qobject_cast<QMenu*>(owner) && owner->parentWidget())
        owner = owner->parentWidget();
    // Becomes null if the owner is destroyed before the entry is triggered, where a plain pointer
    // would dangle.
    QPointer<QWidget> guarded(owner);
    QObject::connect(menu->addAction(QString::fromLatin1(KNOBS_ENTRY)), &QAction::triggered, menu,
                     [guarded] { show_knob_help(guarded); });
}

// The wheel entry's name comes from WHEEL_ENTRY, so the help quotes the menu as it reads. The step
// sizes are plain text and do not follow a change in the knob code.
QString tcEditOptions::knob_help() {
    return QStringLiteral(
               "Drag a knob up or right to raise it, down or left to lower it: one step for each "
               "pixel moved.\n"
               "Hold Shift while dragging for coarse steps: five steps a pixel.\n"
               "Hold Control while dragging for fine steps: one step a move, however fast.\n"
               "While a knob is dragged, a tag on it shows the step: \u00D71, \u00D75 or FINE.\n"
               "The wheel turns the knob under the pointer one step a notch, ten with Shift.\n"
               "Setup, \"%1\", keeps the wheel to the focused control.\n"
               "On the focused knob: arrows one step, Page Up and Page Down ten; a double click or "
               "Enter types a value.")
        .arg(QString::fromLatin1(WHEEL_ENTRY));
}

void tcEditOptions::show_knob_help(QWidget* parent) {
    touchy_information(parent, QString::fromLatin1(KNOBS_TITLE), knob_help());
}
