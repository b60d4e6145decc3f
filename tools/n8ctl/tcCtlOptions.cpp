/*
 * Turns the argument list of n8ctl into a tsCtlOptions. ctl_parse walks the arguments once,
 * filling fields and noting which options were given, and then checks the combination as a whole:
 * operand count, options against the command, number of hosts, and where the password comes from.
 * The cross-checks have to wait for the end of the walk because options may stand before or after
 * the command. Host lists are read during the walk, the password file only after the other checks
 * have passed.
 */
#include "tcCtlOptions.h"

#include "tsPresetSummary.h"

#include <QFile>
#include <QTextStream>
#include <algorithm>

namespace {
// The first argument that is not an option must be in this list. A new command also needs its
// operand count in operand_range, and a place in ctl_multi_host if it may run against several
// hosts.
const QStringList COMMANDS = {"params",  "get",  "set", "slots", "take",  "save",    "backup",
                              "restore", "diff", "csv", "watch", "check", "exporter"};

// Operand counts: (least, most); -1 is any number.
void operand_range(const QString& cmd, int* least, int* most) {
    *least = 0;
    *most = 0;
    // A command without a branch here takes no operands, because both bounds start at 0. "get" and
    // "set" need one or more.
    if (cmd == "get" || cmd == "set") {
        *least = 1;
        *most = -1;
    } else if (cmd == "take" || cmd == "backup" || cmd == "restore" || cmd == "csv") {
        *least = *most = 1;
    } else if (cmd == "save" || cmd == "diff") {
        *least = *most = 2;
    }
}

// Appends to the list, so hosts from --host and from several files add up in the order given. An
// unreadable file is a usage error, while an empty one simply adds nothing.
bool read_hosts_file(const QString& path, QStringList* hosts, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QString("cannot read the host list %1").arg(path);
        return false;
    }
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString line = in.readLine().section('#', 0, 0).trimmed();
        if (!line.isEmpty())
            *hosts << line;
    }
    return true;
}

QString a_monitor_option_text() {
    return "--sample, --warning, --critical, --silence-level, --silence-time, --temperature "
           "and --listen go with check and exporter only";
}

// The file is opened without text translation, so the line end is removed by hand below. Reading
// stops after 4096 bytes or the first line end, whichever comes first.
bool read_password_file(const QString& path, QString* password, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QString("cannot read the password file %1").arg(path);
        return false;
    }
    // The first line; the line end an editor adds is not part of the password.
    QByteArray line = f.readLine(4096);
    // Takes off "\n" as well as "\r\n". Spaces stay, as they may belong to the password.
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    *password = QString::fromUtf8(line);
    return true;
}
} // namespace

// Reads the list part by part, each a number or a range, and stores 0-based slots: "1-3,12" gives
// 0, 1, 2, 11. One bad part refuses the whole text; the list may then hold the parts before it, so
// use it only after a true result.
bool ctl_parse_slots(const QString& text, QVector<int>* slot_list) {
    slot_list->clear();
    if (text.trimmed().isEmpty())
        return false;
    for (const QString& part : text.split(',')) {
        const QString p = part.trimmed();
        // ok2 starts true because a single number sets ok1 alone; a range sets both.
        bool ok1 = false, ok2 = true;
        int a = 0, b = 0;
        if (p.contains('-')) {
            // The second half runs to the end of the text, so "1-2-3" leaves "2-3", which is no
            // number and is refused. "-5" fails on its empty first half.
            a = p.section('-', 0, 0).trimmed().toInt(&ok1);
            b = p.section('-', 1).trimmed().toInt(&ok2);
        } else {
            a = b = p.toInt(&ok1);
        }
        // Refuses a reversed range such as 9-1 too, which would otherwise add nothing without a
        // word.
        if (!ok1 || !ok2 || a < 1 || b > tsPresetSummary::NUM_SLOTS || a > b)
            return false;
        for (int n = a; n <= b; ++n)
            *slot_list << n - 1;
    }
    // std::unique removes only neighbours that are equal, so the sort has to come first: "1-3,2"
    // gives 0, 1, 2, 1, then 0, 1, 1, 2, then 0, 1, 2.
    std::sort(slot_list->begin(), slot_list->end());
    slot_list->erase(std::unique(slot_list->begin(), slot_list->end()), slot_list->end());
    return true;
}

// Commands left out here, such as set, take, save and restore, are refused by ctl_parse when more
// than one distinct host is given.
bool ctl_multi_host(const QString& command) {
    return command == "params" || command == "get" || command == "slots" || command == "backup" ||
           command == "diff" || command == "check" || command == "exporter";
}

