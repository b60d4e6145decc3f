// Fuzzes the GUI-to-GUI receive side without sockets: the bytes are one datagram that goes
// through the header checks, the group and own-datagram filters and the dispatcher of every
// message type, and (as a payload) through the element reader of every message class. The
// interface is attached to the group named in the datagram itself, so that most inputs reach
// the dispatcher. Afterwards the counters must account for every datagram.

#include "iddGuiGui.h"
#include "tcGuiGuiIface.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace iddGuiGui;

namespace {
template <class M>
void read_as(const uint8_t* data, int size) {
    M msg;
    msg.unpack(data, size);
    // Whatever was read must pack again and read back the same way.
    std::vector<uint8_t> again;
    msg.pack(again);
    M back;
    back.unpack(again.data(), int(again.size()));
    std::vector<uint8_t> twice;
    back.pack(twice);
    if (twice != again)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int argc = 1;
    static char name[] = "guigui_payload_fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static tcGuiGuiIface iface(nullptr, false);
    static bool ready = [] {
        const uint8_t own[MAC_LEN] = {2, 0, 0, 0, 0, 1};
        iface.set_identity(own, 4242);
        iface.set_online(true);
        return true;
    }();
    (void)ready;

    const int n = int(size > 4096 ? 4096 : size);
    uint8_t group[MAC_LEN] = {0, 0x1B, 0x44, 0x11, 0x3A, 0xB7};
    if (n >= 16 && (data[0] & 1))
        std::memcpy(group, data + 10, MAC_LEN);
    iface.set_group_mac(group);

    const tsGuiGuiHealth before = iface.health();
    iface.process_datagram(data, n, 0x7F000001);
    const tsGuiGuiHealth after = iface.health();
    const uint64_t counted = (after.bad - before.bad) + (after.filtered - before.filtered) +
                             (after.accepted - before.accepted);
    if (counted != 1)
        std::abort();
    iface.slot_netconfig_nag();

    read_as<tcMsgRDSSetting>(data, n);
    read_as<tcMsgRDSDataSetSetting>(data, n);
    read_as<tcMsgRDSUDPSetting>(data, n);
    read_as<tcMsgNetConfig>(data, n);
    read_as<tcMsgLogReply>(data, n);
    read_as<tcMsgRadioRecData>(data, n);
    read_as<tcMsgRadioRecAck>(data, n);
    read_as<tcMsgHDSynchImage>(data, n);
    read_as<tcMsgHDSynchStats>(data, n);
    return 0;
}
