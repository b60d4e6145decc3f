#pragma once
// A handful of Corvonet-IP devices answering the locator: a processor of this product whose
// address is the simulator's own, a Modlet unit (with its "ModletID" detail), a surface and a
// unit of another vendor. Each query gets one device-info message per device, sent to the
// querier's reply port; a script renames the processor and removes the Modlet afterwards,
// announced (with the old crc) to every application that has queried.
//
// Thread contract: start()/stop() on the owner's thread; the rest from any thread.

#include "iddCvipLocator.h"
#include "tcMutex.h"
#include "tcUdp.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class tcSimLocator : private tcUdp {
public:
    enum teDevice { DEV_PROCESSOR = 0, DEV_MODLET, DEV_SURFACE, DEV_OTHER, DEV_COUNT };

    // own_addr: the simulated processor's IPv4 address (host order). garbage: every answer
    // also carries bytes the parser must skip, a header with a checksum off by one, and two
    // messages in one datagram.
    tcSimLocator(uint32_t own_addr, const uint8_t mac[6], bool garbage, bool quiet);
    ~tcSimLocator() override;

    // Script steps, run one every step_ms after the first query was answered:
    // "rename=NAME" (the processor takes that name) and "remove" (the Modlet goes away).
    // Before start(). false: a step is not understood.
    bool set_script(const std::string& script, int step_ms);
    // Listens on the locator port of every local address. 0 or -1.
    int start(uint16_t port);
    void stop();

    tsLocatorDevInfo device(int which) const;
    int queries() const;
    // Announcements, as the script makes them; tests call them directly.
    void announce_rename(const std::string& name);
    void announce_removal(int which);

private:
    void udp_rx_func(const uint8_t* data, int length, uint32_t from_addr,
                     uint16_t from_port) override;
    void send_to(uint32_t addr, uint16_t port, const std::vector<uint8_t>& datagram);
    void announce(const std::vector<uint8_t>& datagram);
    void script_loop();

    bool m_garbage;
    bool m_quiet;
    mutable tcMutex m_lock;
    std::vector<tsLocatorDevInfo> m_devices;               // guarded by m_lock
    std::vector<bool> m_present;                           // guarded by m_lock
    std::vector<std::pair<uint32_t, uint16_t>> m_queriers; // guarded by m_lock
    int m_queries = 0;                                     // guarded by m_lock

    std::vector<std::string> m_script;
    int m_step_ms = 500;
    std::thread m_script_thread;
    std::mutex m_cv_lock;
    std::condition_variable m_cv;
    bool m_stopping = false;  // guarded by m_cv_lock
    bool m_triggered = false; // guarded by m_cv_lock
};