// Fills *o as it goes, so after a result of -1 or 1 its fields are partly set and not meant for
// use. The has_ flags record that an option was given, which the field alone can't tell when the
// value equals the default. Errors are reported one at a time, the first one found.
int ctl_parse(const QStringList& argv, tsCtlOptions* o, QString* error) {
    QString password_file;
    bool from_option = false;
    bool has_interval = false;
    bool has_meter_port = false;
    bool has_monitor_option = false;
    bool has_listen = false;
    for (int i = 0; i < argv.size(); ++i) {
        const QString& a = argv[i];
        // Takes the next argument whatever it looks like and moves i past it, so the loop does not
        // see it again. That is what lets a negative number follow an option, as in
        // "--silence-level -50".
        auto value = [&](QString* out) {
            if (i + 1 >= argv.size()) {
                *error = a + " needs a value";
                return false;
            }
            *out = argv[++i];
            return true;
        };
        QString v;
        // Ends the walk at once: arguments after the help option are not looked at, but a mistake
        // before it is still reported.
        if (a == "-h" || a == "--help")
            return 1;
        if (a == "--host") {
            if (!value(&v))
                return -1;
            o->hosts << v;
        } else if (a == "--hosts") {
            if (!value(&v) || !read_hosts_file(v, &o->hosts, error))
                return -1;
        } else if (a == "--port") {
            bool ok = false;
            if (!value(&v))
                return -1;
            const int port = v.toInt(&ok);
            if (!ok || port < 1 || port > 65535) {
                *error = "--port needs a number from 1 to 65535";
                return -1;
            }
            o->port = uint16_t(port);
        } else if (a == "--password") {
            if (!value(&o->password))
                return -1;
            from_option = true;
        } else if (a == "--password-file") {
            // Just the path is kept here; the file is read at the end, once the rest of the
            // command line has been accepted.
            if (!value(&password_file))
                return -1;
        } else if (a == "--timeout") {
            bool ok = false;
            if (!value(&v))
                return -1;
            // Written before the range check. That does no harm, since a refused value ends the
            // parse with -1. The upper limit also keeps the later conversion to milliseconds
            // small: 3600 s is 3600000 ms.
            o->timeout_s = v.toInt(&ok);
            if (!ok || o->timeout_s < 1 || o->timeout_s > 3600) {
                *error = "--timeout needs seconds from 1 to 3600";
                return -1;
            }
        } else if (a == "--json") {
            o->json = true;
        } else if (a == "--verbose") {
            o->verbose = true;
        } else if (a == "--raw") {
            o->raw = true;
        } else if (a == "--guru") {
            o->guru = true;
        } else if (a == "--yes") {
            o->yes = true;
        } else if (a == "--meters") {
            o->meters = true;
        } else if (a == "--interval") {
            bool ok = false;
            if (!value(&v))
                return -1;
            o->interval_ms = v.toInt(&ok);
            if (!ok || o->interval_ms < 0 || o->interval_ms > 3600000) {
                *error = "--interval needs milliseconds from 0 to 3600000";
                return -1;
            }
            // Needed because interval_ms is 1000 both by default and when the user asks for 1000,
            // and the option is refused without --meters either way.
            has_interval = true;
        } else if (a == "--meter-port") {
            bool ok = false;
            if (!value(&v))
                return -1;
            o->meter_port = v.toInt(&ok);
            if (!ok || o->meter_port < 1 || o->meter_port > 65535) {
                *error = "--meter-port needs a port from 1 to 65535";
                return -1;
            }
            has_meter_port = true;
        } else if (a == "--backup-dir") {
            if (!value(&o->backup_dir))
                return -1;
        } else if (a == "--slots") {
            if (!value(&v))
                return -1;
            // Unlike the other option errors this one repeats the text given, since a list has
            // many ways to be wrong.
            if (!ctl_parse_slots(v, &o->slot_list)) {
                *error = QString("--slots needs slot numbers from 1 to 160 such as 1-9,12, not "
                                 "\"%1\"")
                             .arg(v);
                return -1;
            }
            o->has_slots = true;
        } else if (const int m = ctl_parse_monitor_option(a, value, &o->monitor, error)) {
            // Here m is not 0: 1 means the option and its value were taken, -1 that *error is
            // already set. With 0 the chain goes on to the tests below. The short forms -w and -c
            // are recognised by that call too.
            if (m < 0)
                return -1;
            has_monitor_option = true;
            if (a == "--listen")
                has_listen = true;
        } else if (a.startsWith("--")) {
            *error = "unknown option " + a;
            return -1;
        } else if (o->command.isEmpty()) {
            // An unknown option with a single dash ends up here as well and is reported as an
            // unknown command.
            if (!COMMANDS.contains(a)) {
                *error = "unknown command " + a;
                return -1;
            }
            o->command = a;
        } else {
            o->args << a;
        }
    }
    if (o->command.isEmpty()) {
        *error = "no command given";
        return -1;
    }
    int least = 0, most = 0;
    operand_range(o->command, &least, &most);
    // A negative upper bound means no limit, so "get A B C" passes with bounds 1 and -1, while
    // "take" with two operands fails with bounds 1 and 1.
    if (o->args.size() < least || (most >= 0 && o->args.size() > most)) {
        *error = QString("%1: wrong number of operands (see --help)").arg(o->command);
        return -1;
    }
    if (o->has_slots && o->command != "backup" && o->command != "restore") {
        *error = "--slots goes with backup and restore only";
        return -1;
    }
    // Past this check, meters and has_interval can only be set for watch, which the next check
    // relies on.
    if ((o->meters || has_interval) && o->command != "watch") {
        *error = "--meters and --interval go with watch only";
        return -1;
    }
    const bool monitor = o->command == "check" || o->command == "exporter";
    // check and exporter read meters without --meters, so they may name a meter port on its own.
    // watch has to ask for the meters first, and --interval without them has nothing to slow down.
    if ((has_interval || (has_meter_port && !monitor)) && !o->meters) {
        *error = "--interval and --meter-port go with watch --meters";
        return -1;
    }
    if (has_monitor_option && !monitor) {
        *error = a_monitor_option_text();
        return -1;
    }
    // By now the command is check or exporter, if a monitor option was given at all, so this turns
    // away check with --listen. The next test is its mirror image for exporter with --sample.
    if (has_listen && o->command != "exporter") {
        *error = "--listen goes with exporter only";
        return -1;
    }
    if (o->monitor.any_check_option && o->command != "check") {
        *error = "--sample goes with check only";
        return -1;
    }
    // Has to come after the walk, as --hosts may name a file that holds no host.
    if (o->hosts.isEmpty())
        o->hosts << "127.0.0.1";
    // Duplicates go before the count is tested, so "set" with the same host given twice still
    // counts as one host. Texts are compared as written: an address and a host name for the same
    // processor remain two hosts.
    o->hosts.removeDuplicates();
    if (o->hosts.size() > 1 && !ctl_multi_host(o->command)) {
        *error = QString("%1 runs against one host only").arg(o->command);
        return -1;
    }
    // from_option is used rather than the password itself, so that an empty --password still
    // counts as given.
    if (from_option && !password_file.isEmpty()) {
        *error = "give --password or --password-file, not both";
        return -1;
    }
    if (!password_file.isEmpty() && !read_password_file(password_file, &o->password, error))
        return -1;
    o->has_password = from_option || !password_file.isEmpty();
    // The environment is the last resort: an option or a password file wins over it without an
    // error, so a script can set the variable once and override it for a single run.
    if (!o->has_password && qEnvironmentVariableIsSet("N8CTL_PASSWORD")) {
        o->password = qEnvironmentVariable("N8CTL_PASSWORD");
        o->has_password = true;
    }
    return 0;
}

