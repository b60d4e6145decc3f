/*
 * Answers locator queries over UDP from a small table of simulated devices and remembers each
 * querier for later announcements. A query passes from udp_rx_func() to the answers and then sets
 * m_triggered, which releases the script thread; its steps change the table and reach the known
 * queriers through announce(). m_lock guards the table and the queriers, m_cv_lock the two flags
 * that steer the script thread, and datagrams go out with neither held. The script has to be set
 * before start(), because its thread reads m_script without a lock.
 */
#include "tcSimLocator.h"

#include "tcPrintHooks.h"
#include "tcTcp.h"

#include <chrono>

using namespace IddCvipLocator;
using R = tsLocatorDevInfo;

namespace {
tsLocatorDevInfo make_device(const char* vendor, const char* category, const char* product,
                             const char* component, const char* name, uint32_t ip,
                             const uint8_t mac[6], const char* sw, const char* hw) {
    tsLocatorDevInfo d;
    d.set_mac(mac);
    d.set_addr(R::ADDR_IP, ip);
    d.set_addr(R::ADDR_NETMASK, 0xFFFFFF00u);
    d.set_addr(R::ADDR_GATEWAY, (ip & 0xFFFFFF00u) | 1u);
    d.set_text(R::TEXT_VENDOR, vendor);
    d.set_text(R::TEXT_CATEGORY, category);
    d.set_text(R::TEXT_PRODUCT, product);
    d.set_text(R::TEXT_COMPONENT, component);
    d.set_text(R::TEXT_NAME, name);
    d.set_text(R::TEXT_LOCATION, "Rack Room");
    d.set_text(R::TEXT_SW, sw);
    // A null hw leaves the hardware text unset, as for the surface and the other vendor's unit.
    if (hw)
        d.set_text(R::TEXT_HW, hw);
    d.set_reboot(true);
    d.set_text_writable(R::TEXT_NAME, true);
    d.set_text_writable(R::TEXT_LOCATION, true);
    d.set_text_writable(R::TEXT_HOST_DATA, true);
    return d;
}
} // namespace

tcSimLocator::tcSimLocator(uint32_t own_addr, const uint8_t mac[6], bool garbage, bool quiet)
    : tcUdp("n8sim locator", false, false), m_garbage(garbage), m_quiet(quiet) {
    // The other units sit beside the processor on its segment.
    const uint32_t net = own_addr & 0xFFFFFF00u;
    const uint8_t modlet_mac[6] = {0x00, 0x1B, 0x7A, 0x10, 0x00, 0x03};
    const uint8_t surface_mac[6] = {0x00, 0x1B, 0x7A, 0x20, 0x00, 0x01};
    const uint8_t other_mac[6] = {0x00, 0x50, 0xC2, 0x44, 0x12, 0x9E};
    // The order of the push_back calls must follow teDevice, since DEV_PROCESSOR and DEV_MODLET
    // are used as indexes into m_devices.
    m_devices.push_back(make_device("Brackmoore", "CVIP Processor", "Solvane N8", "Processor",
                                    "Simulated N8", own_addr, mac, "3.1.4", "FPGA 2.07"));
    tsLocatorDevInfo modlet =
        make_device("Brackmoore", "CVIP Modlet", "Modlet 8x8", "Modlet", "Studio B Modlet",
                    net | 0x33u, modlet_mac, "1.9.0", "FPGA 1.12");
    modlet.set_text(R::TEXT_HOST_DATA, "192.168.10.40");
    modlet.add_detail("ModletID", "3", false);
    modlet.add_detail("Channels", "8 in / 8 out", false);
    m_devices.push_back(modlet);
    m_devices.push_back(make_device("Brackmoore", "CVIP Surface", "Desk 12", "Surface",
                                    "Studio B Desk", net | 0x34u, surface_mac, "2.2.1", nullptr));
    m_devices.push_back(make_device("Kestrel Audio", "CVIP Node", "KA-4 Node", "Node",
                                    "Tx Site Node", net | 0x50u, other_mac, "0.8.5", nullptr));
    // Runs parallel to m_devices. A removal only clears the flag here, so the indexes stay valid.
    m_present.assign(m_devices.size(), true);
}

