#include "tcDeviceList.h"

#include "tcXmlIni.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace {

const QString SEC_DEVICE = QStringLiteral("Device");
const QString SEC_ACCESS = QStringLiteral("Access");
const QString KEY_IPADDR = QStringLiteral("IPAddr");
const QString KEY_TYPE = QStringLiteral("type");
const QString KEY_PORT = QStringLiteral("port");
const QString KEY_UCRC = QStringLiteral("ucrc");
const QString KEY_UFLG = QStringLiteral("uflg");
const QString EXT = QStringLiteral(".cfg");

bool is_name_char(QChar c) {
    const ushort u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == ' ' ||
           u == '_';
}

// Windows opens these as devices whatever the extension, so "NUL.cfg" would never be a file.
bool is_reserved_name(const QString& name) {
    const QString base = name.trimmed().toUpper();
    static const char* const fixed[] = {"CON", "PRN", "AUX", "NUL"};
    for (const char* r : fixed) {
        if (base == QLatin1String(r))
            return true;
    }
    return base.size() == 4 &&
           (base.startsWith(QLatin1String("COM")) || base.startsWith(QLatin1String("LPT"))) &&
           base[3] >= QLatin1Char('1') && base[3] <= QLatin1Char('9');
}

// A link in the device folder could point anywhere; a device file is only ever a plain file.
bool is_link(const QString& path) {
    return QFileInfo(path).isSymLink();
}

