/*
 * Turns a step list into the bytes of an upgrade script in a single pass. Each line is split into
 * a keyword and its arguments, checked, and appended as blocks that tcLbnScript formats. File
 * contents go in as a blob block ahead of the step that uses them, and the pass remembers whether
 * a blob exists so that "-" can refer to it. The first bad line ends the build with its number and
 * a reason, and no partial script is returned.
 */
#include "tcLbnBuilder.h"

#include "tcLbnScript.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// The folder file a step names, refused when it would lead outside the folder, also through a
// symbolic link, or is not a plain file (a pipe would block the build, a device never ends).
bool read_folder_file(const QString& folder, const QString& name, QByteArray* out, QString* error) {
    const QString base = QDir::cleanPath(QDir(folder).absolutePath());
    const QString path = QDir::cleanPath(base + QLatin1Char('/') + name);
    // cleanPath has already folded ".." away, so a prefix test is enough. The slash at the end
    // matters: with the folder /a/up, "../up2/x" becomes /a/up2/x, which starts with /a/up but not
    // with /a/up/.
    if (QDir::isAbsolutePath(name) || !path.startsWith(base + QLatin1Char('/'))) {
        *error = QStringLiteral("%1 is outside the folder").arg(name);
        return false;
    }
    const QFileInfo info(path);
    // A missing file has no canonical path, so it skips the link checks and gets its error from
    // open() below.
    if (info.exists()) {
        // The base is resolved too, because the folder itself may be reached through a link.
        const QString real_base = QFileInfo(base).canonicalFilePath();
        const QString real = info.canonicalFilePath();
        if (real_base.isEmpty() || !real.startsWith(real_base + QLatin1Char('/'))) {
            *error = QStringLiteral("%1 is a link to outside the folder").arg(name);
            return false;
        }
        if (!QFileInfo(real).isFile()) {
            *error = QStringLiteral("%1 is not a plain file").arg(name);
            return false;
        }
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, f.errorString());
        return false;
    }
    *out = f.readAll();
    return true;
}

// The loader saves below the user data folder only: a target must be a relative path that
// stays below it.
bool save_target_ok(const QByteArray& target) {
    const QString t = QString::fromUtf8(target);
    // A colon in second place catches drive forms such as "C:x", which isDir-style tests on Unix
    // would take as relative.
    if (t.isEmpty() || QDir::isAbsolutePath(t) || t.startsWith(QLatin1Char('\\')) ||
        (t.size() >= 2 && t.at(1) == QLatin1Char(':')))
        return false;
    // Both separators split, so "a\..\b" is refused on every platform; whole parts are compared,
    // so "a..b" passes.
    for (const QString& part : t.split(QRegularExpression(QStringLiteral("[/\\\\]")))) {
        if (part == QLatin1String(".."))
            return false;
    }
    return true;
}

} // namespace

tsLbnBuildResult lbn_build(const QString& folder, const QByteArray& steps,
                           const QByteArray& header) {
    tsLbnBuildResult r;
    QByteArray out = tcLbnScript::header_line(header);
    bool have_blob = false;
    int lineno = 0;
    for (QByteArray raw : steps.split('\n')) {
        // Blank and comment lines count too, so the number in an error matches the line in the
        // step file.
        ++lineno;
        if (raw.endsWith('\r'))
            raw.chop(1);
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        // Only the first space splits: "FPUT a.bin /opt/a.bin" gives the keyword "FPUT" and the
        // rest "a.bin /opt/a.bin".
        const int sp = line.indexOf(' ');
        const QByteArray kw = sp < 0 ? line : line.left(sp);
        const QByteArray rest = sp < 0 ? QByteArray() : line.mid(sp + 1).trimmed();
        auto fail = [&](const QString& why) {
            r.error = QStringLiteral("line %1: %2").arg(lineno).arg(why);
            return r;
        };
        if (kw == "REBOOT") {
            out += tcLbnScript::reboot_block();
        } else if (kw == "MSG" || kw == "MKDIR" || kw == "RMDIR" || kw == "FDEL" || kw == "EXEC" ||
                   kw == "FGET" || kw == "DELAY") {
            if (rest.isEmpty())
                return fail(QStringLiteral("%1 needs an argument").arg(QString::fromLatin1(kw)));
            if (kw == "DELAY") {
                bool ok = false;
                // The number is parsed only to check it; the block gets the text as written. 0
                // passes, "1.5" and "-1" do not.
                const int s = rest.toInt(&ok);
                if (!ok || s < 0)
                    return fail(QStringLiteral("DELAY needs whole seconds"));
            }
            out += tcLbnScript::block(kw, {rest});
            if (kw == "FGET")
                have_blob = true;
        } else if (kw == "CHMOD") {
            const int s2 = rest.indexOf(' ');
            bool ok = false;
            const QByteArray mode = s2 < 0 ? rest : rest.left(s2);
            // Base 8 accepts "755" and rejects "789". As rest is trimmed, a space found in it has
            // a path after it.
            mode.toUInt(&ok, 8);
            if (s2 < 0 || !ok)
                return fail(QStringLiteral("CHMOD needs an octal mode and a path"));
            out += tcLbnScript::block("CHMOD", {mode, rest.mid(s2 + 1).trimmed()});
        } else if (kw == "FPUT" || kw == "SAVE") {
            // The file name ends at the first space and so cannot contain one, while the target
            // may.
            const int s2 = rest.indexOf(' ');
            if (s2 < 0)
                return fail(
                    QStringLiteral("%1 needs a file and a path").arg(QString::fromLatin1(kw)));
            const QByteArray file = rest.left(s2);
            const QByteArray target = rest.mid(s2 + 1).trimmed();
            if (kw == "SAVE" && !save_target_ok(target))
                return fail(QStringLiteral("SAVE %1 leads outside the user data folder")
                                .arg(QString::fromUtf8(target)));
            if (file == "-") {
                // "-" adds no blob of its own, so an earlier FPUT, SAVE or FGET must have supplied
                // one.
                if (!have_blob)
                    return fail(QStringLiteral("\"-\" but no blob before"));
            } else {
                QByteArray data;
                QString why;
                if (!read_folder_file(folder, QString::fromUtf8(file), &data, &why))
                    return fail(why);
                out += tcLbnScript::blob_block(data);
                have_blob = true;
            }
            out += tcLbnScript::block(kw, {target});
        } else {
            return fail(QStringLiteral("unknown step %1").arg(QString::fromUtf8(kw)));
        }
    }
    r.ok = true;
    // The script is handed over only here, so a failed result carries an empty one.
    r.script = out;
    return r;
}
