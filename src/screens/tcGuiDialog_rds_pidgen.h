#pragma once
// The PI-code generator ("rds_pidgen" skin dialog): makes a programme identification code from
// North American call letters, from country code, area coverage and reference number, or as a
// low-power code, and hands it back on OK.
//
//   tcGuiDialogData_rds_pidgen data;
//   data.pi = "54A8";
//   data.cc = 1;
//   tcGuiDialog::show_dialog(bench, ctx, "rds_pidgen", &data);
//   if (data.accepted) ... data.pi ...
//
// Thread contract: GUI thread.

#include "tcGuiDialog.h"

class tcGuiDialogData_rds_pidgen : public tcGuiDialogData {
public:
    QString pi = QStringLiteral("0000"); // four hex digits in and out
    int cc = 1;                          // the current country code (1..15)
};

class tcGuiDialog_rds_pidgen : public tcGuiDialog {
    Q_OBJECT
public:
    enum teId {
        RDS_PIDGEN_CC1_LABEL = 1780,
        RDS_PIDGEN_CC2_LABEL,
        RDS_PIDGEN_CALL_EDIT,
        RDS_PIDGEN_CALL_BTN,
        RDS_PIDGEN_COVERAGE_KNOB,
        RDS_PIDGEN_COVERAGE_DSPY,
        RDS_PIDGEN_REFNUM_EDIT,
        RDS_PIDGEN_CCREF_BTN,
        RDS_PIDGEN_AF_LIST_KNOB,
        RDS_PIDGEN_AF_LIST_DSPY,
        RDS_PIDGEN_LOPWR_BTN,
        RDS_PIDGEN_SUMMARY_LABEL,
        RDS_PIDGEN_OKAY_BTN,
        RDS_PIDGEN_CANCEL_BTN, // 1793
    };
    static constexpr const char* DIALOG_NAME = "rds_pidgen";

    static const tsCtrlTables& static_tables();

    using tcGuiDialog::tcGuiDialog;

    void setup() override;
    void pre_show() override;
    void init_knombo_lists() override;
    void init_edits() override;
    void knombo_select_callback(int id, int index) override;
    void editbox_enter_callback(int id, const char* text) override;
    void button_push_callback(int id, QPoint point) override;

    // The code as it stands (four hex digits).
    const QString& code() const { return m_code; }
    int reference() const { return m_reference; }

private:
    void show_code();
    int cc() const;

    QString m_code = QStringLiteral("0000");
    QString m_call;
    int m_area = 0;
    int m_reference = 1;
    bool m_af_list = false;
};
