#include "tcPresetBackup.h"

#include "tcApIfaceHost.h"
#include "tcPresetFile.h"
#include "tcPresetIndex.h"
#include "tcPresetPackage.h"
#include "tcPresetText.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <algorithm>

namespace {
QString name_of(const tsPresetSummary& s) {
    char name[tsPresetSummary::NAME_LEN + 1];
    s.name_text(name);
    return QString::fromLatin1(name);
}

bool fail(QString* why, const QString& text) {
    if (why)
        *why = text;
    return false;
}

uint32_t now_s() {
    return uint32_t(QDateTime::currentSecsSinceEpoch() & 0xFFFFFFFFu);
}

bool same_values(const tsSettingsCrcs& a, const tsSettingsCrcs& b) {
    return a.normal.crc == b.normal.crc && a.follow.crc == b.follow.crc &&
           a.secret.crc == b.secret.crc && a.normal.count == b.normal.count &&
           a.follow.count == b.follow.count && a.secret.count == b.secret.count;
}
} // namespace

QString tcPresetBackup::backup_name(const QString& package_path, const QDateTime& when) {
    // The sanitising of preset file names, without their extension.
    QString base = tcPresetText::safe_file_name(QFileInfo(package_path).completeBaseName());
    base.chop(int(qstrlen(tcPresetText::EXTENSION)));
    return when.toString("yyyy-MM-dd HHmm") + " before " + base;
}

QString tcPresetBackup::entry_file(int slot, const QString& preset_name) {
    return QString::asprintf("%03d ", slot + 1) + tcPresetText::safe_file_name(preset_name);
}

int tcPresetBackup::slot_of_entry(const QString& path) {
    const QString file = path.section('/', -1);
    if (file.size() < 4 || file[3] != ' ')
        return -1;
    for (int i = 0; i < 3; ++i) {
        if (!file[i].isDigit())
            return -1;
    }
    const int number = file.leftRef(3).toInt();
    return number >= 1 && number <= tsPresetSummary::NUM_SLOTS ? number - 1 : -1;
}

bool tcPresetBackup::write(const QString& package_path, const tcApIfaceHost& host,
                           const QVector<int>& which, const tfGrab& grab, const QByteArray& key,
                           QString* why, QVector<int>* written, const tfProgress& progress) {
    QVector<int> valid;
    for (int slot : which) {
        if (slot >= 0 && slot < tsPresetSummary::NUM_SLOTS && host.preset_summary(slot).valid &&
            !valid.contains(slot))
            valid << slot;
    }
    if (written)
        written->clear();
    // Built in memory (a few kilobytes a slot) and written once: a killed backup leaves no
    // scratch files behind, only the older package.
    QStringList index;
    QVector<tcPresetPackage::tsEntry> files;
    QVector<tsSettingsCrcs> fetched;
    for (int i = 0; i < valid.size(); ++i) {
        const int slot = valid[i];
        const tsPresetSummary s = host.preset_summary(slot);
        SETTINGS rec;
        if (!grab(slot, &rec))
            return fail(why,
                        QString("Slot %1 could not be fetched from the processor.").arg(slot + 1));
        tcPresetPackage::tsEntry e;
        e.path = entry_file(slot, name_of(s));
        e.data = tcPresetFile::to_bytes(s, rec, tcPresetFile::VARIANT_FILE, now_s(), key);
        e.size = e.data.size();
        files << e;
        index << e.path;
        fetched << rec.crcs();
        if (progress)
            progress(i + 1, valid.size());
    }
    // The order a package of the folder holding these files has: by file name (the slot
    // number leads), the index last.
    std::sort(files.begin(), files.end(),
              [](const tcPresetPackage::tsEntry& a, const tcPresetPackage::tsEntry& b) {
                  return QString::compare(a.path, b.path, Qt::CaseSensitive) < 0;
              });
    tcPresetPackage::tsEntry idx;
    idx.path = tcPresetIndex::FILE_NAME;
    idx.data = tcPresetIndex::bytes(index);
    idx.size = idx.data.size();
    files << idx;
    const QByteArray bytes = tcPresetPackage::pack(files);

    // A package counts only once it reads back whole with the values fetched.
    QVector<tsEntry> back;
    QString reason;
    if (!read_bytes(bytes, &back, key, &reason))
        return fail(why, "The backup does not read back: " + reason);
    if (back.size() != valid.size())
        return fail(why, "The backup does not read back whole.");
    for (const tsEntry& e : back) {
        const int i = valid.indexOf(e.slot);
        if (i < 0 || !same_values(e.record->crcs(), fetched[i]))
            return fail(
                why,
                QString("The backup of slot %1 does not read back as fetched.").arg(e.slot + 1));
    }
    QSaveFile out(package_path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        return fail(why, QString("Unable to write %1: %2").arg(package_path, out.errorString()));
    if (written)
        *written = valid;
    return true;
}

bool tcPresetBackup::read(const QString& package_path, QVector<tsEntry>* entries,
                          const QByteArray& key, QString* why) {
    entries->clear();
    QFile in(package_path);
    if (!in.open(QIODevice::ReadOnly))
        return fail(why, QString("Unable to read %1.").arg(package_path));
    return read_bytes(in.readAll(), entries, key, why);
}

bool tcPresetBackup::read_bytes(const QByteArray& bytes, QVector<tsEntry>* entries,
                                const QByteArray& key, QString* why) {
    entries->clear();
    QVector<tcPresetPackage::tsEntry> raw;
    QString reason;
    if (tcPresetPackage::read_all(bytes, &raw, &reason) != tcPresetPackage::PKG_OK)
        return fail(why, reason.isEmpty() ? QString("Not a preset package.") : reason);
    QSet<int> seen;
    for (const tcPresetPackage::tsEntry& e : raw) {
        const int slot = slot_of_entry(e.path);
        if (slot < 0)
            continue;
        if (seen.contains(slot))
            return fail(why, QString("Two entries name slot %1.").arg(slot + 1));
        seen.insert(slot);
        tsEntry out;
        out.slot = slot;
        out.path = e.path;
        const int status = tcPresetFile::parse(e.data, out.record.get(), out.summary, key);
        if (status == tcPresetFile::READ_DAMAGED)
            return fail(why, QString("The entry \"%1\" is damaged: the preset is incomplete or "
                                     "its header is broken.")
                                 .arg(e.path));
        if (status != tcPresetFile::READ_OK)
            return fail(why, QString("The entry \"%1\" is not a preset.").arg(e.path));
        entries->push_back(out);
    }
    return true;
}
