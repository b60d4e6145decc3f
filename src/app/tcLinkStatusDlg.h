#pragma once
// "Link Status": what the link to the processor is doing, refreshed once a second - the
// connection and how long it has been in its state, the processor's address, reconnects and
// why the last connection ended, the meter stream's age, rate, path and drops, the bytes and
// frames each way, the last round trip and the GUI-to-GUI peers heard.
//
// Thread contract: GUI thread only. The view function reads counters that the link threads
// write without locks (tcLinkHealth).

#include "tcLinkHealth.h"
#include "tcLinkPeers.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QLabel;
class QTimer;

// One look at the link, as the main window assembles it.
struct tsLinkStatusView {
    enum teLevel { LEVEL_RED = 0, LEVEL_GREEN = 1, LEVEL_AMBER = 2 };
    int level = LEVEL_RED;
    QString state_text; // status line 1 ("Online", "No reply", ...)
    bool tcp_up = false;
    uint32_t in_state_ms = 0; // time in the current link state
    uint32_t tcp_ms = 0;      // time in the current TCP state (connected or not)
    QString address;          // processor address text
    uint16_t port = 0;        // processor TCP port
    tcLinkHealth::tsCounters counters;
    uint32_t meter_age_ms = UINT32_MAX; // UINT32_MAX: none on this connection
    double meter_rate = 0;
    QString meters_path; // "UDP port 60001", "TCP (meters frames on the connection)", "none ..."
    std::vector<tsLinkPeerSeen> peers;
    QString peer_channel; // the GUI-to-GUI channel's datagram counters; empty: no channel
    // Each alarm rule's state, in tcStationAlarms rule order; empty: none watched.
    QStringList alarm_states;
};

class tcLinkStatusDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int REFRESH_MS = 1000;
    using tfView = std::function<tsLinkStatusView()>;

    explicit tcLinkStatusDlg(tfView view, QWidget* parent = nullptr);

    // Reads the view again and shows it (the timer calls it once a second).
    void refresh();
    // Row captions and values as shown, "caption value" per line (tests).
    QString text() const;
    // The texts of one view, in row order: {caption, value}.
    static std::vector<std::pair<QString, QString>> rows(const tsLinkStatusView& v);
    static QString level_colour(int level);

private:
    tfView m_view;
    QLabel* m_lamp = nullptr;
    QLabel* m_state = nullptr;
    std::vector<QLabel*> m_captions;
    std::vector<QLabel*> m_values;
    QTimer* m_timer = nullptr;
};