tcSimLocator::~tcSimLocator() {
    stop();
}

// Splits at commas and replaces any earlier script; an empty string is accepted and gives no
// steps. "rename=A,remove" yields two steps. A trailing comma leaves pos equal to the size, so one
// more pass sees an empty step and returns false.
bool tcSimLocator::set_script(const std::string& script, int step_ms) {
    m_script.clear();
    m_step_ms = step_ms;
    size_t pos = 0;
    while (pos <= script.size() && !script.empty()) {
        const size_t comma = script.find(',', pos);
        const std::string step =
            script.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
        // The new name needs 1 to TEXT_MAX bytes; a bare "rename=" is refused.
        const bool rename =
            step.compare(0, 7, "rename=") == 0 && step.size() > 7 && step.size() <= 7 + R::TEXT_MAX;
        if (!rename && step != "remove")
            return false;
        m_script.push_back(step);
        if (comma == std::string::npos)
            break;
        pos = comma + 1;
    }
    return true;
}

int tcSimLocator::start(uint16_t port) {
    set_bind_retry(1, 0);
    set_fallback_any(false);
    if (open(0, port, 0) != 0)
        return -1;
    {
        std::lock_guard<std::mutex> guard(m_cv_lock);
        m_stopping = false;
        m_triggered = false;
    }
    if (!m_script.empty())
        m_script_thread = std::thread([this] { script_loop(); });
    return 0;
}

// The script thread is joined before the socket closes, because a step in progress may still be
// sending.
void tcSimLocator::stop() {
    {
        std::lock_guard<std::mutex> guard(m_cv_lock);
        // Set under the lock, so that the script thread cannot miss it between testing its
        // condition and going to sleep.
        m_stopping = true;
    }
    m_cv.notify_all();
    if (m_script_thread.joinable())
        m_script_thread.join();
    stop_thread();
    close();
}

// Returns a copy taken under the lock; at() throws for an index outside the table, negative ones
// included.
tsLocatorDevInfo tcSimLocator::device(int which) const {
    tcMutexLocker guard(m_lock);
    return m_devices.at(size_t(which));
}

int tcSimLocator::queries() const {
    tcMutexLocker guard(m_lock);
    return m_queries;
}

void tcSimLocator::send_to(uint32_t addr, uint16_t port, const std::vector<uint8_t>& datagram) {
    send(addr, port, datagram.data(), int(datagram.size()));
}

void tcSimLocator::udp_rx_func(const uint8_t* data, int length, uint32_t from_addr,
                               uint16_t from_port) {
    if (length < HEADER_LEN)
        return;
    const tsHeader h = read_header(data);
    if (!header_valid(h) || h.type != MSG_QUERY || h.payload_len > length - HEADER_LEN)
        return;
    // The reply port of item 32; the datagram's source port when it is missing.
    uint16_t reply_port = from_port;
    const uint8_t* p = data + HEADER_LEN;
    // Items are a tag byte, a length byte and the value. An item that runs past the payload ends
    // the walk, and a port found before it still counts. The value bytes 0x1F 0x90 give port 8080.
    for (int pos = 0; pos + 1 < h.payload_len;) {
        const int n = p[pos + 1];
        if (pos + 2 + n > h.payload_len)
            break;
        if (p[pos] == TAG_REPLY_PORT && n == 2)
            reply_port = uint16_t((p[pos + 2] << 8) | p[pos + 3]);
        pos += 2 + n;
    }
    std::vector<std::vector<uint8_t>> answers;
    {
        tcMutexLocker guard(m_lock);
        m_queries++;
        bool known = false;
        // A querier is an address and reply port together, so repeated queries do not earn it
        // repeated announcements.
        for (const auto& q : m_queriers)
            known = known || (q.first == from_addr && q.second == reply_port);
        if (!known)
            m_queriers.emplace_back(from_addr, reply_port);
        for (size_t i = 0; i < m_devices.size(); i++)
            if (m_present[i])
                answers.push_back(build_message(MSG_DEVICE_INFO, m_devices[i].items()));
    }
    if (!m_quiet)
        tc_printf(PRINT_INFO, "n8sim", "locator query from %s, answering to port %u",
                  tc_ipv4_text(from_addr).c_str(), unsigned(reply_port));
    if (m_garbage && answers.size() >= 2) {
        // Noise, a header whose checksum is off by one, then two messages back to back.
        std::vector<uint8_t> d = {0x00, 0xDE, 0x11, 0xFF};
        std::vector<uint8_t> bad = build_message(MSG_DEVICE_INFO, {});
        bad[3] = uint8_t(bad[3] + 1);
        d.insert(d.end(), bad.begin(), bad.end());
        d.insert(d.end(), answers[0].begin(), answers[0].end());
        d.insert(d.end(), answers[1].begin(), answers[1].end());
        send_to(from_addr, reply_port, d);
        // These two have just gone out in the combined datagram; the loop below sends the rest
        // singly. Four present devices thus make three datagrams.
        answers.erase(answers.begin(), answers.begin() + 2);
    }
    for (const auto& a : answers)
        send_to(from_addr, reply_port, a);
    {
        std::lock_guard<std::mutex> guard(m_cv_lock);
        // Set only after the answers are sent, so the first script step cannot overtake them.
        m_triggered = true;
    }
    m_cv.notify_all();
}

