#pragma once
// The two access passwords (processing and output) as this application sees them: the
// processor's stored values (globals 0x0400 and 0x0401, CRC-32 of the typed text, 0 for none),
// the value the user last entered for each, and how long an unlock lasts without use. It asks
// for passwords through the dialog API, changes and clears them on the processor and tells its
// owner when a class is unlocked, locked, changed or timed out.
//
// Typed texts never reach this class: the prompts hand over their CRC-32 only. Neither the
// entered nor the stored values are logged or shown (they act as the password on the wire).
//
// Thread contract: GUI thread only.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

class QWidget;

class tcAccessControl {
public:
    enum teClass { PROC = 1, OUTP = 2 };
    static constexpr uint16_t GLOBAL_PROC_PSWD = 0x0400;
    static constexpr uint16_t GLOBAL_OUTP_PSWD = 0x0401;
    static constexpr int DEFAULT_TIMEOUT_MS = 900000;
    static constexpr int KEY_LEN = 8;

    // What the class needs from the application; every member may be left empty.
    struct tsHooks {
        // The processor's stored value of a class (teClass); empty: 0.
        std::function<uint32_t(int cls)> stored;
        // Writes a class's global as a local edit (it goes to the processor); 0 or -1.
        std::function<int(int cls, uint32_t value)> store;
        // A class's state changed (stored, unlocked, locked, cleared) or its unlock ran out.
        std::function<void(int cls)> changed;
        std::function<void(int cls)> timed_out;
        // The co-processor MAC address text; empty while none is known.
        std::function<QString()> coproc_mac;
        // The service secret of the password clear; empty: not configured.
        std::function<QByteArray()> service_secret;
        // Milliseconds on a monotonic base; empty: the program tick.
        std::function<uint32_t()> clock;
    };

    explicit tcAccessControl(tsHooks hooks, int timeout_ms = DEFAULT_TIMEOUT_MS);

    void set_timeout_ms(int ms) { m_timeout_ms = ms > 0 ? ms : DEFAULT_TIMEOUT_MS; }
    int timeout_ms() const { return m_timeout_ms; }

    uint32_t stored(int cls) const;
    bool has_password(int cls) const { return stored(cls) != 0; }
    // A class with a password whose entered value differs from it.
    bool locked(int cls) const;
    // Class 3: whether either class is open (no password or unlocked); 0 and others: false.
    bool class_locked(int cls) const;

    // The access check of a screen (mode 0), dialog (1) or dialog that may open read only (2),
    // for class 0 none, 1 processing, 2 output or 3 either: grants at once when open, else asks
    // for the password. A grant restarts both lifetimes.
    bool check(QWidget* parent, int cls, int mode);

    void unlock(int cls);
    void lock(int cls);
    // The link to the processor went: both entered passwords are forgotten (the next
    // processor, or the same one changed meanwhile, must be unlocked again).
    void forget_entered();
    // Once a second: an unlock unused for the time-out is forgotten.
    void tick();

    // The security screen's buttons. Each tells the user the outcome.
    void lock_button(QWidget* parent, int cls);
    void change_password(QWidget* parent, int cls);
    void clear_passwords(QWidget* parent);

    // The texts of the clear procedure, for the screen and tests.
    static QString clear_intro(const QString& mac);

private:
    struct tsState {
        uint32_t entered = 0;
        uint32_t granted_at = 0;
        bool running = false; // the lifetime runs (started by an unlock or a grant)
    };
    tsState& state(int cls) { return m_state[cls == OUTP ? 1 : 0]; }
    const tsState& state(int cls) const { return m_state[cls == OUTP ? 1 : 0]; }
    uint32_t now() const;
    void restart(int cls);
    void restart_both();
    void notify(int cls);

    tsHooks m_hooks;
    int m_timeout_ms;
    tsState m_state[2];
};
