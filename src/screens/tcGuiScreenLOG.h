#pragma once
// The event-log screen ("logger", screen 14): the processor's event log as the front-panel
// GUIs send it, with buttons to fetch it again and to clear it everywhere.
//
// The list shows every row it was given until it is emptied (by a fetch, a clear or the
// client's clear notice), even beyond the client's 1024 entries. Showing the screen does not
// fetch the log by itself. SAVE writes the rows as they are shown to a text file of the
// user's choice.
//
// Thread contract: GUI thread; the client's signals arrive queued.

#include "tcN8GuiControlGroup.h"

#include <QStringList>
#include <functional>
#include <vector>

class tcApLogger;

class tcGuiScreenLOG : public tcN8GuiControlGroup {
    Q_OBJECT
public:
    static constexpr const char* SCREEN_NAME = "logger";
    static constexpr int SCREEN_NUMBER = 14;
    enum teId {
        LOG_FREE_DRAW = 1620,
        LOG_GET_BTN,
        LOG_CLR_BTN,
        LOG_SAV_BTN,
        LOG_LIST, // 1624
    };
    static constexpr const char* CLEAR_TITLE = "Clear Logger";
    static constexpr const char* CLEAR_TEXT =
        "Are you sure you want to clear the LOG?\nThis will erase all current LOG entries,\n& "
        "then add one for this clear operaton.";

    static constexpr const char* SAVE_TITLE = "Save Event Log";

    // The names this screen binds (its tables have no others).
    static const tsCtrlTables& static_tables();

    // What SAVE asks: the file chosen, or an empty text when cancelled.
    struct tsSaveRequest {
        QString title;
        QString proposed; // folder and file name offered
        QString filter;
        QWidget* parent = nullptr;
    };
    using tfSaveDialog = std::function<QString(const tsSaveRequest& request)>;
    // Replaces the file dialog (tests, screenshots); null puts Qt's back.
    static void set_save_dialog(tfSaveDialog dialog);

    // The rows as text lines, each column padded to its widest entry, the header first.
    static QStringList text_lines(const QStringList& header, const std::vector<QStringList>& rows);

    // The context's event log (may be null: the buttons then do nothing).
    tcGuiScreenLOG(tcAP3Bench& bench, const tsScreenContext& ctx);

    void setup() override;
    void button_push_callback(int id, QPoint point) override;
    // Rows now in the list (date, time, text each).
    int row_count() const;
    // Writes the shown rows to path (atomically); false with why filled on failure.
    bool save_to(const QString& path, QString* why) const;

public slots:
    void slot_log_event(quint32 flags, QString date, QString time, QString text);
    void slot_log_clear();
    void slot_proc_pswd_changed();

private:
    void save_log();

    tcApLogger* m_log;
};
