// The locator end to end: the application's query reaches the simulator's devices and the
// window lists them, renames and removals included. On the loopback card, then across a veth
// pair between network namespaces with the query tied to the chosen card.
#include "locator_fixture.h"
#include "n8test.h"
#include "tcLocatorWidget.h"
#include "tcSimServer.h"

#include <QProcess>
#include <QRadioButton>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace n8loc;

namespace {

tsLocatorProductFilter n8_filter() {
    tsLocatorProductFilter f;
    f.vendor = "Brackmoore";
    f.products = QStringList{"Solvane N8"};
    f.components = QStringList{"Processor"};
    return f;
}

tsSimOptions sim_options(uint16_t locator_port, bool garbage) {
    tsSimOptions o;
    o.port = 0;
    o.meter_rate = 0;
    o.gui_peers = false;
    o.quiet = true;
    o.locator = true;
    o.locator_port = locator_port;
    o.locator_garbage = garbage;
    return o;
}

QString name_at(const tcModelLocator* m, uint32_t addr) {
    for (int i = 0; i < m->rowCount(); i++)
        if (m->row_at(i).rec.addr[R::ADDR_IP].value == addr)
            return tcModelLocator::cell_text(m->row_at(i), tcModelLocator::COL_NAME);
    return QString();
}

struct tsLoopbackTest : tcLocatorTest {
    tsLoopbackTest() : tcLocatorTest(55721) {}
};

} // namespace

TEST_F(tsLoopbackTest, WindowListsTheSimulatedDevicesAndFollowsTheirAnnouncements) {
    if (client->device() != "lo")
        GTEST_SKIP() << "the locator socket cannot be tied to the loopback card here, so its "
                        "broadcast query could leave through a real card";
    tcSimServer sim(sim_options(m_port, true));
    ASSERT_EQ(sim.start(), 0) << sim.error();
    tcSimLocator* devices = sim.locator();
    ASSERT_NE(devices, nullptr);

    tcLocatorWidgetDlg dlg(nullptr, tcLocatorWidget2::MODE_MANAGER, "Device Manager", {});
    tcLocatorWidget2* w = dlg.content();
    w->set_product_filter(n8_filter());
    const tcModelLocator* m = w->model();
    const uint32_t n8_ip = devices->device(tcSimLocator::DEV_PROCESSOR).addr[R::ADDR_IP].value;
    EXPECT_EQ(n8_ip, 0x7F000001u); // the simulator's own address

    // The product view: the processor only, although every device answered (the first two
    // came in one datagram after noise and a header with a bad checksum).
    ASSERT_TRUE(n8test::wait_until([&] { return client->devices().size() == 4; }));
    ASSERT_TRUE(n8test::wait_until([&] { return m->rowCount() == 1; }));
    EXPECT_EQ(name_at(m, n8_ip), "Simulated N8");
    EXPECT_EQ(tcModelLocator::cell_text(m->row_at(0), tcModelLocator::COL_SERVER_IP), "127.0.0.1");

    w->all_button()->click();
    ASSERT_TRUE(n8test::wait_until([&] { return m->rowCount() == 4; }));

    devices->announce_rename("Studio C N8");
    ASSERT_TRUE(n8test::wait_until([&] { return name_at(m, n8_ip) == "Studio C N8"; }));
    EXPECT_EQ(m->rowCount(), 4);
    devices->announce_removal(tcSimLocator::DEV_MODLET);
    ASSERT_TRUE(n8test::wait_until([&] { return m->rowCount() == 3; }));
    EXPECT_TRUE(
        name_at(m, devices->device(tcSimLocator::DEV_MODLET).addr[R::ADDR_IP].value).isEmpty());
    sim.stop();
}

// ---- across network namespaces --------------------------------------------------------------

