// n8key: the security key that clears a Solvane N8's access passwords, for the service desk.
//
//   n8key [--secret-file FILE] MAC
//
// The service secret is read from FILE, or from the first line of standard input, never from
// the command line (where any user of the machine could read it). Prints the 8-character key.
#include "tcSecurityKey.h"

#include <QFile>
#include <cstdio>
#include <cstring>

namespace {

int usage() {
    std::fprintf(stderr, "usage: n8key [--secret-file FILE] MAC\n"
                         "  prints the security key of the password clear for the co-processor\n"
                         "  MAC address; the service secret comes from FILE or standard input\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    QString mac, secret_file;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--secret-file") == 0 && i + 1 < argc)
            secret_file = QString::fromLocal8Bit(argv[++i]);
        else if (std::strcmp(argv[i], "--help") == 0 || argv[i][0] == '-' || !mac.isEmpty())
            return usage();
        else
            mac = QString::fromLocal8Bit(argv[i]);
    }
    if (mac.isEmpty())
        return usage();
    if (tcSecurityKey::normalise_mac(mac).isEmpty()) {
        std::fprintf(stderr, "n8key: not a MAC address: %s\n", mac.toLocal8Bit().constData());
        return 1;
    }
    QByteArray secret;
    if (!secret_file.isEmpty()) {
        QFile f(secret_file);
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "n8key: cannot read %s\n", secret_file.toLocal8Bit().constData());
            return 1;
        }
        secret = f.readLine();
    } else {
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly))
            return 1;
        secret = in.readLine();
    }
    // The line's end is not part of the secret (as the application's setting holds it).
    while (secret.endsWith('\n') || secret.endsWith('\r'))
        secret.chop(1);
    if (secret.isEmpty()) {
        std::fprintf(stderr, "n8key: the service secret is empty\n");
        return 1;
    }
    std::printf("%s\n", tcSecurityKey::make(mac, secret).toLatin1().constData());
    return 0;
}
