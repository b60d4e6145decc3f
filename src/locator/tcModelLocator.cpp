/*
 * Holds the rows of the device table and turns their records into cell, header and tooltip texts
 * for Qt views. A row is identified by its sender address together with the crc of its record, and
 * has_row, update_row and remove_row look it up through find_locked. The row vector changes
 * between the begin and end calls of the Qt base class while m_lock is held, so a view that
 * answers by calling rowCount or data on the same thread takes the lock a second time. The sorting
 * proxy at the end works on the texts that data returns.
 */
#include "tcModelLocator.h"

namespace {
struct tsColumnText {
    const char* header;
    const char* tooltip;
};
// Indexed by teColumn, so the entries must stay in the order of the enum. An entry too many fails
// to compile, but one too few compiles and leaves null texts in the last column.
const tsColumnText k_columns[tcModelLocator::COL_COUNT] = {
    {"Vendor", "This read only field is the name of the vendor of the Corvonet-IP device."},
    {"Category", "This read only field is the product category of the Corvonet-IP device."},
    {"Product", "This read only field is the product name of the Corvonet-IP device."},
    {"Component", "This read only field is the component type of the Corvonet-IP device."},
    {"Name", "This modifiable field is the name assigned to the Corvonet-IP device."},
    {"Location", "This modifiable field is the location assigned to the  Corvonet-IP device."},
    {"Host Data",
     "This modifiable field is typically the IP address of the host for the Corvonet-IP "
     "device. It may also be the MAC address of the host. Typically the host will be a Modlet "
     "or surface, but depending on the device it may have another meaning."},
    {"IP Address", "The IP address being used by the Corvonet-IP device."},
    {"Subnet Mask", "The subnet mask being used by the Corvonet-IP device."},
    {"Default Gateway", "The gateway address being used by the Corvonet-IP device."},
    {"MAC Addr", "This read only field is the MAC address of the Corvonet-IP device."},
    {"SW Version",
     "This read only field is the software version number of the Corvonet-IP device."},
    {"HW Version", "This read only field is the FPGA version number of the Corvonet-IP device. "
                   "Not all devices have an FPGA to report."},
    {"Server IP", "This read only field is the IP address harvested from the UDP packet sent "
                  "from the device. Typically this will be the same as the IP address of the "
                  "Corvonet-IP device."},
    {"Reboot", "This read only field specifies whether the Corvonet-IP device can be rebooted "
               "remotely from this GUI."},
    {"CRC", "This read only field is the CRC of the data contained in the UDP packet received "
            "from the Corvonet-IP device."},
};

// Device texts are 8-bit characters.
QString text8(const tsLocatorDevInfo& rec, tsLocatorDevInfo::teText which) {
    return QString::fromLatin1(rec.get_text(which).c_str());
}
} // namespace

tcModelLocator::tcModelLocator(QObject* parent) : QAbstractTableModel(parent) {}

int tcModelLocator::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells of a flat table have no children; without this test a
    // tree-like view would find the whole table again beneath each cell.
    if (parent.isValid())
        return 0;
    tcMutexLocker guard(m_lock);
    return m_rows.size();
}

int tcModelLocator::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : COL_COUNT;
}

QString tcModelLocator::header_text(int column) {
    return column >= 0 && column < COL_COUNT ? QString::fromLatin1(k_columns[column].header)
                                             : QStringLiteral("Unknown");
}

QString tcModelLocator::tooltip_text(int column) {
    return column >= 0 && column < COL_COUNT ? QString::fromLatin1(k_columns[column].tooltip)
                                             : QString();
}

QString tcModelLocator::dotted(quint32 addr) {
    // The highest byte comes first: 0xC0A80001 gives 192.168.0.1.
    return QString::asprintf("%u.%u.%u.%u", addr >> 24, (addr >> 16) & 0xFF, (addr >> 8) & 0xFF,
                             addr & 0xFF);
}

QString tcModelLocator::mac_text(const uint8_t mac[6]) {
    return QString::asprintf("%02X:%02X:%02X:%02X:%02X:%02X", mac[0], mac[1], mac[2], mac[3],
                             mac[4], mac[5]);
}

