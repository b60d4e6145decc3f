/*
 * Shows a snapshot of the link as a lamp, a headline and a grid of captions and values. The
 * constructor lays the grid out once from an empty view; after that a timer calls refresh(), which
 * fetches a new view, turns it into texts with rows() and writes them into the existing labels by
 * position. This works because rows() gives the same rows in the same order for every view. text()
 * reads back what the labels hold.
 */
#include "tcLinkStatusDlg.h"

#include "tcStationAlarms.h"
#include "tcVStyle.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariant>

namespace {

QString seconds(uint32_t ms) {
    // Below a minute tenths are shown, then minutes and seconds, then hours and minutes: 1500
    // gives "1.5 s", 125000 gives "2 min 05 s" and 3725000 gives "1 h 02 min". The last form drops
    // the remaining seconds.
    if (ms < 60000)
        return QString::asprintf("%.1f s", ms / 1000.0);
    const uint32_t s = ms / 1000;
    if (s < 3600)
        return QString::asprintf("%u min %02u s", s / 60, s % 60);
    return QString::asprintf("%u h %02u min", s / 3600, (s / 60) % 60);
}

QString count_pair(uint64_t frames, uint64_t bytes) {
    return QString("%1 frames, %2 bytes").arg(frames).arg(bytes);
}

} // namespace

tcLinkStatusDlg::tcLinkStatusDlg(tfView view, QWidget* parent)
    : QDialog(parent), m_view(std::move(view)) {
    setWindowTitle("Link Status");
    setStyleSheet(tcVStyle::dialog_background() + tcVStyle::push_button(true) +
                  "QLabel { background-color: transparent; font: 14px; color: " + tcVStyle::fg() +
                  "; } QLabel[caption=\"true\"] { color: #A0A8B0; }");
    auto* outer = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    m_lamp = new QLabel(this);
    m_lamp->setFixedSize(18, 18);
    m_state = new QLabel(this);
    m_state->setStyleSheet("QLabel { font: bold 18px; }");
    head->addWidget(m_lamp);
    head->addWidget(m_state, 1);
    outer->addLayout(head);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    // An empty view is enough here, as just the captions and the number of rows are used. The
    // value labels stay blank until the refresh() at the end.
    const auto shape = rows(tsLinkStatusView());
    for (size_t r = 0; r < shape.size(); ++r) {
        auto* caption = new QLabel(shape[r].first, this);
        // This property is what the QLabel[caption="true"] rule in the style sheet above matches;
        // without it captions would take the colour of the values.
        caption->setProperty("caption", QVariant(true));
        auto* value = new QLabel(this);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(caption, int(r), 0, Qt::AlignRight | Qt::AlignTop);
        grid->addWidget(value, int(r), 1, Qt::AlignLeft | Qt::AlignTop);
        m_captions.push_back(caption);
        m_values.push_back(value);
    }
    grid->setColumnMinimumWidth(1, 300);
    outer->addLayout(grid);
    auto* close = new QPushButton("Close", this);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    outer->addWidget(close, 0, Qt::AlignRight);

    m_timer = new QTimer(this);
    m_timer->setInterval(REFRESH_MS);
    connect(m_timer, &QTimer::timeout, this, &tcLinkStatusDlg::refresh);
    m_timer->start();
    // Fills the labels at once, so the dialog does not open blank and wait for the first timer
    // tick.
    refresh();
}

QString tcLinkStatusDlg::level_colour(int level) {
    switch (level) {
    case tsLinkStatusView::LEVEL_GREEN:
        return "#30D050";
    case tsLinkStatusView::LEVEL_AMBER:
        return "#FFB020";
    // Red also covers a level outside the enum.
    default:
        return "#F03030";
    }
}

