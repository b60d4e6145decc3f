/*
 * Gathers the computer's network adapters, keeps those with a usable IPv4 address and lets the
 * user pick one in a combo box. fill_adapters loads m_adapters and the combo in the same order, so
 * a combo index is also an index into m_adapters, which slot_current uses to show the details. On
 * OK, slot_okay fetches the adapters again and finds the picked one by its address. Both fetches
 * go through fetch, which asks the installed lister or, without one, the system.
 */
#include "tcNICSelectDlg.h"

#include "tcTouchy.h"
#include "tcVStyle.h"

#include <QComboBox>
#include <QDebug>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QLabel>
#include <QNetworkInterface>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Shared by all instances of the dialog; while it is empty, fetch uses system_adapters.
tcNICSelectDlg::tfAdapterLister g_lister;

// Default gateways per interface name from the Linux routing table; empty elsewhere.
QHash<QString, QString> default_gateways() {
    QHash<QString, QString> out;
    QFile f(QStringLiteral("/proc/net/route"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return out;
    f.readLine(); // the column heads
    while (!f.atEnd()) {
        const QList<QByteArray> cols = f.readLine().simplified().split(' ');
        // The first three columns are interface, destination and gateway, the last two in
        // hexadecimal. Destination 00000000 marks a default route; other routes are skipped.
        if (cols.size() < 3 || cols[1] != "00000000")
            continue;
        bool ok = false;
        const quint32 gw = cols[2].toUInt(&ok, 16); // network order read as little-endian
        // A gateway of 0 belongs to a default route that goes straight out of the interface, so
        // there is no address to show.
        if (!ok || gw == 0)
            continue;
        // The lowest byte is the first part of the address: 0100A8C0 gives 192.168.0.1. A later
        // default route of the same interface replaces an earlier one.
        out.insert(QString::fromLatin1(cols[0]),
                   QString::asprintf("%u.%u.%u.%u", gw & 0xFF, (gw >> 8) & 0xFF, (gw >> 16) & 0xFF,
                                     gw >> 24));
    }
    return out;
}
} // namespace

bool tcNICSelectDlg::system_adapters(QVector<tsNetAdapter>* out) {
    const QList<QNetworkInterface> all = QNetworkInterface::allInterfaces();
    // An empty list counts as a failed fetch, which fill_adapters reports with a different warning
    // than a list without usable adapters.
    if (all.isEmpty())
        return false;
    const QHash<QString, QString> gateways = default_gateways();
    for (const QNetworkInterface& nic : all) {
        tsNetAdapter a;
        a.name = nic.name();
        a.description = nic.humanReadableName();
        a.mac = nic.hardwareAddress();
        a.index = nic.index();
        a.type = int(nic.type());
        a.gateway = gateways.value(nic.name());
        // Only the first IPv4 address counts. An adapter without one is still listed, with address
        // and mask empty, and is dropped later by usable_address.
        for (const QNetworkAddressEntry& e : nic.addressEntries()) {
            if (e.ip().protocol() == QAbstractSocket::IPv4Protocol) {
                a.address = e.ip().toString();
                a.mask = e.netmask().toString();
                break;
            }
        }
        out->push_back(a);
    }
    return true;
}

void tcNICSelectDlg::set_adapter_lister(tfAdapterLister lister) {
    g_lister = std::move(lister);
}

bool tcNICSelectDlg::fetch(QVector<tsNetAdapter>* out) {
    out->clear();
    return g_lister ? g_lister(out) : system_adapters(out);
}

// Three dots are required so that only the full four-part form passes, whatever shorter form the
// parser may take. An empty text already fails the protocol test.
bool tcNICSelectDlg::usable_address(const QString& address) {
    const QHostAddress a(address);
    return a.protocol() == QAbstractSocket::IPv4Protocol && address.count('.') == 3 &&
           a.toIPv4Address() != 0;
}

tcNICSelectDlg::tcNICSelectDlg(QWidget* parent, bool frameless, bool grey)
    : tcVDialog(parent, frameless ? Qt::Dialog | Qt::FramelessWindowHint : Qt::Dialog) {
    setWindowTitle("Network Interfaces");
    set_drag_flags(frameless, frameless);
    setStyleSheet(tcVStyle::dialog_background(grey) + tcVStyle::label() + tcVStyle::combo_box() +
                  tcVStyle::push_button(true));

    auto* prompt = new QLabel("Please select the interface connected to the CVIP network.", this);
    m_combo = new QComboBox(this);
    m_combo->setObjectName("nic_combo");
    m_combo->setMinimumWidth(360);
    // Makes an empty value label whose text can be selected with the mouse for copying.
    auto value = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(name);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return l;
    };
    m_desc = value("nic_description");
    m_addr = value("nic_address");
    m_mask = value("nic_mask");
    m_mac = value("nic_mac");
    m_gateway = value("nic_gateway");
    m_numbers = value("nic_numbers");
    m_count = value("nic_count");

    auto* grid = new QGridLayout;
    int row = 0;
    // Only the first entry spells out the pair type; the others are converted to it. m_count is
    // not in this grid but beside the buttons.
    for (auto [caption, label] : {std::pair<const char*, QLabel*>{"Description:", m_desc},
                                  {"IP Address:", m_addr},
                                  {"Subnet Mask:", m_mask},
                                  {"MAC Address:", m_mac},
                                  {"Gateway:", m_gateway},
                                  {"Index / Type:", m_numbers}}) {
        grid->addWidget(new QLabel(caption, this), row, 0);
        grid->addWidget(label, row++, 1);
    }

    auto* okay = new QPushButton("OK", this);
    okay->setObjectName("ok_btn");
    okay->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("cancel_btn");
    connect(okay, &QPushButton::clicked, this, &tcNICSelectDlg::slot_okay);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &tcNICSelectDlg::slot_current);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_count);
    buttons->addStretch(1);
    buttons->addWidget(okay);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    // Without a title bar the window title would not be visible, so it is repeated as a label.
    if (frameless) {
        auto* title = new QLabel(windowTitle(), this);
        title->setAlignment(Qt::AlignCenter);
        layout->addWidget(title);
    }
    layout->addWidget(prompt);
    layout->addWidget(m_combo);
    layout->addLayout(grid);
    layout->addLayout(buttons);
}

