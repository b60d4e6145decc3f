/*
 * Controls access to the processing and output screens, each class with its own password. The
 * stored password value comes through a hook and is compared with the value last entered, so the
 * locked state is computed on each query and not kept. check() is the gate before a screen or
 * dialog; the lock button, password change and service clear alter the entered or stored values.
 * Access ends after a time without granted checks, which needs tick() to be called regularly.
 */
#include "tcAccessControl.h"

#include "tcSecurityKey.h"
#include "tcSoftKeybdWidget.h"
#include "tcTick.h"
#include "tcTouchy.h"

namespace {

constexpr const char* DEVICE_ACCESS = "Device Access";
constexpr const char* INCORRECT = "Incorrect Password";
constexpr const char* CLEAR_TITLE = "SolvaneN8 Password Clear";

const char* class_word(int cls) {
    return cls == tcAccessControl::OUTP ? "Output" : "Processing";
}

// Class 3 gets neutral wording because either password will do for it. Any mode other than 0
// speaks of a dialog box instead of a screen.
QString refusal_text(int cls, int mode) {
    const bool dialog = mode != 0;
    if (cls == 3)
        return dialog
                   ? QStringLiteral(
                         "This dialog box is not accessible.\nPlease enter the password.")
                   : QStringLiteral("This screen is not accessible.\nPlease enter the password.");
    const QString what =
        cls == tcAccessControl::OUTP ? QStringLiteral("output") : QStringLiteral("processing");
    return dialog
               ? QStringLiteral("The %1 dialog box is not accessible.\nPlease enter the password.")
                     .arg(what)
               : QStringLiteral("The %1 screens are not accessible.\nPlease enter the password.")
                     .arg(what);
}

} // namespace

tcAccessControl::tcAccessControl(tsHooks hooks, int timeout_ms) : m_hooks(std::move(hooks)) {
    set_timeout_ms(timeout_ms);
}

uint32_t tcAccessControl::now() const {
    return m_hooks.clock ? m_hooks.clock() : tc_tick_ms();
}

// 0 stands for no password, so a class without the hook, or an unknown class, counts as open.
uint32_t tcAccessControl::stored(int cls) const {
    if ((cls != PROC && cls != OUTP) || !m_hooks.stored)
        return 0;
    return m_hooks.stored(cls);
}

// Because the stored value is read afresh, a password changed elsewhere locks the class at once:
// entered 0x1234 matches stored 0x1234, but no longer matches once 0x5678 is stored. Class 3 is
// always false here; ask class_locked() for it.
bool tcAccessControl::locked(int cls) const {
    if (cls != PROC && cls != OUTP)
        return false;
    const uint32_t s = stored(cls);
    return s != 0 && state(cls).entered != s;
}

// Class 3 is locked only while both classes are, the same rule that check() applies.
bool tcAccessControl::class_locked(int cls) const {
    if (cls == 3)
        return locked(PROC) && locked(OUTP);
    return locked(cls);
}

void tcAccessControl::notify(int cls) {
    if (m_hooks.changed)
        m_hooks.changed(cls);
}

void tcAccessControl::restart(int cls) {
    tsState& s = state(cls);
    s.granted_at = now();
    s.running = true;
}

void tcAccessControl::restart_both() {
    restart(PROC);
    restart(OUTP);
}

void tcAccessControl::unlock(int cls) {
    if (cls != PROC && cls != OUTP)
        return;
    // Copies the stored value, not what was typed, so callers must compare the password first. It
    // is set before notify() so that a handler asking locked() sees the new state.
    state(cls).entered = stored(cls);
    restart(cls);
    notify(cls);
}

void tcAccessControl::lock(int cls) {
    if (cls != PROC && cls != OUTP)
        return;
    // This locks the class only if it has a password; with a stored value of 0 it remains open.
    state(cls).entered = 0;
    restart(cls);
    notify(cls);
}

