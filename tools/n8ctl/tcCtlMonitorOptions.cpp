/*
 * Turns the listen address, sample time and alarm threshold options into fields of
 * tsCtlMonitorOptions. ctl_parse offers ctl_parse_monitor_option the arguments it has no branch of
 * its own for; a match pulls its value through the callback, and the result tells ctl_parse to go
 * on, to stop with the text in *error, or to try the argument as something else. Whether an option
 * suits the command is judged later, in ctl_parse.
 */
#include "tcCtlMonitorOptions.h"

#include <QHostAddress>
#include <QStringList>

namespace {
bool number(const QString& text, double least, double most, double* out) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || v < least || v > most)
        return false;
    *out = v;
    return true;
}
// "W,C" or "C" (both the same); W at most C.
bool pair(const QString& text, double least, double most, double* w, double* c) {
    // "5,10" gives 5 and 10; "70" is one part, first and last at once, so both become 70. "10,5"
    // and "1,2,3" are refused. *w may already be written when the result is false, so the caller
    // passes locals.
    const QStringList parts = text.split(',');
    return parts.size() <= 2 && number(parts[0], least, most, w) &&
           number(parts.back(), least, most, c) && *w <= *c;
}
} // namespace

bool ctl_parse_listen(const QString& text, QString* address, int* port) {
    QString host = "127.0.0.1";
    QString p = text;
    if (text.contains(':')) {
        host = text.section(':', 0, -2);
        p = text.section(':', -1);
        if (host.isEmpty())
            host = "127.0.0.1";
    }
    bool ok = false;
    const int n = p.toInt(&ok);
    QHostAddress a;
    if (!ok || n < 0 || n > 65535 || !a.setAddress(host) ||
        a.protocol() != QAbstractSocket::IPv4Protocol)
        return false;
    *address = a.toString();
    *port = n;
    return true;
}

int ctl_parse_monitor_option(const QString& a, const std::function<bool(QString*)>& value,
                             tsCtlMonitorOptions* o, QString* error) {
    QString v;
    double d = 0;
    if (a == "--sample") {
        if (!value(&v))
            return -1;
        if (!number(v, 1, 3600, &d)) {
            *error = "--sample needs seconds from 1 to 3600";
            return -1;
        }
        // The fraction is cut off: 2.9 samples for 2 seconds.
        o->sample_s = int(d);
        o->any_check_option = true;
    } else if (a == "--listen") {
        QString addr;
        int port = 0;
        if (!value(&v))
            return -1;
        if (!ctl_parse_listen(v, &addr, &port)) {
            *error = QString("--listen needs ADDRESS:PORT with an IPv4 address, not \"%1\"").arg(v);
            return -1;
        }
        o->listen = v;
    } else if (a == "--silence-level") {
        if (!value(&v))
            return -1;
        if (!number(v, -63.75, 0, &o->silence_level_db)) {
            *error = "--silence-level needs dBFS from -63.75 to 0";
            return -1;
        }
    } else if (a == "--silence-time" || a == "--temperature") {
        const bool silence = a == "--silence-time";
        if (!value(&v))
            return -1;
        double w = 0, c = 0;
        if (!pair(v, silence ? 0 : -50, silence ? 86400 : 200, &w, &c)) {
            *error = silence ? "--silence-time needs WARNING,CRITICAL in seconds (such as 5,10) "
                               "or one value for both"
                             : "--temperature needs WARNING,CRITICAL in degrees Celsius (such as "
                               "70,80) or one value for both";
            return -1;
        }
        (silence ? o->silence_warning_s : o->temperature_warning_c) = w;
        (silence ? o->silence_critical_s : o->temperature_critical_c) = c;
    } else if (a == "--warning" || a == "-w" || a == "--critical" || a == "-c") {
        // The plugin convention: the warning and critical times of a silence.
        const bool warn = a == "--warning" || a == "-w";
        if (!value(&v))
            return -1;
        // Warning and critical are not compared here, since they come as separate options in
        // either order; tcCtlRules::config brings them together.
        if (!number(v, 0, 86400, warn ? &o->silence_warning_s : &o->silence_critical_s)) {
            *error = QString("%1 needs seconds of silence from 0 to 86400").arg(a);
            return -1;
        }
    } else {
        return 0;
    }
    return 1;
}
