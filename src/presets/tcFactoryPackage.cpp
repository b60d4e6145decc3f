/*
 * Builds and reads preset packages: a fixed header followed by entries that carry their own
 * lengths, all numbers little-endian. Writing yields separate byte blocks, which the caller joins
 * with the header first. Reading starts with read_header, which leaves the device at the first
 * entry; read_entries then calls read_entry until the device ends. list_slots walks the same chain
 * without a key, because the entry headers are stored plain and the bodies can be skipped by
 * length.
 */
#include "tcFactoryPackage.h"

#include "tcPresetFile.h"

#include <QFile>
#include <QtEndian>
#include <algorithm>

namespace {
// Flipping all bits twice gives the original back, so the same function encodes in entry_bytes and
// decodes in read_entry.
void invert(char* p, qint64 n) {
    for (qint64 i = 0; i < n; ++i)
        p[i] = char(~uint8_t(p[i]));
}
} // namespace

QByteArray tcFactoryPackage::header(uint32_t count) {
    QByteArray h(HEADER_SIZE, '\0');
    qToLittleEndian<quint32>(SIGNATURE, h.data());
    qToLittleEndian<quint32>(count, h.data() + 12);
    return h;
}

tcFactoryPackage::teHeader tcFactoryPackage::read_header(QIODevice& in, uint32_t* count) {
    const QByteArray h = in.read(HEADER_SIZE);
    if (h.size() < HEADER_SIZE)
        return HEADER_SHORT;
    if (qFromLittleEndian<quint32>(h.constData()) != SIGNATURE)
        return HEADER_BAD_SIGNATURE;
    if (count)
        *count = qFromLittleEndian<quint32>(h.constData() + 12);
    return HEADER_OK;
}

QByteArray tcFactoryPackage::entry_bytes(int slot, const QString& name,
                                         const tsPresetSummary& summary, const tcSettings& record,
                                         uint32_t time_s, const QByteArray& key) {
    // The length field has 16 bits, so the name is cut to 65535 bytes and its size is taken after
    // the conversion to Latin-1.
    const QByteArray name_bytes = name.toLatin1().left(0xFFFF);
    const QByteArray data =
        tcPresetFile::to_bytes(summary, record, tcPresetFile::VARIANT_PACKAGE_ENTRY, time_s, key);
    QByteArray out(ENTRY_HEADER_SIZE, '\0');
    qToLittleEndian<quint16>(MARKER, out.data());
    qToLittleEndian<quint16>(quint16(name_bytes.size()), out.data() + 2);
    qToLittleEndian<quint32>(quint32(data.size()), out.data() + 4);
    qToLittleEndian<quint16>(quint16(slot), out.data() + 8);
    const int body = out.size();
    out.append(name_bytes);
    out.append(data);
    // Only the bytes behind the 12-byte entry header are inverted; list_slots depends on lengths
    // and slot staying readable.
    invert(out.data() + body, out.size() - body);
    return out;
}

tcFactoryPackage::teEntry tcFactoryPackage::read_entry(QIODevice& in, tsFactoryEntry& entry,
                                                       const QByteArray& key) {
    const QByteArray h = in.read(ENTRY_HEADER_SIZE);
    if (h.size() < ENTRY_HEADER_SIZE)
        return ENTRY_SHORT;
    if (qFromLittleEndian<quint16>(h.constData()) != MARKER)
        return ENTRY_BAD_MARKER;
    // Both lengths are widened to 64 bits, so their sum cannot wrap.
    const qint64 n = qFromLittleEndian<quint16>(h.constData() + 2);
    const qint64 d = qFromLittleEndian<quint32>(h.constData() + 4);
    entry.slot = qFromLittleEndian<quint16>(h.constData() + 8);
    if (entry.slot >= tsPresetSummary::NUM_SLOTS)
        return ENTRY_BAD_SLOT;
    // Checked before reading, so a made-up length never asks for gigabytes.
    if (!in.isSequential() && n + d > in.size() - in.pos())
        return ENTRY_CUT_SHORT;
    QByteArray buf(int(n + d), Qt::Uninitialized);
    qint64 got = 0;
    // A device may deliver less than was asked for, so the loop goes on until the body is full or
    // a read gives nothing. A name of 10 and data of 2500 bytes is fetched as 1024, 1024 and 462.
    while (got < n + d) {
        const qint64 r = in.read(buf.data() + got, std::min<qint64>(CHUNK, n + d - got));
        if (r <= 0)
            break;
        got += r;
    }
    if (got < n + d)
        return ENTRY_CUT_SHORT;
    invert(buf.data(), buf.size());
    const QByteArray name = buf.left(int(n));
    entry.name = QString::fromLatin1(name.left(tsPresetSummary::NAME_LEN));
    entry.record = std::make_shared<SETTINGS>();
    tcPresetFile::teFormat format = tcPresetFile::FORMAT_NONE;
    const int read =
        tcPresetFile::parse(buf.mid(int(n)), entry.record.get(), entry.summary, key, &format);
    // The format is tested before the parse result, so data that is no preset at all is told apart
    // from a preset that is damaged.
    if (format != tcPresetFile::FORMAT_MAPFLAG && format != tcPresetFile::FORMAT_PLAIN)
        return ENTRY_NOT_PRESET;
    if (read != tcPresetFile::READ_OK)
        return ENTRY_DAMAGED;
    // Replaces whatever name the parsed data brought along, so the summary and entry.name agree.
    entry.summary.set_name(name.left(tsPresetSummary::NAME_LEN).constData());
    return ENTRY_OK;
}

