#pragma once
// The locator window: the Corvonet-IP devices the locator has heard from, in a sortable
// table, narrowed to the processors of one product line on request; the network card the
// locator uses; and copies of a Modlet's or a surface's identity for the clipboard.
//
// tcLocatorWidgetDlg is the frameless dialog the device dialogs run modally ("Device Manager"
// to look, "Select A Device To Add" to pick); its content is a tcLocatorWidget2.
//
// Thread contract: GUI thread. The locator client's signals arrive queued from its receive
// threads (the deletes of clear_devices() directly, on the GUI thread).

#include "tcModelLocator.h"
#include "tcVDialog.h"

#include <QMenu>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>

class QGroupBox;
class QLabel;

class QPushButton;
class QRadioButton;
class QTableView;
class tcQ7LocatorClient;

// Which devices the product view lists. Comparisons are exact and case-sensitive.
struct tsLocatorProductFilter {
    QString vendor;
    QStringList products;
    QStringList components;
    // Passes when no vendor is set, or both lists are empty, or else the vendor matches and
    // the product and component are in their lists (a list that is empty accepts all).
    bool passes(const tsLocatorDevInfo& rec) const;
    bool is_set() const { return !vendor.isEmpty(); }
};

// Where the window reads and stores the "NIC_Address" setting.
struct tsLocatorNicHooks {
    std::function<QString()> read;
    std::function<void(const QString&)> store;
};

class tcLocatorWidgetBase : public QWidget {
    Q_OBJECT
public:
    explicit tcLocatorWidgetBase(QWidget* parent = nullptr) : QWidget(parent) {}

signals:
    void sig_button_okay();
    void sig_button_close();
};

class tcLocatorWidget2 : public tcLocatorWidgetBase {
    Q_OBJECT
public:
    enum teMode { MODE_MANAGER = 0, MODE_PICKER = 1 };
    static constexpr const char* RESTART_NOTICE = "<font color='red'>Restart App</font>";
    static constexpr int FIT_COLUMNS_ROWS = 40;

    tcLocatorWidget2(QWidget* parent, teMode mode, const tsLocatorNicHooks& nic);

    // Sets the filter; with the product view chosen the list is rebuilt at once.
    void set_product_filter(const tsLocatorProductFilter& filter);
    void set_product_view_text(const QString& text);
    // The rows selected when "OK" was pressed, in selection order.
    QVector<tcModelLocator::tsRow> selected_rows() const { return m_selected; }
    // The rows selected now, in selection order.
    QVector<tcModelLocator::tsRow> current_selection() const;
    // The context-menu entries offered for a record.
    static QStringList context_entries(const tsLocatorDevInfo& rec);
    // Puts the clipboard copy of a row ("Copy Modlet" / "Copy Surface").
    static void copy_modlet(const tcModelLocator::tsRow& row);
    static void copy_surface(const tcModelLocator::tsRow& row);

    tcModelLocator* model() const { return m_model; }
    QTableView* table() const { return m_table; }
    QMenu* last_menu() const { return m_menu; }
    QLabel* nic_label() const { return m_nic; }
    QLabel* notice_label() const { return m_notice; }
    QRadioButton* all_button() const { return m_all; }
    QRadioButton* product_button() const { return m_product; }
    QGroupBox* view_group() const { return m_view; }
    bool product_view() const;

public slots:
    void slot_add_dev_info(quint32 ipaddr, quint32 crc);
    void slot_del_dev_info(quint32 ipaddr, quint32 crc);
    void slot_rep_dev_info(quint32 ipaddr, quint32 old_crc, quint32 new_crc);
    void slot_button_ping();
    void slot_button_selectNIC();
    void slot_radiobutton_view();
    void slot_PingContextMenu(const QPoint& pos);

private slots:
    void slot_okay();

private:
    void clear_and_query();

    teMode m_mode;
    tsLocatorNicHooks m_hooks;
    tcQ7LocatorClient* m_client;
    tsLocatorProductFilter m_filter;
    tcModelLocator* m_model;
    tcLocatorSortFilterProxyModel* m_proxy;
    QTableView* m_table;
    QLabel* m_nic;
    QLabel* m_notice;
    QGroupBox* m_view;
    QRadioButton* m_all;
    QRadioButton* m_product;
    QPointer<QMenu> m_menu;
    QVector<tcModelLocator::tsRow> m_selected;
};

class tcLocatorWidgetDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int MIN_WIDTH = 800;

    tcLocatorWidgetDlg(QWidget* parent, tcLocatorWidget2::teMode mode, const QString& title,
                       const tsLocatorNicHooks& nic);
    tcLocatorWidget2* content() const { return m_content; }

private:
    tcLocatorWidget2* m_content;
};
