#pragma once
// "Network Setup": shows the network card the application's datagram sockets use and lets
// the user choose another through "Network Interfaces". The choice takes effect after a
// restart; with the warn flag set, accepting a changed card says so.
//
// Thread contract: GUI thread.

#include "tcVDialog.h"

#include <QString>

class QLabel;

class tcNetConfigDlg : public tcVDialog {
    Q_OBJECT
public:
    static constexpr const char* ANY_NIC = "255.255.255.255";

    // nic_address: the card in use ("NIC_Address"). frameless and grey go on to the
    // adapter list.
    tcNetConfigDlg(QWidget* parent, const QString& nic_address, bool warn, bool frameless,
                   bool grey);

    QString chosen_address() const { return m_chosen; }
    QString original_address() const { return m_original; }
    // The text the address row shows for an address.
    static QString display_text(const QString& address);

public slots:
    void slot_nic_addr();
    void accept() override;

private:
    QString m_original;
    QString m_chosen;
    bool m_warn;
    bool m_frameless;
    bool m_grey;
    QLabel* m_address;
};
