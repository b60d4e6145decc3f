#pragma once
// The RDS screen (screen 13, processing password) in six pages chosen by the buttons beside
// its heading:
//   0 basic        encoder on/off, injection level, clock time, country with CC and ECC, the
//                  main frequency list
//   1 static       the current data set's programme type and flags
//   2 ids          the current data set's PI code (with the PI generator), PS, radiotext and
//                  alternative frequencies
//   3 data sets    the list of all 253 data sets; copy, paste, make active, save, load
//   4 automation   the four UDP receive units and the UECP address lists
//   5 log          the RDS log (only the form named "rds_log" fills it)
// Every edit goes through the RDS controller as a local change, which sends it to the other
// GUIs; the controller's change signals (edits of the other GUIs) refresh the pages. The data
// set the pages show is shared by every RDS screen object.
//
// The list is rebuilt by a 1000 ms timer when a data set changed since it was last built, so
// a burst of edits from a peer costs one rebuild.
//
// Thread contract: GUI thread; the controller's and the logger's signals arrive queued.

#include "tcN8GuiControlGroup.h"
#include "tcRDSSettings.h"

#include <QTimer>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class tcRDSCntrlr;
class QRDSTextValidator;

// Every named control with the page that shows it (−1: every page).
#define N8_RDS_CONTROLS(X)                                                                         \
    X(RDS_BASIC_BTN, -1)                                                                           \
    X(RDS_STATIC_BTN, -1)                                                                          \
    X(RDS_IDS_BTN, -1)                                                                             \
    X(RDS_DATASET_BTN, -1)                                                                         \
    X(RDS_AUTO_BTN, -1)                                                                            \
    X(RDS_LOG_BTN, -1)                                                                             \
    X(RDS_PAGE_LABEL, -1)                                                                          \
    X(RDS_ENABLE_KNOB, 0)                                                                          \
    X(RDS_ENABLE_DSPY, 0)                                                                          \
    X(RDS_LEVEL_KNOB, 0)                                                                           \
    X(RDS_LEVEL_DSPY, 0)                                                                           \
    X(RDS_CLKT_KNOB, 0)                                                                            \
    X(RDS_CLKT_DSPY, 0)                                                                            \
    X(RDS_COUNTRY_KNOB, 0)                                                                         \
    X(RDS_COUNTRY_DSPY, 0)                                                                         \
    X(RDS_CC_EDIT, 0)                                                                              \
    X(RDS_ECC_EDIT, 0)                                                                             \
    X(RDS_MFREQ_EDIT, 0)                                                                           \
    X(RDS_DSN_VIEW1_KNOB, 1)                                                                       \
    X(RDS_DSN_VIEW1_DSPY, 1)                                                                       \
    X(RDS_PTY_KNOB, 1)                                                                             \
    X(RDS_PTY_DSPY, 1)                                                                             \
    X(RDS_DYN_PTY_KNOB, 1)                                                                         \
    X(RDS_DYN_PTY_DSPY, 1)                                                                         \
    X(RDS_TADV_KNOB, 1)                                                                            \
    X(RDS_TADV_DSPY, 1)                                                                            \
    X(RDS_TPRG_KNOB, 1)                                                                            \
    X(RDS_TPRG_DSPY, 1)                                                                            \
    X(RDS_MUSP_KNOB, 1)                                                                            \
    X(RDS_MUSP_DSPY, 1)                                                                            \
    X(RDS_STMN_KNOB, 1)                                                                            \
    X(RDS_STMN_DSPY, 1)                                                                            \
    X(RDS_COMP_KNOB, 1)                                                                            \
    X(RDS_COMP_DSPY, 1)                                                                            \
    X(RDS_DSN_VIEW2_KNOB, 2)                                                                       \
    X(RDS_DSN_VIEW2_DSPY, 2)                                                                       \
    X(RDS_PID_EDIT, 2)                                                                             \
    X(RDS_PIDGEN_BTN, 2)                                                                           \
    X(RDS_PSRV_EDIT, 2)                                                                            \
    X(RDS_RTXT_EDIT, 2)                                                                            \
    X(RDS_AFREQ_EDIT, 2)                                                                           \
    X(RDS_DATASET_LIST, 3)                                                                         \
    X(RDS_DATASET_COPY_BTN, 3)                                                                     \
    X(RDS_DATASET_PASTE_BTN, 3)                                                                    \
    X(RDS_DATASET_TAKE_BTN, 3)                                                                     \
    X(RDS_DATASET_SAVE_BTN, 3)                                                                     \
    X(RDS_DATASET_OPEN_BTN, 3)                                                                     \
    X(RDS_ACTIVE_DATASET_LABEL, 3)                                                                 \
    X(RDS_COPY_SOURCE_LABEL, 3)                                                                    \
    X(RDS_UDP_ENABLE_1_CHK, 4)                                                                     \
    X(RDS_UDP_ENABLE_2_CHK, 4)                                                                     \
    X(RDS_UDP_ENABLE_3_CHK, 4)                                                                     \
    X(RDS_UDP_ENABLE_4_CHK, 4)                                                                     \
    X(RDS_UDP_PORT_1_EDIT, 4)                                                                      \
    X(RDS_UDP_PORT_2_EDIT, 4)                                                                      \
    X(RDS_UDP_PORT_3_EDIT, 4)                                                                      \
    X(RDS_UDP_PORT_4_EDIT, 4)                                                                      \
    X(RDS_UDP_FMT_1_KNOB, 4)                                                                       \
    X(RDS_UDP_FMT_2_KNOB, 4)                                                                       \
    X(RDS_UDP_FMT_3_KNOB, 4)                                                                       \
    X(RDS_UDP_FMT_4_KNOB, 4)                                                                       \
    X(RDS_UDP_FMT_1_DSPY, 4)                                                                       \
    X(RDS_UDP_FMT_2_DSPY, 4)                                                                       \
    X(RDS_UDP_FMT_3_DSPY, 4)                                                                       \
    X(RDS_UDP_FMT_4_DSPY, 4)                                                                       \
    X(RDS_UECP_SITE_EDIT, 4)                                                                       \
    X(RDS_UECP_ENCODER_EDIT, 4)                                                                    \
    X(RDS_LOG_LIST, 5)                                                                             \
    X(RDS_LOG_CLR_BTN, 5)

