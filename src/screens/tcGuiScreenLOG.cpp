#include "tcGuiScreenLOG.h"

#include "tcApLogger.h"
#include "tcGuiListbox.h"
#include "tcTouchy.h"

namespace {
using L = tcGuiScreenLOG;
const tsCtrlName k_names[] = {
    {L::LOG_FREE_DRAW, "LOG_FREE_DRAW"}, {L::LOG_GET_BTN, "LOG_GET_BTN"},
    {L::LOG_CLR_BTN, "LOG_CLR_BTN"},     {L::LOG_SAV_BTN, "LOG_SAV_BTN"},
    {L::LOG_LIST, "LOG_LIST"},           {0, nullptr},
};
} // namespace

tcGuiScreenLOG::tcGuiScreenLOG(tcAP3Bench& bench, const tsScreenContext& ctx)
    : tcN8GuiControlGroup(bench, QString::fromLatin1(SCREEN_NAME), ctx), m_log(ctx.event_log) {
    if (m_log) {
        connect(m_log, &tcApLogger::sig_log_event, this, &tcGuiScreenLOG::slot_log_event,
                Qt::QueuedConnection);
        connect(m_log, &tcApLogger::sig_log_clear, this, &tcGuiScreenLOG::slot_log_clear,
                Qt::QueuedConnection);
    }
}

const tsCtrlTables& tcGuiScreenLOG::static_tables() {
    static const tsCtrlTables t = [] {
        tsCtrlTables n;
        n.names = k_names;
        return n;
    }();
    return t;
}

void tcGuiScreenLOG::setup() {
    set_tables(static_tables());
    bind_controls();
}

int tcGuiScreenLOG::row_count() const {
    auto* list = dynamic_cast<tcGuiListbox*>(object_of(LOG_LIST));
    return list ? list->row_count() : 0;
}

void tcGuiScreenLOG::slot_log_event(quint32 flags, QString date, QString time, QString text) {
    (void)flags;
    auto* list = dynamic_cast<tcGuiListbox*>(object_of(LOG_LIST));
    if (!list)
        return;
    list->add_row({date, time, text});
    // The view keeps about what the log keeps; trimmed in steps, so that each row costs
    // little however many arrive.
    constexpr int keep = tcApLogger::MAX_ENTRIES;
    if (list->row_count() > keep + keep / 4) {
        std::vector<QStringList> rows;
        rows.reserve(size_t(keep));
        for (int i = list->row_count() - keep; i < list->row_count(); ++i)
            rows.push_back(list->row(i));
        list->set_rows(rows);
    }
}

void tcGuiScreenLOG::slot_log_clear() {
    if (auto* list = dynamic_cast<tcGuiListbox*>(object_of(LOG_LIST)))
        list->clear_rows();
}

void tcGuiScreenLOG::slot_proc_pswd_changed() {
    refresh_all();
}

void tcGuiScreenLOG::button_push_callback(int id, QPoint point) {
    (void)point;
    switch (id) {
    case LOG_GET_BTN:
        // The peers answer with one reply per entry, which fill the list again.
        slot_log_clear();
        if (m_log) {
            m_log->clear_local();
            m_log->request();
        }
        return;
    case LOG_CLR_BTN:
        if (touchy_question(bench().widget(), QString::fromLatin1(CLEAR_TITLE),
                            QString::fromLatin1(CLEAR_TEXT), QStringLiteral("Yes;No")) != "Yes")
            return;
        if (m_log) {
            m_log->clear_all();
            m_log->request();
        }
        return;
    default:
        // LOG_SAV_BTN has no action.
        return;
    }
}
