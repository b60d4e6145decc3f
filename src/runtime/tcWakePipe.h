#pragma once
// A self-pipe that wakes a receive thread sleeping in poll(): close and stop write one byte,
// the thread polls the read end beside its socket.
//
// Thread contract: wake() from any thread; pause_ms() and fd() on the thread that waits.

class tcWakePipe {
public:
    tcWakePipe();
    ~tcWakePipe();
    tcWakePipe(const tcWakePipe&) = delete;
    tcWakePipe& operator=(const tcWakePipe&) = delete;

    // The end to poll for POLLIN; -1 when no pipe could be made (waits then only time out).
    int fd() const { return m_fds[0]; }
    void wake();
    // Waits up to ms; true when woken (the wake-ups are taken).
    bool pause_ms(int ms);
    // Takes any pending wake-ups without waiting.
    void drain();

private:
    int m_fds[2] = {-1, -1};
};