class tcGuiScreenRDS : public tcN8GuiControlGroup {
    Q_OBJECT
public:
    static constexpr const char* SCREEN_NAME = "rds";
    static constexpr const char* SCREEN_NAME_LOG = "rds_log";
    static constexpr int SCREEN_NUMBER = 13;
    static constexpr int PAGES = 6;
    enum tePage { PAGE_BASIC = 0, PAGE_STATIC, PAGE_IDS, PAGE_DATASET, PAGE_AUTO, PAGE_LOG };
    static constexpr int LIST_CHECK_MS = 1000;
    static constexpr uint16_t GLOBAL_RDS_ENABLE = 0x1100;
    static constexpr uint16_t GLOBAL_RDS_LEVEL = 0x1101; // steps of 0.1 %

    enum teId {
        RDS_FREE_DRAW = 1700,
#define N8_RDS_ENUM(name, page) name,
        N8_RDS_CONTROLS(N8_RDS_ENUM)
#undef N8_RDS_ENUM
            RDS_ID_END
    };
    static constexpr int FIRST_ID = RDS_FREE_DRAW;
    static constexpr int LAST_ID = RDS_ID_END - 1;

    // What the save and open buttons ask: the file chosen, or an empty text when cancelled.
    struct tsFileRequest {
        bool save = false;
        QString title;  // "Save RDS Data Set #7 To File"
        QString folder; // where the dialog starts
        QString filter; // "RDS Data Sets (*.rdsdataset)"
        QWidget* parent = nullptr;
    };
    using tfFileDialog = std::function<QString(const tsFileRequest& request)>;
    // Replaces the file dialogs (tests); null puts Qt's back.
    static void set_file_dialog(tfFileDialog dialog);

    // The page of a control id, −1 for what every page shows.
    static int page_of_id(int id);
    // The page of a skin object by its name: a control's page, or the page container of a
    // decoration ("RDS::BASIC::..."); −1 for what every page shows.
    static int page_of_name(const QString& name);
    // One row of the data-set list.
    static QStringList list_row(int dsn, const tsRDSDataSet& ds);
    // Choice lists of the knombos (";"-separated).
    static QString dataset_choices();
    static QString country_choices();
    static QString pty_choices();

    static const tsCtrlTables& static_tables();

    // name: SCREEN_NAME, or SCREEN_NAME_LOG for the form that also shows the RDS log.
    tcGuiScreenRDS(tcAP3Bench& bench, const tsScreenContext& ctx,
                   const QString& name = QString::fromLatin1(SCREEN_NAME_LOG));
    ~tcGuiScreenRDS() override;

    void setup() override;
    void select_page(int page) override;
    int current_page() const override {
        return m_page;
    }
    void show(bool on) override;
    void show_region(int region_id, bool on) override;
    void refresh_all() override;
    void global_changed(int id) override;
    void init_knob(int knob_id, int display_id, uint32_t param) override;
    void init_knombo_lists() override;
    void init_edits() override;
    void knob_value_changed(int id, int value) override;
    void knombo_select_callback(int id, int index) override;
    void check_value_changed(int id, int state) override;
    void editbox_enter_callback(int id, const char* text) override;
    void listbox_select_callback(int id, int row) override;
    void button_push_callback(int id, QPoint point) override;

    // The data set pages 1 and 2 show (shared by every RDS screen object).
    static int current_dataset();
    // Makes dsn the current data set and refreshes the pages and the list's selection.
    void set_current_dataset(int dsn);
    int copy_source() const {
        return m_copy_source;
    }
    bool list_stale() const {
        return m_list_stale;
    }
    // Rows of the data-set list and of the log list.
    int list_rows() const;
    int log_rows() const;
    // The PI generator over the current data set, as RDS_PIDGEN_BTN opens it.
    void open_pidgen();

public slots:
    void slot_RDS_setting_changed();
    void slot_RDS_dataset_changed(int dsn);
    void slot_active_dataset_changed(int dsn);
    void slot_check_dataset_list();
    void slot_proc_pswd_changed() {
        access_changed();
    }
    void slot_log_event(QString text);
    void slot_log_clear();

private:
    void apply_page();
    void refresh_basic();
    void refresh_auto();
    void refresh_dataset_pages();
    void refresh_active_label();
    void rebuild_list();
    void fill_log();
    void set_knombo(int knombo_id, int index);
    void save_dataset();
    void load_dataset();
    bool is_log_form() const;

    tcRDSCntrlr* m_rds;
    int m_page = PAGE_BASIC;
    int m_copy_source = 0;
    bool m_list_stale = false;
    QTimer m_list_timer;
    std::unique_ptr<QRDSTextValidator> m_ps_validator;
    std::unique_ptr<QRDSTextValidator> m_rt_validator;
    // Objects of a page (from the screen's region), with that page; built at setup.
    std::vector<std::pair<tcGuiObject*, int>> m_paged;
};
