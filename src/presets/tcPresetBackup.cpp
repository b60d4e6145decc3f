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
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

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

namespace {
// Makes each fetched slot's file on a thread of its own while the next slot is fetched: the
// processor's round trips, not the file work, set the pace of a backup. Jobs run in the order
// posted; the destructor lets the posted ones finish.
class tcEntryWorker {
public:
    explicit tcEntryWorker(std::function<void(int)> job)
        : m_job(std::move(job)), m_thread([this] { run(); }) {}
    ~tcEntryWorker() {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_quit = true;
        }
        m_cond.notify_all();
        m_thread.join();
    }
    void post(int job) {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_queue.push_back(job);
        }
        m_cond.notify_all();
    }
    // Returns once n jobs have finished.
    void wait_done(int n) {
        std::unique_lock<std::mutex> hold(m_lock);
        m_cond.wait(hold, [&] { return m_done >= n; });
    }

private:
    void run() {
        std::unique_lock<std::mutex> hold(m_lock);
        for (;;) {
            m_cond.wait(hold, [&] { return m_quit || !m_queue.empty(); });
            if (m_queue.empty())
                return;
            const int job = m_queue.front();
            m_queue.pop_front();
            hold.unlock();
            m_job(job);
            hold.lock();
            ++m_done;
            m_cond.notify_all();
        }
    }

    std::function<void(int)> m_job;
    std::mutex m_lock;
    std::condition_variable m_cond;
    std::deque<int> m_queue;
    int m_done = 0;
    bool m_quit = false;
    std::thread m_thread; // last: starts once the rest is ready
};

// The package as packed holds exactly the entries made and checked (each once, byte for byte)
// and the index.
bool verify_package(const QByteArray& bytes, const QVector<tcPresetPackage::tsEntry>& files,
                    QString* why) {
    QVector<tcPresetPackage::tsEntry> raw;
    QString reason;
    if (tcPresetPackage::read_all(bytes, &raw, &reason) != tcPresetPackage::PKG_OK)
        return fail(why, "The backup does not read back: " +
                             (reason.isEmpty() ? QString("Not a preset package.") : reason));
    if (raw.size() != files.size())
        return fail(why, "The backup does not read back whole.");
    for (int i = 0; i < raw.size(); ++i) {
        if (raw[i].path != files[i].path || raw[i].data != files[i].data)
            return fail(why,
                        QString("The entry \"%1\" does not read back as made.").arg(files[i].path));
    }
    return true;
}
} // namespace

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
    // scratch files behind, only the older package. Two records take turns: one is fetched
    // into while the worker makes the other's file (a record is costly to make).
    const int n = valid.size();
    QVector<tcPresetPackage::tsEntry> files(n);
    QVector<tsPresetSummary> summaries(n);
    QVector<QString> problems(n);
    SETTINGS recs[2];
    {
        SETTINGS scratch;
        tcEntryWorker worker([&](int i) {
            const SETTINGS& rec = recs[i % 2];
            tcPresetPackage::tsEntry& e = files[i];
            e.path = entry_file(valid[i], name_of(summaries[i]));
            e.data =
                tcPresetFile::to_bytes(summaries[i], rec, tcPresetFile::VARIANT_FILE, now_s(), key);
            e.size = e.data.size();
            // An entry counts only once it reads back with the values fetched.
            tsPresetSummary back;
            if (tcPresetFile::parse(e.data, &scratch, back, key) != tcPresetFile::READ_OK ||
                !same_values(scratch.crcs(), rec.crcs()))
                problems[i] = QString("The backup of slot %1 does not read back as fetched.")
                                  .arg(valid[i] + 1);
        });
        for (int i = 0; i < n; ++i) {
            // The record about to be fetched into was the worker's two slots ago.
            if (i >= 2)
                worker.wait_done(i - 1);
            const int slot = valid[i];
            summaries[i] = host.preset_summary(slot);
            if (!grab(slot, &recs[i % 2]))
                return fail(
                    why, QString("Slot %1 could not be fetched from the processor.").arg(slot + 1));
            worker.post(i);
            if (progress)
                progress(i + 1, n);
        }
        worker.wait_done(n);
    }
    for (const QString& p : problems) {
        if (!p.isEmpty())
            return fail(why, p);
    }
    // The order a package of the folder holding these files has: by file name (the slot
    // number leads), the index last.
    QStringList index;
    for (const tcPresetPackage::tsEntry& e : files)
        index << e.path;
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

    // A package counts only once it reads back whole as made, and the file holds exactly
    // those bytes.
    if (!verify_package(bytes, files, why))
        return false;
    QSaveFile out(package_path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        return fail(why, QString("Unable to write %1: %2").arg(package_path, out.errorString()));
    QFile back(package_path);
    if (!back.open(QIODevice::ReadOnly) || back.readAll() != bytes)
        return fail(why, QString("%1 does not read back as written.").arg(package_path));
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