// Drops both entered values and stops both timers, but notifies only for a class that had a value
// entered.
void tcAccessControl::forget_entered() {
    for (int cls : {PROC, OUTP}) {
        tsState& s = state(cls);
        s.running = false;
        if (s.entered == 0)
            continue;
        s.entered = 0;
        notify(cls);
    }
}

void tcAccessControl::tick() {
    const uint32_t t = now();
    for (int cls : {PROC, OUTP}) {
        tsState& s = state(cls);
        // A class with nothing entered has no access to time out, even if its timer was restarted.
        if (!s.running || s.entered == 0)
            continue;
        // Unsigned difference: right across the wrap of the tick counter.
        if (uint32_t(t - s.granted_at) < uint32_t(m_timeout_ms))
            continue;
        // Cleared before the hook runs, so its handler already finds the class locked. A timeout
        // reports through timed_out only, not through changed.
        s.entered = 0;
        s.running = false;
        if (m_hooks.timed_out)
            m_hooks.timed_out(cls);
    }
}

// Returns true when access is open or the right password is typed, and false on a cancelled prompt
// or a wrong entry. An unknown class is granted without a prompt.
bool tcAccessControl::check(QWidget* parent, int cls, int mode) {
    bool granted;
    switch (cls) {
    case PROC:
    case OUTP:
        granted = !locked(cls);
        break;
    case 3:
        granted = !locked(PROC) || !locked(OUTP);
        break;
    default:
        granted = true;
    }
    if (granted) {
        // Each granted check restarts both timers, whichever class was asked for, so continued use
        // of one class also keeps the other from timing out.
        restart_both();
        return true;
    }
    touchy_information(parent, DEVICE_ACCESS, refusal_text(cls, mode));
    const char* title = cls == PROC   ? "Processing Control Password"
                        : cls == OUTP ? "Output Control Password"
                                      : "Access Password";
    // One entry is tried against both passwords for class 3; if the two are equal, it unlocks
    // both.
    quint32 crc = 0;
    bool unlocked = false;
    // A cancelled prompt is the user's own choice: no "Incorrect Password" for it.
    if (!touchy_password(parent, QString::fromLatin1(title), crc))
        return false;
    // Only a class that has a password can be unlocked by typing it: an empty entry (CRC
    // 0) never "matches" a class without one.
    if ((cls == PROC || cls == 3) && locked(PROC) && crc == stored(PROC)) {
        touchy_information(parent, DEVICE_ACCESS,
                           "The processing screens and dialog boxes are now accessible.");
        unlock(PROC);
        unlocked = true;
    }
    if ((cls == OUTP || cls == 3) && locked(OUTP) && crc == stored(OUTP)) {
        touchy_information(parent, DEVICE_ACCESS,
                           "The output screens and dialog boxes are now accessible.");
        unlock(OUTP);
        unlocked = true;
    }
    crc = 0;
    // Mode 2 changes only the message. The result is still false, and showing the dialog read only
    // is left to the caller.
    if (!unlocked) {
        touchy_information(parent, DEVICE_ACCESS,
                           mode == 2 ? QStringLiteral("Incorrect Password\nThe dialog box will be "
                                                      "shown read only.")
                                     : QStringLiteral("Incorrect Password"));
        return false;
    }
    restart_both();
    return true;
}

// Works as a toggle: an open class is locked without a question, a locked one asks for its
// password.
void tcAccessControl::lock_button(QWidget* parent, int cls) {
    if (cls != PROC && cls != OUTP)
        return;
    if (!locked(cls)) {
        lock(cls);
        return;
    }
    quint32 crc = 0;
    if (!touchy_password(parent, QStringLiteral("Enter %1 Control Password").arg(class_word(cls)),
                         crc))
        return;
    if (crc == stored(cls))
        unlock(cls);
    else
        touchy_information(parent, DEVICE_ACCESS, INCORRECT);
}

