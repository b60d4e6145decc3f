#pragma once
// Packed skins: a single ".skin" file holding the plain files of a skin folder.
//
// Layout, little-endian: "SKIN", 12 bytes the reader ignores, then entries to the end of the
// file, each: 2 ignored bytes, u16 name length n (with the terminating zero), u32 data
// length d, the name, the d data bytes.
//
// Unpacking writes only plain file names directly inside the target folder: a name with a
// folder separator, a drive colon, "." or "..", an embedded or missing terminator, or more
// than max_name_bytes bytes is skipped (its data is passed over), and an existing link of
// that name is never written through. A target folder that is itself a link is refused: no
// folder is emptied or written through a link. Packing runs the packer program beside the app.

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

class QIODevice;

class tcSkinPkg {
public:
    static constexpr int header_bytes = 16;
    static constexpr int entry_header_bytes = 8;
    // The longest plain file name the common file systems accept.
    static constexpr int max_name_bytes = 255;
    static constexpr int pack_start_ms = 10000;
    static constexpr int pack_finish_ms = 10000;

    // The packer program's file name (no ".exe" where programs have no suffix); written to
    // the debug output once per call.
    static QString skinpacker_exe_name();

    // 0 or −1; on −1 error_text() says why. Entries that were not written are listed in
    // skipped() (one line each) even when the unpack succeeds.
    int unpack(const QString& packed_file, const QString& target_folder);
    // The same from an open device; label names the package in the error texts.
    int unpack_device(QIODevice& in, const QString& label, const QString& target_folder);
    // As unpack(), but an unpacked copy left in target_folder by an earlier call is used again
    // when the package has the same size, time and hash and every file it wrote is still
    // there at its size; otherwise the folder is emptied and the package unpacked afresh.
    // skipped() then lists what the unpack that made the copy listed. The stamp that records
    // the copy lives beside the folder (stamp_path()), never inside it.
    int unpack_cached(const QString& packed_file, const QString& target_folder);
    static QString stamp_path(const QString& target_folder);
    // Runs the packer program from packer_folder() on skin_folder. 0 or −1.
    int pack(const QString& skin_folder, const QString& packed_file);

    // The folder holding the packer program [the application's folder] and the folder that
    // receives its output "skin_packer_results.txt" [the current folder].
    void set_packer_folder(const QString& folder) { m_packer_folder = folder; }
    QString packer_folder() const;
    void set_results_folder(const QString& folder) { m_results_folder = folder; }
    QString results_path() const;
    bool packer_exists() const;

    // "SkinTemp" inside base_folder, created when missing; empty on failure. A "SkinTemp" that
    // is a link (or anything but a plain folder) is never emptied or written through: it is
    // left alone, temp_notice() says so, and a fresh folder "SkinTemp-XXXXXX" beside it is
    // used instead (one left by an earlier run is removed first).
    QString make_temp_folder(const QString& base_folder);
    // Why the last make_temp_folder() did not use "SkinTemp" itself; empty when it did.
    QString temp_notice() const { return m_temp_notice; }
    // Deletes every file in the folder in use, then the folder and its stamp, and forgets it.
    void remove_temp_folder();
    // Forgets the folder in use without deleting it (an unpacked copy kept for the next run).
    void keep_temp_folder() { m_temp.clear(); }
    QString temp_folder() const { return m_temp; }

    QString error_text() const { return m_error; }
    QStringList skipped() const { return m_skipped; }

    ~tcSkinPkg();

private:
    // Files written by the last unpack_device(): name and size.
    std::vector<std::pair<QString, qint64>> m_written;
    QString m_error;
    QStringList m_skipped;
    QString m_temp;
    QString m_temp_notice;
    QString m_packer_folder;
    QString m_results_folder;
};