std::vector<std::pair<QString, QString>> tcLinkStatusDlg::rows(const tsLinkStatusView& v) {
    // Labels are matched to these rows by index, so a new row must be added whatever the view
    // holds. A condition may change a row's text but not whether the row exists.
    const tcLinkHealth::tsCounters& c = v.counters;
    std::vector<std::pair<QString, QString>> r;
    r.emplace_back(
        "TCP connection:",
        QString("%1 for %2").arg(v.tcp_up ? "connected" : "not connected").arg(seconds(v.tcp_ms)));
    r.emplace_back("Processor:", v.address.isEmpty()
                                     ? QString("none selected")
                                     : QString("%1 port %2").arg(v.address).arg(v.port));
    // The first connection is not a reconnect: 3 connects show as 2. The test keeps a count of 0
    // from going below zero.
    r.emplace_back("Reconnects:", QString::number(c.connects > 0 ? c.connects - 1 : 0));
    r.emplace_back("Last disconnect:",
                   c.last_reason.empty() ? QString("none") : QString::fromStdString(c.last_reason));
    // The marker has to be caught before seconds() sees it, which would print it as an age of
    // "1193 h 02 min".
    r.emplace_back("Meter messages:", v.meter_age_ms == UINT32_MAX
                                          ? QString("none yet")
                                          : QString("%1 old, %2 a second")
                                                .arg(seconds(v.meter_age_ms))
                                                .arg(QString::number(v.meter_rate, 'f', 1)));
    r.emplace_back("Meters path:", v.meters_path);
    r.emplace_back("Datagrams dropped:", QString("%1 for an old request, %2 from another sender, "
                                                 "%3 malformed")
                                             .arg(c.dropped_tag)
                                             .arg(c.dropped_sender)
                                             .arg(c.dropped_other));
    r.emplace_back("Sent:", count_pair(c.frames_out, c.bytes_out));
    r.emplace_back("Received:", count_pair(c.frames_in, c.bytes_in));
    // A negative time means there is no measurement to show, while 0 is shown as "0 ms".
    r.emplace_back("Last round trip:",
                   c.rtt_ms < 0 ? QString("---") : QString("%1 ms").arg(c.rtt_ms));
    // One row per alarm rule, always there (the rows are fixed when the dialog is built).
    for (int rule = 0; rule < tcStationAlarms::RULES; ++rule)
        r.emplace_back(QString::fromLatin1(tcStationAlarms::rule_title(rule)) + ":",
                       rule < v.alarm_states.size() ? v.alarm_states[rule]
                                                    : QString("not watched"));
    // All peers share one row, a line for each, so peers coming and going change that row's height
    // and not the number of rows.
    QStringList peers;
    for (const tsLinkPeerSeen& p : v.peers)
        peers << QString("%1, heard %2 ago")
                     .arg(QString::fromStdString(p.name))
                     .arg(seconds(p.last_heard_ms));
    // The rows are fixed when the dialog is built, so this one is always there.
    r.emplace_back("GUI-to-GUI datagrams:",
                   v.peer_channel.isEmpty() ? QString("no channel") : v.peer_channel);
    r.emplace_back("GUI peers heard:", peers.isEmpty() ? QString("none") : peers.join('\n'));
    return r;
}

void tcLinkStatusDlg::refresh() {
    // Without a view function the dialog shows the defaults: a red lamp and "not connected".
    const tsLinkStatusView v = m_view ? m_view() : tsLinkStatusView();
    // The radius is half of the lamp's fixed 18 pixels, which makes the square label a circle.
    m_lamp->setStyleSheet(QString("QLabel { background-color: %1; border-radius: 9px; "
                                  "border: 1px solid #101010; }")
                              .arg(level_colour(v.level)));
    // Both texts go into one arg() call, so a "%2" inside the state text would not be taken for a
    // placeholder.
    m_state->setText(QString("%1 for %2").arg(v.state_text, seconds(v.in_state_ms)));
    // This replaces the label's whole style sheet, so the bold font set in the constructor has to
    // be repeated with the colour.
    m_state->setStyleSheet(
        QString("QLabel { font: bold 18px; color: %1; }").arg(level_colour(v.level)));
    const auto r = rows(v);
    for (size_t i = 0; i < r.size() && i < m_values.size(); ++i)
        m_values[i]->setText(r[i].second);
}

QString tcLinkStatusDlg::text() const {
    QStringList lines;
    // Taken from the labels, so it gives the state of the last refresh() and does not read the
    // view again.
    lines << m_state->text();
    for (size_t i = 0; i < m_values.size(); ++i)
        lines << m_captions[i]->text() + " " + m_values[i]->text();
    return lines.join('\n');
}