bool path_exists(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

tcDeviceList::tcDeviceList(const QString& folder) : m_folder(QDir(folder).absolutePath()) {}

int tcDeviceList::load() {
    set_selected(nullptr);
    m_devices.clear();
    const QFileInfoList files = QDir(m_folder).entryInfoList(
        {QStringLiteral("*") + EXT}, QDir::Files | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo& info : files) {
        QString name = info.fileName();
        name.chop(EXT.size());
        if (name.isEmpty())
            continue;
        auto rec = std::make_unique<tsDevice>();
        rec->name = name.left(MAX_NAME_LEN);
        rec->file = info.absoluteFilePath();
        // An unreadable or malformed file leaves the store empty: every key keeps its default.
        const tcXmlIni ini(rec->file);
        rec->ip_addr = ini.get_text(SEC_DEVICE, KEY_IPADDR, rec->ip_addr);
        rec->type = ini.get_int(SEC_DEVICE, KEY_TYPE, rec->type);
        const int port = ini.get_int(SEC_DEVICE, KEY_PORT, rec->port);
        rec->port = port > 0 && port < 65536 ? port : tsDevice::DEFAULT_PORT;
        rec->ucrc = ini.get_int(SEC_ACCESS, KEY_UCRC, rec->ucrc);
        rec->uflg = ini.get_int(SEC_ACCESS, KEY_UFLG, rec->uflg);
        m_devices.push_back(std::move(rec));
    }
    return count();
}

tsDevice* tcDeviceList::find(const QString& name) const {
    for (const auto& rec : m_devices) {
        if (rec->name == name)
            return rec.get();
    }
    return nullptr;
}

tsDevice* tcDeviceList::find_any_case(const QString& name) const {
    if (tsDevice* exact = find(name))
        return exact;
    for (const auto& rec : m_devices) {
        if (rec->name.compare(name, Qt::CaseInsensitive) == 0)
            return rec.get();
    }
    return nullptr;
}

tsDevice* tcDeviceList::select_for_run(const tsDevice& rec) {
    auto run = std::make_unique<tsDevice>(rec);
    run->name = run->name.left(MAX_NAME_LEN);
    run->file.clear();
    // The old run-only record may be the selection: select the new one before it goes.
    set_selected(run.get());
    m_run_only = std::move(run);
    return m_run_only.get();
}

tsDevice* tcDeviceList::select(const QString& name) {
    tsDevice* rec = find(name);
    set_selected(rec);
    return rec;
}

void tcDeviceList::set_selected(tsDevice* rec) {
    m_selected = rec;
    if (m_type_sink)
        m_type_sink(selected_type());
}

bool tcDeviceList::is_valid_name(const QString& name) {
    if (name.isEmpty() || name.size() > MAX_NAME_LEN)
        return false;
    if (!std::all_of(name.begin(), name.end(), is_name_char))
        return false;
    if (name.trimmed().isEmpty())
        return false;
    return !is_reserved_name(name);
}

bool tcDeviceList::is_name_taken(const QString& name, const tsDevice* except) const {
    for (const auto& rec : m_devices) {
        if (rec.get() != except && rec->name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    // A file nobody listed (a link, a folder, one written since the load) must not be
    // overwritten either.
    const QString path = file_for(name);
    if (!path_exists(path))
        return false;
    return !(except && !except->file.isEmpty() && QFileInfo(path) == QFileInfo(except->file));
}

QString tcDeviceList::file_for(const QString& name) const {
    return QDir(m_folder).absoluteFilePath(name + EXT);
}

int tcDeviceList::write(const tsDevice& rec, const QString& path, const QString& carry_from) const {
    // The name rules keep every path in the folder; this guards the rule, not the user.
    if (QFileInfo(path).absolutePath() != m_folder || is_link(path)) {
        qWarning().noquote() << QString("Device file refused, outside the device folder or a "
                                        "link: \"%1\"")
                                    .arg(path);
        return DEV_WRITE_FAILED;
    }
    QDir().mkpath(m_folder);
    tcXmlIni ini(path);
    ini.set_private(true); // the access values are nobody else's business
    if (!carry_from.isEmpty() && carry_from != path && !is_link(carry_from)) {
        // Keys that other versions may have added travel with the device.
        const tcXmlIni old(carry_from);
        for (const auto& entry : old.entries()) {
            const int colon = entry.first.indexOf(QLatin1Char(':'));
            ini.set_text(entry.first.left(colon), entry.first.mid(colon + 1), entry.second);
        }
    }
    ini.set_text(SEC_DEVICE, KEY_IPADDR, rec.ip_addr);
    ini.set_int(SEC_DEVICE, KEY_TYPE, rec.type);
    ini.set_int(SEC_DEVICE, KEY_PORT, rec.port);
    ini.set_int(SEC_ACCESS, KEY_UCRC, rec.ucrc);
    ini.set_int(SEC_ACCESS, KEY_UFLG, rec.uflg);
    ini.flush();
    return ini.is_modified() ? DEV_WRITE_FAILED : DEV_OK;
}

int tcDeviceList::add(tsDevice& rec) {
    rec.name = rec.name.left(MAX_NAME_LEN);
    if (!is_valid_name(rec.name))
        return DEV_BAD_NAME;
    if (is_name_taken(rec.name))
        return DEV_NAME_TAKEN;
    rec.file = file_for(rec.name);
    m_devices.push_back(std::make_unique<tsDevice>(rec));
    return write(rec, rec.file, QString());
}

int tcDeviceList::save(const tsDevice& rec) {
    const QString path = rec.file.isEmpty() ? file_for(rec.name) : rec.file;
    return write(rec, path, path);
}

int tcDeviceList::update(const QString& name, const tsDevice& values) {
    tsDevice* rec = find(name);
    if (!rec)
        return DEV_NOT_FOUND;
    const QString new_name = values.name.left(MAX_NAME_LEN);
    if (new_name == rec->name) {
        rec->ip_addr = values.ip_addr;
        rec->type = values.type;
        rec->port = values.port;
        rec->ucrc = values.ucrc;
        rec->uflg = values.uflg;
        return save(*rec);
    }
    // A rename: the name is the file name, so the device moves to a new file. Writing the
    // old file would bring the old name back at the next start.
    if (!is_valid_name(new_name))
        return DEV_BAD_NAME;
    if (is_name_taken(new_name, rec))
        return DEV_NAME_TAKEN;
    tsDevice moved = values;
    moved.name = new_name;
    moved.file = file_for(new_name);
    const int result = write(moved, moved.file, rec->file);
    if (result != DEV_OK)
        return result; // the device keeps its old name and file
    // On a case-blind file system a change of case only rewrote the same file.
    if (!rec->file.isEmpty() && QFileInfo(rec->file) != QFileInfo(moved.file) &&
        path_exists(rec->file) && !QFile::remove(rec->file)) {
        qWarning().noquote()
            << QString("Renamed device \"%1\", but its old file \"%2\" could not be deleted")
                   .arg(new_name, rec->file);
    }
    *rec = moved;
    return DEV_OK;
}

int tcDeviceList::remove(const QString& name) {
    const auto it = std::find_if(m_devices.begin(), m_devices.end(),
                                 [&](const auto& rec) { return rec->name == name; });
    if (it == m_devices.end())
        return DEV_NOT_FOUND;
    tsDevice* rec = it->get();
    if (!rec->file.isEmpty() && path_exists(rec->file) && !QFile::remove(rec->file)) {
        qWarning().noquote() << QString("Cannot delete device file \"%1\"").arg(rec->file);
        return DEV_REMOVE_FAILED;
    }
    if (m_selected == rec)
        set_selected(nullptr);
    m_devices.erase(it);
    return DEV_OK;
}