// The defaults, ranges and exit codes in this text are typed in by hand. Change it together with
// the default values in tsCtlOptions and tsCtlMonitorOptions, the range checks in ctl_parse,
// ctl_multi_host and teCtlExit, or the help will tell something else than the program does.
QString ctl_help() {
    return QStringLiteral(
        "Usage: n8ctl [OPTIONS] COMMAND ...\n"
        "The Solvane N8 processor from the command line.\n"
        "\n"
        "Options:\n"
        "  --host ADDRESS[:PORT]  the processor (IPv4 address or host name; default 127.0.0.1);\n"
        "                         repeat it for params, get, slots, backup, diff, check and\n"
        "                         exporter\n"
        "  --hosts FILE           more hosts, one a line ('#' starts a comment)\n"
        "  --port PORT            its TCP port (default 55907)\n"
        "  --password TEXT        the access password (also --password-file FILE, or the\n"
        "                         environment variable N8CTL_PASSWORD); never printed\n"
        "  --timeout S            give up connecting, or waiting for an answer, after S\n"
        "                         seconds (default 10)\n"
        "  --json                 one JSON document on standard output (one per line for watch)\n"
        "  --verbose              the link's own messages on standard error\n"
        "\n"
        "Commands:\n"
        "  params                          every preset and global parameter: id, name, type,\n"
        "                                  range, current value text\n"
        "  get NAME|ID ... [--raw]         current values (value text; --raw the stored number)\n"
        "  set NAME|ID=VALUE ... [--raw]   write values, by value text as the screens show it\n"
        "                                  (or a number in the parameter's unit), or --raw;\n"
        "                                  all are checked before the first is sent\n"
        "  slots                           the 160 slot summaries: number, name, lock, CRCs\n"
        "  take SLOT                       recall a slot\n"
        "  save SLOT NAME                  store the running settings (refused for a locked slot)\n"
        "  backup FILE.pkg [--slots LIST]  every valid slot (or LIST, e.g. 1-9,12) into a preset\n"
        "                                  package; with several hosts one package per host\n"
        "  restore FILE.pkg [--slots LIST] [--yes] [--backup-dir DIR]\n"
        "                                  push the package's presets back to their slots, after\n"
        "                                  an automatic backup of the slots it overwrites; a\n"
        "                                  package holds no lock state, so each slot keeps its\n"
        "                                  own: a locked slot is refused (nothing is sent), the\n"
        "                                  others stay unlocked\n"
        "  diff A B                        compare two presets: a preset file, PKG:ENTRY,\n"
        "                                  SLOT:N or live\n"
        "  csv A [--guru]                  a preset as CSV, the preset view's export format\n"
        "  watch [--meters [--interval MS] [--meter-port N]]\n"
        "                                  print every value change as it arrives, until\n"
        "                                  interrupted; --meters also the meter readings, one\n"
        "                                  line (or JSON object) per reading, at most one every\n"
        "                                  MS milliseconds (default 1000; 0 every message the\n"
        "                                  processor sends, about 20 a second). Levels in dBFS,\n"
        "                                  gain reduction in dB (0 none), as the meters read.\n"
        "                                  The processor sends them as UDP datagrams to port\n"
        "                                  60001 (listened on unless N names another port or\n"
        "                                  the port is in use) or inside the connection; both\n"
        "                                  are taken, and standard error says which arrives\n"
        "                                  or why none does\n"
        "  check [--sample S] [-w|--warning S] [-c|--critical S] [--silence-level DB]\n"
        "        [--silence-time W,C] [--temperature W,C] [--meter-port N]\n"
        "                                  a monitoring plugin (Nagios, Icinga, Checkmk):\n"
        "                                  samples the meters for S seconds (default 5) once\n"
        "                                  the processor answers, runs the alarm rules and\n"
        "                                  prints one status line with performance data, such\n"
        "                                  as \"N8 OK - Rock Heavy on air, FM -12.3 dBFS | ...\";\n"
        "                                  exit 0 OK, 1 WARNING, 2 CRITICAL, 3 UNKNOWN (cannot\n"
        "                                  connect, no meters, a usage error). An output below\n"
        "                                  DB dBFS (default -50) is silent; silence is a\n"
        "                                  WARNING after W seconds (default 5, also -w) and\n"
        "                                  CRITICAL after C (default 10, also -c): a silence is\n"
        "                                  only seen for as long as the sample, so sample at\n"
        "                                  least W seconds. Temperature from W,C degrees\n"
        "                                  Celsius (default 70,80) or the processor's own\n"
        "                                  alarm (CRITICAL); the test tone on air is a WARNING\n"
        "                                  (CRITICAL once on for a minute).\n"
        "                                  Several hosts: one line each (NAME: ...), the\n"
        "                                  worst state: CRITICAL, WARNING, UNKNOWN, OK\n"
        "  exporter [--listen ADDRESS:PORT] [--silence-level DB] [--silence-time W,C]\n"
        "           [--temperature W,C] [--meter-port N]\n"
        "                                  a Prometheus exporter for every host given, until\n"
        "                                  interrupted: one link per processor, reconnected as\n"
        "                                  the Remote App does, the meters of all on one UDP\n"
        "                                  port (default 60001) or in their connections, and\n"
        "                                  /metrics in the Prometheus text format (n8_up,\n"
        "                                  n8_level_dbfs, n8_alarm, n8_silence_seconds, ...)\n"
        "                                  on ADDRESS:PORT (default 127.0.0.1:9868; a port\n"
        "                                  alone is on 127.0.0.1). A scrape never waits for a\n"
        "                                  processor. The alarm thresholds as for check\n"
        "\n"
        "A host list line may name the processor after its address: \"10.1.2.3 Studio A\";\n"
        "check and exporter report it by that name.\n"
        "\n"
        "Exit codes: 0 done, 1 usage, 2 cannot connect, no answer or the link dropped, 3\n"
        "refused (access, locked or empty slot, out of range, another unit), 4 bad, damaged\n"
        "or unreadable file. Several hosts: the worst code of all. check has the plugin\n"
        "codes above; exporter exits 2 when it cannot listen.\n");
}