namespace {

bool run(const QString& command) {
    return QProcess::execute("sh", {"-c", command + " >/dev/null 2>&1"}) == 0;
}

// Two namespaces of our own: "dev" holds the simulator behind a veth pair; "wrong" sits
// behind a second pair whose card carries the default route, where an untied broadcast
// would go. This test's thread moves into the application's namespace for its sockets.
class tcNetnsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0)
            GTEST_SKIP() << "needs root to create network namespaces and veth pairs";
        const QString tag = QString::number(getpid());
        m_app = "n8loc_app_" + tag;
        m_dev = "n8loc_dev_" + tag;
        m_wrong = "n8loc_wrong_" + tag;
        const QString a = "ip netns exec " + m_app + " ";
        const bool ok =
            run("ip netns add " + m_app) && run("ip netns add " + m_dev) &&
            run("ip netns add " + m_wrong) &&
            run(a + "ip link add n8a0 type veth peer name n8d0 netns " + m_dev) &&
            run(a + "ip link add n8a1 type veth peer name n8w0 netns " + m_wrong) &&
            run(a + "ip addr add 10.77.0.1/24 dev n8a0") && run(a + "ip link set n8a0 up") &&
            run(a + "ip addr add 10.78.0.1/24 dev n8a1") && run(a + "ip link set n8a1 up") &&
            run(a + "ip link set lo up") && run(a + "ip route add default via 10.78.0.2") &&
            run("ip netns exec " + m_dev + " ip addr add 10.77.0.2/24 dev n8d0") &&
            run("ip netns exec " + m_dev + " ip link set n8d0 up") &&
            run("ip netns exec " + m_wrong + " ip addr add 10.78.0.2/24 dev n8w0") &&
            run("ip netns exec " + m_wrong + " ip link set n8w0 up");
        if (!ok) {
            cleanup();
            GTEST_SKIP() << "cannot create network namespaces joined by veth pairs here";
        }
        m_home = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
        ASSERT_GE(m_home, 0);
    }
    void TearDown() override {
        tcQ7LocatorClient::destroy();
        if (m_home >= 0) {
            setns(m_home, CLONE_NEWNET);
            ::close(m_home);
        }
        cleanup();
    }
    void cleanup() {
        for (const QString& ns : {m_app, m_dev, m_wrong})
            if (!ns.isEmpty())
                run("ip netns delete " + ns);
    }
    // Moves this thread into a namespace; sockets made from now on belong to it.
    bool enter(const QString& ns) {
        const int fd =
            open(("/var/run/netns/" + ns).toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
        const bool ok = fd >= 0 && setns(fd, CLONE_NEWNET) == 0;
        if (fd >= 0)
            ::close(fd);
        return ok;
    }

    QString m_app, m_dev, m_wrong;
    int m_home = -1;
};

} // namespace

TEST_F(tcNetnsTest, QueryLeavesThroughTheChosenCardOnly) {
    const uint16_t port = 55731;
    // A listener on the card that carries the default route.
    ASSERT_TRUE(enter(m_wrong));
    const int wrong = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    ASSERT_EQ(bind(wrong, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
    ASSERT_TRUE(enter(m_app));

    // The real simulator program, with its script: a rename, then the Modlet leaves.
    QProcess sim;
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sim.start("ip", {"netns", "exec", m_dev, N8SIM_PATH, "--bind", "10.77.0.2", "--port", "0",
                     "--no-gui-peers", "--meter-rate", "0", "--locator-port", QString::number(port),
                     "--locator-script", "rename=Tx Site N8,remove", "--locator-step-ms", "200"});
    ASSERT_TRUE(sim.waitForStarted());
    ASSERT_TRUE(n8test::wait_until(
        [&] { return sim.readAllStandardOutput().contains("answer the locator"); }, 10000));

    tcQ7LocatorClient::destroy();
    tcQ7LocatorClient::configure("10.77.0.1", port);
    tcQ7LocatorClient* client = tcQ7LocatorClient::get_locator_client();
    ASSERT_EQ(client->device(), "n8a0");
    {
        tcLocatorWidgetDlg dlg(nullptr, tcLocatorWidget2::MODE_PICKER, "Select A Device To Add",
                               {});
        tcLocatorWidget2* w = dlg.content();
        w->set_product_filter(n8_filter());
        const tcModelLocator* m = w->model();
        ASSERT_TRUE(n8test::wait_until([&] { return m->rowCount() == 1; }, 10000));
        EXPECT_EQ(tcModelLocator::cell_text(m->row_at(0), tcModelLocator::COL_SERVER_IP),
                  "10.77.0.2");
        EXPECT_EQ(tcModelLocator::cell_text(m->row_at(0), tcModelLocator::COL_IP), "10.77.0.2");
        ASSERT_TRUE(
            n8test::wait_until([&] { return name_at(m, 0x0A4D0002u) == "Tx Site N8"; }, 10000));
        ASSERT_TRUE(n8test::wait_until([&] { return client->devices().size() == 3; }, 10000));
        EXPECT_EQ(m->rowCount(), 1);
    }
    uint8_t buf[2000];
    EXPECT_LT(recv(wrong, buf, sizeof buf, 0), 0) << "a query left through the other card";
    ::close(wrong);
    sim.terminate();
    sim.waitForFinished();
}
