#pragma once
// The command line of n8ctl: global options, the command and its own options, the slot lists
// and the exit codes every command shares.

#include "tcCtlMonitorOptions.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <cstdint>

enum teCtlExit : int {
    CTL_OK = 0,
    CTL_USAGE = 1,
    CTL_LINK = 2,    // cannot connect, or the link dropped
    CTL_REFUSED = 3, // access, a locked or empty slot, a value out of range
    CTL_FILE = 4,    // a bad or unreadable file
};

struct tsCtlOptions {
    QStringList hosts; // as given; 127.0.0.1 when none
    uint16_t port = 55907;
    bool has_password = false;
    QString password; // never printed
    int timeout_s = 10;
    bool json = false;
    bool verbose = false;

    QString command;
    QStringList args; // the command's operands
    bool raw = false;
    bool guru = false;
    bool yes = false;
    bool has_slots = false;
    QVector<int> slot_list; // 0-based, sorted, each once
    QString backup_dir;     // restore's automatic backups; empty: the default folder
    bool meters = false;    // watch: meter readings too
    int interval_ms = 1000; // watch --meters: at most one reading this often; 0 every one
    // watch --meters: the UDP port to listen on for meter datagrams; the processor sends to
    // 60001, another port serves where something forwards them.
    int meter_port = 60001;
    tsCtlMonitorOptions monitor; // check and exporter
};

// Parses argv (without the program name). 0: run; 1: help was asked for; -1: a usage error,
// described in *error. Reads the password file and N8CTL_PASSWORD as the options say.
int ctl_parse(const QStringList& argv, tsCtlOptions* options, QString* error);

// "1-9,12" as 0-based slot_list, sorted and each once; false for anything else or a slot outside
// 1..160.
bool ctl_parse_slots(const QString& text, QVector<int>* slot_list);

// The --help text.
QString ctl_help();

// Commands that run against every host given.
bool ctl_multi_host(const QString& command);
