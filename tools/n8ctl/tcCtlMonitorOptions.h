#pragma once
// The options of check and exporter: how long check samples, the alarm thresholds, where the
// exporter listens. Parsed beside the common options of n8ctl.

#include <QString>
#include <functional>

struct tsCtlMonitorOptions {
    int sample_s = 5;                  // check: seconds of meters to sample
    QString listen = "127.0.0.1:9868"; // exporter: ADDRESS:PORT for HTTP
    // The alarm thresholds; negative where not given (the rules' defaults hold).
    double silence_level_db = 1;           // dBFS below which an output is silent (1: not given)
    double silence_warning_s = -1;         // silence this long is a warning
    double silence_critical_s = -1;        // and this long critical
    double temperature_warning_c = -1000;  // at or above: warning (-1000: not given)
    double temperature_critical_c = -1000; // at or above: critical
    bool any_check_option = false;         // --sample was given
};

// One command-line option, when it is one of these: 1 taken, 0 not ours, -1 a usage error in
// *error. value(out) takes the option's value (false when none follows).
int ctl_parse_monitor_option(const QString& option, const std::function<bool(QString*)>& value,
                             tsCtlMonitorOptions* o, QString* error);

// "ADDRESS:PORT", ":PORT" or "PORT" (loopback) into its parts; false when it is none of them.
bool ctl_parse_listen(const QString& text, QString* address, int* port);
