#include "tcThread.h"

#include "tcPrintHooks.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <cxxabi.h>
#include <sys/resource.h>

namespace {
// Marks the thread finished however run() leaves: by returning, by an exception, or by the
// unwinding of a forced cancellation.
struct ExitMarker {
    std::atomic<bool>& running;
    std::atomic<bool>& exited;
    ~ExitMarker() {
        exited.store(true, std::memory_order_release);
        running.store(false, std::memory_order_release);
    }
};
} // namespace

tcThread::tcThread(const char* name, int priority, size_t stack_size)
    : tcSyncObject(SYNC_THREAD), m_name(name ? name : ""), m_priority(priority),
      m_stack_size(stack_size) {
    tcSyncRegistry::ensure_lock();
}

tcThread::~tcThread() {
    if (m_have_handle && running() && !exited()) {
        // Owners stop and wait before deleting; reaching here means one did not. Ask nicely,
        // then cancel at the thread's next blocking call, and never wait forever.
        tcMutexLocker guard(m_lock);
        m_terminate_requested.store(true);
        m_stop_request.store(true, std::memory_order_release);
        tc_printf(PRINT_WARN, "tcThread", "Forcing thread \"%s\" to end\n", m_name.c_str());
        pthread_cancel(m_handle);
        timespec deadline{};
        clock_gettime(CLOCK_REALTIME, &deadline);
        deadline.tv_sec += FORCED_JOIN_MS / 1000;
        deadline.tv_nsec += long(FORCED_JOIN_MS % 1000) * 1000000L;
        if (deadline.tv_nsec >= 1000000000L) {
            deadline.tv_sec += 1;
            deadline.tv_nsec -= 1000000000L;
        }
        if (pthread_timedjoin_np(m_handle, nullptr, &deadline) != 0) {
            tc_printf(PRINT_ERROR, "tcThread", "Badness, thread \"%s\" did not end; detached\n",
                      m_name.c_str());
            pthread_detach(m_handle);
        }
        m_have_handle = false;
        m_terminated.store(true);
    }
    if (m_have_handle) {
        pthread_join(m_handle, nullptr);
        m_have_handle = false;
    }
}

int tcThread::start() {
    if (running())
        return 0;
    if (m_have_handle) {
        // The previous run has returned; collect it before starting another.
        pthread_join(m_handle, nullptr);
        m_have_handle = false;
    }
    m_exited.store(false);
    m_stop_request.store(false);
    m_terminate_requested.store(false);
    m_terminated.store(false);
    // Running from here, so an owner polling for "not running" cannot see the gap between
    // start() and the first instruction of the thread.
    m_running.store(true, std::memory_order_release);

    pthread_attr_t attr;
    pthread_attr_init(&attr);
    if (m_stack_size > 0)
        pthread_attr_setstacksize(
            &attr, m_stack_size < size_t(PTHREAD_STACK_MIN) ? PTHREAD_STACK_MIN : m_stack_size);
    const int rc = pthread_create(&m_handle, &attr, &tcThread::entry, this);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        m_running.store(false);
        m_exited.store(true);
        tc_printf(PRINT_ERROR, "tcThread", "Cannot create thread \"%s\": %s\n", m_name.c_str(),
                  std::strerror(rc));
        return -1;
    }
    m_have_handle = true;
    // Debuggers and top show at most 15 characters of a thread name.
    pthread_setname_np(m_handle, m_name.substr(0, 15).c_str());
    return 0;
}

void tcThread::stop() {
    m_stop_request.store(true, std::memory_order_release);
}

void tcThread::apply_priority() {
    if (m_priority == TC_PRIORITY_NORMAL)
        return;
    // Linux applies a nice value to one thread when given its kernel id. Best effort.
    int nice_value = -m_priority * 5;
    if (nice_value > 19)
        nice_value = 19;
    if (nice_value < -20)
        nice_value = -20;
    errno = 0;
    (void)setpriority(PRIO_PROCESS, id_t(m_thread_id.load()), nice_value);
}

void* tcThread::entry(void* arg) {
    auto* self = static_cast<tcThread*>(arg);
    self->m_thread_id.store(tc_thread_id());
    self->apply_priority();
    ExitMarker marker{self->m_running, self->m_exited};
    try {
        self->run();
    } catch (abi::__forced_unwind&) {
        throw; // cancellation must unwind to the end of the thread
    } catch (...) {
        tc_printf(PRINT_ERROR, "tcThread", "Thread \"%s\" ended by an exception\n",
                  self->m_name.c_str());
    }
    return nullptr;
}

std::string tcThread::state_text() const {
    return "running: " + std::to_string(int(running())) +
           " exited: " + std::to_string(int(exited())) +
           " id: " + std::to_string(m_thread_id.load());
}