void tcSimLocator::announce(const std::vector<uint8_t>& datagram) {
    std::vector<std::pair<uint32_t, uint16_t>> to;
    {
        tcMutexLocker guard(m_lock);
        // Copied so that m_lock is not held while sending.
        to = m_queriers;
    }
    for (const auto& q : to)
        send_to(q.first, q.second, datagram);
}

void tcSimLocator::announce_rename(const std::string& name) {
    std::vector<uint8_t> payload;
    {
        tcMutexLocker guard(m_lock);
        tsLocatorDevInfo& d = m_devices[DEV_PROCESSOR];
        // Read before the name changes, so the notice carries the crc from before the rename.
        const uint32_t old = d.crc;
        d.set_text(R::TEXT_NAME, name);
        payload = d.items();
        payload.insert(payload.end(), {TAG_OLD_CRC, 4, uint8_t(old >> 24), uint8_t(old >> 16),
                                       uint8_t(old >> 8), uint8_t(old)});
    }
    if (!m_quiet)
        tc_printf(PRINT_INFO, "n8sim", "locator: the processor is now \"%s\"", name.c_str());
    announce(build_message(MSG_DEVICE_INFO, payload));
}

void tcSimLocator::announce_removal(int which) {
    uint32_t crc = 0;
    {
        tcMutexLocker guard(m_lock);
        // A device already gone returns here too, so a second removal announces nothing.
        if (which < 0 || which >= int(m_devices.size()) || !m_present[size_t(which)])
            return;
        m_present[size_t(which)] = false;
        crc = m_devices[size_t(which)].crc;
    }
    if (!m_quiet)
        tc_printf(PRINT_INFO, "n8sim", "locator: device %d leaves the network", which);
    announce(
        build_message(MSG_DEVICE_REMOVED, {TAG_OLD_CRC, 4, uint8_t(crc >> 24), uint8_t(crc >> 16),
                                           uint8_t(crc >> 8), uint8_t(crc)}));
}

void tcSimLocator::script_loop() {
    std::unique_lock<std::mutex> lock(m_cv_lock);
    m_cv.wait(lock, [this] { return m_stopping || m_triggered; });
    for (const std::string& step : m_script) {
        // Serves as a sleep that stop() can cut short. Further queries wake it, but the condition
        // stays false and the original deadline holds. With 500 ms steps, the second step starts
        // about 500 ms after the first has finished.
        if (m_cv.wait_for(lock, std::chrono::milliseconds(m_step_ms),
                          [this] { return m_stopping; }))
            return;
        // Released while announcing, so that the receive thread and stop() can take m_cv_lock
        // meanwhile.
        lock.unlock();
        if (step == "remove")
            announce_removal(DEV_MODLET);
        else
            announce_rename(step.substr(7));
        lock.lock();
    }
}