tcFactoryPackage::teEntry tcFactoryPackage::read_entries(QIODevice& in,
                                                         QVector<tsFactoryEntry>* entries,
                                                         const QByteArray& key, int* failed_at) {
    int number = 0;
    while (!in.atEnd()) {
        // Entries are counted from 1, so failed_at is 3 when the third one fails. The loop runs to
        // the end of the device and does not look at the header's count.
        ++number;
        tsFactoryEntry e;
        const teEntry rc = read_entry(in, e, key);
        if (rc != ENTRY_OK) {
            if (failed_at)
                *failed_at = number;
            return rc;
        }
        if (entries)
            entries->push_back(std::move(e));
    }
    return ENTRY_OK;
}

QVector<int> tcFactoryPackage::list_slots(QIODevice& in) {
    QVector<int> out;
    if (read_header(in) != HEADER_OK)
        return out;
    while (!in.atEnd()) {
        const QByteArray h = in.read(ENTRY_HEADER_SIZE);
        if (h.size() < ENTRY_HEADER_SIZE || qFromLittleEndian<quint16>(h.constData()) != MARKER)
            return {};
        const qint64 n = qFromLittleEndian<quint16>(h.constData() + 2);
        const qint64 d = qFromLittleEndian<quint32>(h.constData() + 4);
        out << int(qFromLittleEndian<quint16>(h.constData() + 8));
        if (!in.seek(in.pos() + n + d))
            return {};
    }
    return out;
}

QVector<int> tcFactoryPackage::list_slots(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return list_slots(f);
}

QString tcFactoryPackage::slot_list_text(const QVector<int>& which, bool* plural) {
    std::vector<int> nums;
    for (int s : which)
        nums.push_back(s + 1);
    // Slots 14, 6, 7, 8, 10, 13 and 8 again become the numbers 15, 7, 8, 9, 11, 14, 9, then 7, 8,
    // 9, 11, 14, 15 once sorted and thinned. The loop below turns them into 7-9, 11 and 14,15: two
    // neighbours are joined by a comma, three or more by a dash.
    std::sort(nums.begin(), nums.end());
    nums.erase(std::unique(nums.begin(), nums.end()), nums.end());
    QStringList runs;
    for (size_t i = 0; i < nums.size();) {
        size_t j = i;
        while (j + 1 < nums.size() && nums[j + 1] == nums[j] + 1)
            ++j;
        const size_t len = j - i + 1;
        if (len == 1)
            runs << QString::number(nums[i]);
        else if (len == 2)
            runs << QString("%1,%2").arg(nums[i]).arg(nums[j]);
        else
            runs << QString("%1-%2").arg(nums[i]).arg(nums[j]);
        i = j + 1;
    }
    // Counts the numbers and not the runs, so the single run 7-9 is plural.
    if (plural)
        *plural = nums.size() > 1;
    return runs.join(',');
}

QString tcFactoryPackage::reserved_name(int slot) {
    return QString("Factory Reserved %1").arg(slot + 1, 3, 10, QChar('0'));
}