void tcNICSelectDlg::show_details(const tsNetAdapter& a) {
    m_desc->setText(a.description);
    m_addr->setText(a.address);
    m_mask->setText(a.mask);
    m_mac->setText(a.mac);
    m_gateway->setText(a.gateway);
    m_numbers->setText(QString("%1 / %2").arg(a.index).arg(a.type));
}

void tcNICSelectDlg::slot_current(int index) {
    // The combo reports -1 when it has no current item; the details then stay as they are.
    if (index >= 0 && index < m_adapters.size())
        show_details(m_adapters[index]);
}

// With one usable adapter and no force the result is 0, the same as after Cancel, but chosen()
// already holds that adapter. valid_count() tells this case from the one where nothing was found.
int tcNICSelectDlg::ShowNetworkAdapters(bool force) {
    if (fill_adapters() == 0)
        return 0;
    if (m_valid > 1 || force)
        return exec();
    return 0;
}

int tcNICSelectDlg::fill_adapters() {
    {
        // Unblocked, clearing and filling the combo would call slot_current while m_adapters does
        // not yet match it.
        const QSignalBlocker block(m_combo);
        m_combo->clear();
    }
    m_adapters.clear();
    m_valid = 0;
    QVector<tsNetAdapter> all;
    if (!fetch(&all)) {
        qWarning().noquote() << "No Adapters Found";
        touchy_warning(this, "Warning",
                       "No Adapters Found! Please check if Network hardware is installed.");
        return 0;
    }
    for (const tsNetAdapter& a : all) {
        if (!usable_address(a.address)) {
            qInfo().noquote() << QString("Adapter has No/Invalid IP Address [%1]- %2")
                                     .arg(a.address, a.description);
            continue;
        }
        qInfo().noquote() << QString("Found [%1] - %2").arg(a.address, a.description);
        if (m_adapters.isEmpty())
            m_chosen = a;
        m_adapters.push_back(a);
        const QSignalBlocker block(m_combo);
        // The address goes in as item data as well, because slot_okay looks the adapter up by it
        // and not by the visible text.
        m_combo->addItem(QString("%1 [%2]").arg(a.description, a.address), a.address);
    }
    m_valid = m_adapters.size();
    if (m_valid == 0) {
        qWarning().noquote() << "No valid adapter Found.";
        touchy_warning(this, "Warning",
                       "No valid adapter Found. Check Network Adapter Configuration");
        return 0;
    }
    m_count->setText(QString("%1 adapter%2").arg(m_valid).arg(m_valid == 1 ? "" : "s"));
    // The first item added to an empty combo becomes current while its signals are blocked, so
    // this call need not emit a change. The details are therefore filled in directly.
    m_combo->setCurrentIndex(0);
    show_details(m_adapters.first());
    return m_valid;
}

void tcNICSelectDlg::slot_okay() {
    QVector<tsNetAdapter> all;
    if (!fetch(&all)) {
        touchy_warning(this, "Warning", "Failed to Retrieve Network Adapter Details");
        return;
    }
    const QString wanted = m_combo->currentData().toString();
    // If the adapter has gone since the list was shown, the result still carries the picked
    // address, with its other fields at their defaults. After a failed fetch, by contrast, the
    // dialog stays open and m_chosen is unchanged.
    m_chosen = tsNetAdapter();
    m_chosen.address = wanted;
    for (const tsNetAdapter& a : all) {
        if (a.address == wanted) {
            m_chosen = a;
            break;
        }
    }
    accept();
}
