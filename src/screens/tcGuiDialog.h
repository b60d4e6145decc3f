#pragma once
// Skin dialogs: a dialog declared in the skin ("dialog" element), bound like a screen (its
// qualified names are "dialog.<name>.<control>"), shown modally in a widget over the bench.
// A data record carries the values in and out and the accepted flag.
//
// show_dialog() finds the skin dialog by name, creates its class through the factory
// ("network", "rds_pidgen", "sched_long", "sched_week", "set_time"; other names get the plain
// class), clears data->accepted, shows the dialog's objects, refreshes, runs the dialog widget
// modally and sets data->accepted when it was accepted.
//
// Thread contract: GUI thread.

#include "tcGUIBenchObject.h"

#include <QDialog>
#include <memory>

struct tsSkinDialog;

// What a dialog is given and gives back.
class tcGuiDialogData {
public:
    virtual ~tcGuiDialogData() = default;
    bool accepted = false;
};

class tcGuiDialogData_network : public tcGuiDialogData {};

class tcGuiDialogWidget;

class tcGuiDialog : public tcGUIBenchObject {
    Q_OBJECT
public:
    // Result of show_dialog.
    enum teResult { NO_DIALOG = -1, REJECTED = 0, ACCEPTED = 1 };

    tcGuiDialog(tcAP3Bench& bench, const tsSkinDialog& dialog, const tsScreenContext& ctx);
    ~tcGuiDialog() override;

    // The class for a dialog name (always an object; unknown names get tcGuiDialog).
    static std::unique_ptr<tcGuiDialog> create(tcAP3Bench& bench, const tsSkinDialog& dialog,
                                               const tsScreenContext& ctx);
    // Shows the named skin dialog modally; data may be null.
    static int show_dialog(tcAP3Bench& bench, const tsScreenContext& ctx, const QString& name,
                           tcGuiDialogData* data);

    int object_kind() const override { return KIND_DIALOG; }
    const tsSkinDialog& dialog() const { return m_dialog; }
    tcGuiDialogData* data() const { return m_data; }
    void set_data(tcGuiDialogData* data) { m_data = data; }
    // The widget while the dialog runs, else null.
    QDialog* widget() const;

    // Binds the controls; subclasses set their tables first.
    void setup() override;
    // Before the dialog shows: the base shows every object of the dialog.
    virtual void pre_show();
    // Ends the running dialog (OK / Cancel buttons of subclasses call these).
    void accept();
    void reject();
    // The bench paints nothing of a dialog; its widget does (dialog coordinates).
    void paint(QPainter& p, const QRect& rect) override;
    void paint_dialog(QPainter& p, const QRect& bench_rect);
    // Runs the dialog widget modally; ACCEPTED or REJECTED.
    int exec(tcGuiDialogData* data);

private:
    const tsSkinDialog& m_dialog;
    tcGuiDialogData* m_data = nullptr;
    tcGuiDialogWidget* m_widget = nullptr;
};

class tcGuiDialog_network : public tcGuiDialog {
    Q_OBJECT
public:
    using tcGuiDialog::tcGuiDialog;
};
// The scheduler's dialogs are in tcGuiDialog_sched.h, the clock dialog in
// tcGuiDialog_set_time.h.
