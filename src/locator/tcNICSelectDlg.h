#pragma once
// "Network Interfaces": lists the computer's network adapters that have a usable IPv4
// address and lets the user pick the one connected to the Corvonet-IP network.
//
// The adapters come from QNetworkInterface (description, IPv4 address, mask, MAC) and the
// gateway from the routing table where there is one; tests put their own list in place.
//
// Thread contract: GUI thread.

#include "tcVDialog.h"

#include <QString>
#include <QVector>
#include <functional>

class QComboBox;
class QLabel;

struct tsNetAdapter {
    QString name;        // the system's interface name ("eth0")
    QString description; // what the user reads
    QString address;     // first IPv4 address, dotted; empty when there is none
    QString mask;
    QString mac;
    QString gateway;
    int index = 0; // the system's interface index
    int type = 0;  // QNetworkInterface::InterfaceType
};

class tcNICSelectDlg : public tcVDialog {
    Q_OBJECT
public:
    // false: the list could not be fetched.
    using tfAdapterLister = std::function<bool(QVector<tsNetAdapter>* out)>;

    // frameless: no title bar, dragged by its top band; grey: the grey dialog background.
    tcNICSelectDlg(QWidget* parent, bool frameless, bool grey);

    // Fills the list; runs the dialog when more than one adapter is usable or force is set.
    // The dialog's result, 0 when it was not run or nothing usable was found.
    int ShowNetworkAdapters(bool force);
    // Fills the list without running the dialog: the number of usable adapters (0 after the
    // warning that says why).
    int fill_adapters();

    // The chosen adapter (after acceptance; before, the first usable one).
    const tsNetAdapter& chosen() const { return m_chosen; }
    int valid_count() const { return m_valid; }
    QComboBox* combo() const { return m_combo; }

    // The adapters of this computer.
    static bool system_adapters(QVector<tsNetAdapter>* out);
    // Tests replace the lister; null puts the system's back.
    static void set_adapter_lister(tfAdapterLister lister);
    // A dotted IPv4 address other than 0.0.0.0.
    static bool usable_address(const QString& address);

private slots:
    void slot_okay();
    void slot_current(int index);

private:
    static bool fetch(QVector<tsNetAdapter>* out);
    void show_details(const tsNetAdapter& a);

    QComboBox* m_combo;
    QLabel* m_desc;
    QLabel* m_addr;
    QLabel* m_mask;
    QLabel* m_mac;
    QLabel* m_gateway;
    QLabel* m_numbers;
    QLabel* m_count;
    QVector<tsNetAdapter> m_adapters; // the usable ones, in combo order
    tsNetAdapter m_chosen;
    int m_valid = 0;
};