void tcAccessControl::change_password(QWidget* parent, int cls) {
    if (cls != PROC && cls != OUTP)
        return;
    const QString word = QString::fromLatin1(class_word(cls));
    quint32 crc = 0;
    // The current password is asked for even while the class is unlocked, so an open session alone
    // is not enough to change it.
    if (has_password(cls)) {
        if (!touchy_password(parent, QStringLiteral("Current %1 Control Password").arg(word), crc))
            return;
        if (crc != stored(cls)) {
            touchy_information(parent, DEVICE_ACCESS, INCORRECT);
            return;
        }
    }
    // Nothing is stored until both entries agree, so a cancel or a mismatch leaves the old
    // password in force. Two empty entries give 0 and disable the password.
    quint32 fresh = 0, verify = 0;
    if (!touchy_password(parent, QStringLiteral("New %1 Control Password").arg(word), fresh))
        return;
    if (!touchy_password(parent, QStringLiteral("Verify %1 Control Password").arg(word), verify))
        return;
    if (fresh != verify) {
        touchy_information(parent, DEVICE_ACCESS, "The Passwords Do Not Match");
        return;
    }
    // The store hook returns 0 on success; a missing hook is handled like a failed write.
    if (!m_hooks.store || m_hooks.store(cls, fresh) != 0) {
        touchy_warning(parent, DEVICE_ACCESS,
                       "The password could not be changed: the SolvaneN8 is not connected.");
        return;
    }
    // The stored value is the global just written; unlock with it so the user keeps access.
    unlock(cls);
    touchy_information(parent, DEVICE_ACCESS,
                       fresh == 0 ? QStringLiteral("Password Disabled")
                                  : QStringLiteral("Password Changed"));
}

QString tcAccessControl::clear_intro(const QString& mac) {
    return QStringLiteral("To clear the processing and output access passwords, please call\n"
                          "Brackmoore customer service at (555) 014-2290 and provide them\n"
                          "with the following SolvaneN8 co-processor MAC address:\n\n") +
           mac +
           QStringLiteral("\n\nYou will receive a security key which you may enter on the "
                          "next screen.");
}

// Removes both passwords with a service key instead of the current passwords. The secret and the
// MAC address are checked before the user is asked to call, since the key cannot be verified
// without them.
void tcAccessControl::clear_passwords(QWidget* parent) {
    const QByteArray secret = m_hooks.service_secret ? m_hooks.service_secret() : QByteArray();
    if (secret.isEmpty()) {
        // Without a secret no key can be right; saying so beats a call to the service desk.
        touchy_warning(parent, CLEAR_TITLE,
                       "The password clear is not available: the service key is not configured "
                       "on this computer.\n\nSet the service secret (SECURITY/service_secret in "
                       "n8pro.ini) as given by Brackmoore customer service.");
        return;
    }
    const QString mac = m_hooks.coproc_mac ? m_hooks.coproc_mac() : QString();
    if (tcSecurityKey::normalise_mac(mac).isEmpty()) {
        touchy_warning(parent, CLEAR_TITLE,
                       "The co-processor's MAC address is not known yet.\nConnect to the "
                       "SolvaneN8 and try again.");
        return;
    }
    touchy_information(parent, CLEAR_TITLE, clear_intro(mac));
    QString key;
    if (!touchy_str_entry(parent, CLEAR_TITLE, tcSoftKeybdWidget::FMT_ALPHA_NUMERIC, KEY_LEN, key))
        return;
    if (!tcSecurityKey::valid(key, mac, secret)) {
        touchy_warning(parent, "ERROR", "Invalid security key.");
        return;
    }
    // Storing 0 removes a password, because locked() treats a stored 0 as open.
    if (!m_hooks.store || m_hooks.store(PROC, 0) != 0 || m_hooks.store(OUTP, 0) != 0) {
        touchy_warning(parent, CLEAR_TITLE,
                       "The passwords could not be cleared: the SolvaneN8 is not connected.");
        return;
    }
    // The old entered values go too, so a password set later has to be typed before it opens its
    // class. Both classes are notified, even one that had no password.
    for (int cls : {PROC, OUTP}) {
        state(cls).entered = 0;
        restart(cls);
        notify(cls);
    }
    touchy_information(parent, "SUCCESS", "Passwords have been cleared.");
}
