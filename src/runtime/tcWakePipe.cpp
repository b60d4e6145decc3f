/*
 * Turns a wake-up from another thread into readable data on a descriptor that poll() can watch.
 */
#include "tcWakePipe.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

tcWakePipe::tcWakePipe() {
    // Non-blocking at both ends: wake() cannot stall on a full pipe, and drain() stops at an empty
    // one.
    if (pipe2(m_fds, O_NONBLOCK | O_CLOEXEC) != 0)
        m_fds[0] = m_fds[1] = -1;
}

tcWakePipe::~tcWakePipe() {
    for (int& fd : m_fds) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void tcWakePipe::wake() {
    if (m_fds[1] < 0)
        return;
    const char byte = 1;
    // A full pipe already holds a wake-up.
    ssize_t ignored = ::write(m_fds[1], &byte, 1);
    (void)ignored;
}

void tcWakePipe::drain() {
    if (m_fds[0] < 0)
        return;
    char bytes[64];
    while (::read(m_fds[0], bytes, sizeof bytes) > 0) {
    }
}

bool tcWakePipe::pause_ms(int ms) {
    pollfd pfd{m_fds[0], POLLIN, 0};
    // Without a pipe, poll() gets no entries and simply sleeps.
    if (::poll(&pfd, m_fds[0] >= 0 ? 1 : 0, ms) > 0) {
        drain();
        return true;
    }
    return false;
}
