#pragma once
// The locator window's device table: one row per device heard from (sender address and a
// copy of its record), in arrival order; the proxy sorts it for the view. All cells are
// read-only.
//
// Thread contract: GUI thread; the rows are also guarded by the model's own lock, because
// the device slots, the context menu and the picker's read-out all read and change them.

#include "iddCvipLocator.h"
#include "tcMutex.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <QVector>

class tcModelLocator : public QAbstractTableModel {
    Q_OBJECT
public:
    enum teColumn {
        COL_VENDOR = 0,
        COL_CATEGORY,
        COL_PRODUCT,
        COL_COMPONENT,
        COL_NAME,
        COL_LOCATION,
        COL_HOST_DATA,
        COL_IP,
        COL_NETMASK,
        COL_GATEWAY,
        COL_MAC,
        COL_SW,
        COL_HW,
        COL_SERVER_IP,
        COL_REBOOT,
        COL_CRC,
        COL_COUNT
    };
    struct tsRow {
        quint32 addr = 0;
        tsLocatorDevInfo rec;
    };

    explicit tcModelLocator(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    static QString header_text(int column);
    static QString tooltip_text(int column);
    static QString cell_text(const tsRow& row, int column);
    static QString dotted(quint32 addr);
    static QString mac_text(const uint8_t mac[6]);

    // Row update with key crc k: a row (addr, k) takes rec in place unless a row
    // (addr, rec.crc) exists too, in which case the (addr, k) row goes; without a row
    // (addr, k) a row is appended unless (addr, rec.crc) is listed already.
    void update_row(quint32 addr, quint32 k, const tsLocatorDevInfo& rec);
    bool remove_row(quint32 addr, quint32 crc);
    void clear();
    bool has_row(quint32 addr, quint32 crc) const;
    tsRow row_at(int row) const;
    int row_count() const { return rowCount(); }

private:
    int find_locked(quint32 addr, quint32 crc) const;

    // Recursive: the view reads rows while an insertion or removal is announced.
    mutable tcMutex m_lock;
    QVector<tsRow> m_rows; // guarded by m_lock
};

class tcLocatorSortFilterProxyModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit tcLocatorSortFilterProxyModel(QObject* parent = nullptr);
};