// Takes no lock itself: data calls it with the lock held, while other callers can pass a copy
// obtained from row_at.
QString tcModelLocator::cell_text(const tsRow& row, int column) {
    using R = tsLocatorDevInfo;
    const R& rec = row.rec;
    switch (column) {
    case COL_VENDOR:
        return text8(rec, R::TEXT_VENDOR);
    case COL_CATEGORY:
        return text8(rec, R::TEXT_CATEGORY);
    case COL_PRODUCT:
        return text8(rec, R::TEXT_PRODUCT);
    case COL_COMPONENT:
        return text8(rec, R::TEXT_COMPONENT);
    case COL_NAME:
        return text8(rec, R::TEXT_NAME);
    case COL_LOCATION:
        return text8(rec, R::TEXT_LOCATION);
    case COL_HOST_DATA:
        return text8(rec, R::TEXT_HOST_DATA);
    case COL_IP:
        return dotted(rec.addr[R::ADDR_IP].value);
    case COL_NETMASK:
        return dotted(rec.addr[R::ADDR_NETMASK].value);
    case COL_GATEWAY:
        return dotted(rec.addr[R::ADDR_GATEWAY].value);
    case COL_MAC:
        return mac_text(rec.mac);
    case COL_SW:
        return text8(rec, R::TEXT_SW);
    case COL_HW:
        return text8(rec, R::TEXT_HW);
    case COL_SERVER_IP:
        // This is the address the row is keyed by, not one taken from the record, so it can differ
        // from the IP Address column.
        return dotted(row.addr);
    case COL_REBOOT:
        return rec.reboot ? QStringLiteral("Yes") : QStringLiteral("No");
    case COL_CRC:
        // Padding to eight digits (0x1A2B becomes 00001A2B) makes the text order equal to the
        // numeric order when the column is sorted.
        return QString::asprintf("%08X", rec.crc);
    default:
        return QString();
    }
}

QVariant tcModelLocator::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.column() >= COL_COUNT)
        return QVariant();
    // Tooltips depend on the column alone, so they are answered before the lock is taken and
    // without a look at the row.
    if (role == Qt::ToolTipRole)
        return tooltip_text(index.column());
    if (role != Qt::DisplayRole)
        return QVariant();
    tcMutexLocker guard(m_lock);
    // The index may be older than the last removal. Test and read happen under one lock, so the
    // row cannot vanish between them.
    if (index.row() < 0 || index.row() >= m_rows.size())
        return QVariant();
    return cell_text(m_rows[index.row()], index.column());
}

QVariant tcModelLocator::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return QVariant();
    if (role == Qt::DisplayRole)
        return header_text(section);
    if (role == Qt::ToolTipRole)
        return tooltip_text(section);
    return QVariant();
}

Qt::ItemFlags tcModelLocator::flags(const QModelIndex& index) const {
    // Qt::ItemIsEditable is left out for all columns, including those whose tooltip calls the
    // field modifiable.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

// The caller must hold m_lock, and the returned position is good only while it stays held. Gives
// -1 when no row matches both values.
int tcModelLocator::find_locked(quint32 addr, quint32 crc) const {
    for (int i = 0; i < m_rows.size(); i++)
        if (m_rows[i].addr == addr && m_rows[i].rec.crc == crc)
            return i;
    return -1;
}

bool tcModelLocator::has_row(quint32 addr, quint32 crc) const {
    tcMutexLocker guard(m_lock);
    return find_locked(addr, crc) >= 0;
}

tcModelLocator::tsRow tcModelLocator::row_at(int row) const {
    tcMutexLocker guard(m_lock);
    // Returns a copy, which stays usable after the lock is released. A row out of range gives a
    // default row with address 0.
    return row >= 0 && row < m_rows.size() ? m_rows[row] : tsRow();
}

void tcModelLocator::update_row(quint32 addr, quint32 k, const tsLocatorDevInfo& rec) {
    tcMutexLocker guard(m_lock);
    const int with_k = find_locked(addr, k);
    const int with_n = find_locked(addr, rec.crc);
    if (with_k >= 0) {
        if (with_n < 0) {
            m_rows[with_k].rec = rec;
            // Nearly all columns come from the record, so the whole row is reported. The row keeps
            // its position, which lets a view keep its selection.
            emit dataChanged(index(with_k, 0), index(with_k, COL_COUNT - 1));
        } else if (with_n != with_k) {
            // The announcement has to come before the vector changes and the end call after it, as
            // views and the proxy adjust their stored indexes around these two calls.
            beginRemoveRows(QModelIndex(), with_k, with_k);
            m_rows.remove(with_k);
            endRemoveRows();
        }
        return;
    }
    if (with_n >= 0)
        return;
    // The size before the insertion is the index of the new last row.
    const int at = m_rows.size();
    beginInsertRows(QModelIndex(), at, at);
    m_rows.push_back({addr, rec});
    endInsertRows();
}

bool tcModelLocator::remove_row(quint32 addr, quint32 crc) {
    tcMutexLocker guard(m_lock);
    const int at = find_locked(addr, crc);
    if (at < 0)
        return false;
    beginRemoveRows(QModelIndex(), at, at);
    m_rows.remove(at);
    endRemoveRows();
    return true;
}

void tcModelLocator::clear() {
    tcMutexLocker guard(m_lock);
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

tcLocatorSortFilterProxyModel::tcLocatorSortFilterProxyModel(QObject* parent)
    : QSortFilterProxyModel(parent) {
    // The proxy sorts again whenever rows are added or changed, so the model itself can stay in
    // arrival order.
    setDynamicSortFilter(true);
}
