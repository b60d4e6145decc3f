#pragma once
// The known processors: one record per device, each kept in its own XML INI file
// "<name>.cfg" in the device folder, and the one record that is selected.
//
// A device name becomes a file name, so a name given to add() or to a rename must be 1 to 40
// of the characters [a-zA-Z0-9 _] with at least one that is not a blank, and no name that
// Windows reserves for a device ("CON", "NUL", "COM1", ...). Names read from the folder are
// taken as they are (cut to 40 characters) and keep writing to the file they came from.
// Names differing only in case count as the same name, since they would share one file on
// a case-blind file system.
//
// Thread contract: GUI thread only; nothing is locked.

#include <QString>
#include <functional>
#include <memory>
#include <vector>

struct tsDevice {
    static constexpr int DEFAULT_TYPE = 0;
    // The processor's TCP service; a forwarded port reaches a processor behind a router.
    static constexpr int DEFAULT_PORT = 55907;

    QString name;
    QString ip_addr = QStringLiteral("0.0.0.0");
    int type = DEFAULT_TYPE; // processor type
    int port = DEFAULT_PORT; // 1..65535; files written before the key existed read the default
    int ucrc = 0;            // access values, carried unchanged
    int uflg = 0;
    QString file; // absolute path of its ".cfg" file; empty until it has one
};

class tcDeviceList {
public:
    static constexpr int MAX_NAME_LEN = 40;

    enum teResult {
        DEV_OK = 0,
        DEV_BAD_NAME = -1,     // empty, too long, a character outside the set, reserved
        DEV_NAME_TAKEN = -2,   // another device (or another file) already has that name
        DEV_NOT_FOUND = -3,    // no device of that name
        DEV_WRITE_FAILED = -4, // the file could not be written; the old file stays as it was
        DEV_REMOVE_FAILED = -5 // the file could not be deleted; the device stays listed
    };

    // The folder is not read until load().
    explicit tcDeviceList(const QString& folder);
    tcDeviceList(const tcDeviceList&) = delete;
    tcDeviceList& operator=(const tcDeviceList&) = delete;

    const QString& folder() const { return m_folder; }

    // Called with the processor type whenever the selection changes: the selected device's
    // type, or tsDevice::DEFAULT_TYPE when none is selected.
    void set_type_sink(std::function<void(int type)> sink) { m_type_sink = std::move(sink); }

    // Replaces the list with one record per "*.cfg" file of the folder (sorted by file name);
    // clears the selection. Missing keys and unreadable files give default values. Returns
    // the number of devices.
    int load();

    const std::vector<std::unique_ptr<tsDevice>>& devices() const { return m_devices; }
    int count() const { return int(m_devices.size()); }

    // Exact match; null when absent. Records stay at the same address until removed.
    tsDevice* find(const QString& name) const;
    // The listed device whose name equals name but for case (the list counts those as one
    // name); an exact match first. Null when none.
    tsDevice* find_any_case(const QString& name) const;

    // Selects the device of that name and returns it; a name not in the list clears the
    // selection and returns null.
    tsDevice* select(const QString& name);
    tsDevice* selected() const { return m_selected; }
    // Selects a device that is used for this run only: it is not listed, has no file and is
    // gone at the next start (a name the list refuses). Returns the selected record.
    tsDevice* select_for_run(const tsDevice& rec);
    bool selected_is_run_only() const { return m_selected && m_selected == m_run_only.get(); }
    int selected_type() const { return m_selected ? m_selected->type : tsDevice::DEFAULT_TYPE; }

    // Appends a copy of rec and writes its file at once. rec.name is cut to MAX_NAME_LEN
    // first; on return rec holds the name and file as stored. DEV_WRITE_FAILED still
    // appends the record, so that it can be used for this run.
    int add(tsDevice& rec);

    // Writes the record's keys to its file (other keys in the file are kept).
    int save(const tsDevice& rec);

    // Gives the device called name the values of rec (name, address, port, type, access
    // values)
    // and saves it. A new name moves the device to a new file and deletes the old one.
    int update(const QString& name, const tsDevice& rec);

    // Deletes the device's file and removes the record; the selection is cleared first when
    // it is this device. A file that is already gone counts as deleted.
    int remove(const QString& name);

    // True when name may be given to a new device or a rename (see the file comment).
    static bool is_valid_name(const QString& name);
    // True when some device other than except (may be null) is called name, or when a file
    // for name exists that is not one of the listed devices.
    bool is_name_taken(const QString& name, const tsDevice* except = nullptr) const;
    // The file that a device of this name gets.
    QString file_for(const QString& name) const;

private:
    int write(const tsDevice& rec, const QString& path, const QString& carry_from) const;
    void set_selected(tsDevice* rec);

    QString m_folder;
    std::vector<std::unique_ptr<tsDevice>> m_devices;
    tsDevice* m_selected = nullptr;
    std::unique_ptr<tsDevice> m_run_only; // see select_for_run()
    std::function<void(int)> m_type_sink;
};
