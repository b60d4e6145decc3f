/*
 * Shows the event log as rows of date, time and text, and can fetch it again, clear it or save it.
 * Entries reach the list through queued signals from the log object, which the screen uses but
 * does not own. A fetch empties the list first, then asks for the entries, and the replies fill it
 * row by row. Saving works from the rows in the list, not from the log object.
 */
#include "tcGuiScreenLOG.h"

#include "tcApLogger.h"
#include "tcGuiListbox.h"
#include "tcTouchy.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>

namespace {
using L = tcGuiScreenLOG;
const tsCtrlName k_names[] = {
    {L::LOG_FREE_DRAW, "LOG_FREE_DRAW"}, {L::LOG_GET_BTN, "LOG_GET_BTN"},
    {L::LOG_CLR_BTN, "LOG_CLR_BTN"},     {L::LOG_SAV_BTN, "LOG_SAV_BTN"},
    {L::LOG_LIST, "LOG_LIST"},           {0, nullptr},
};

QString qt_save_dialog(const tcGuiScreenLOG::tsSaveRequest& r) {
    return QFileDialog::getSaveFileName(r.parent, r.title, r.proposed, r.filter);
}

// One hook shared by all screens, created on first use, so it can be replaced before any screen
// exists.
tcGuiScreenLOG::tfSaveDialog& save_dialog() {
    static tcGuiScreenLOG::tfSaveDialog d = qt_save_dialog;
    return d;
}
} // namespace

void tcGuiScreenLOG::set_save_dialog(tfSaveDialog dialog) {
    // An empty function is swapped for Qt's dialog because save_log() calls the hook untested, and
    // calling an empty std::function throws.
    save_dialog() = dialog ? std::move(dialog) : qt_save_dialog;
}

// Goes over the rows twice, first for the column widths and then for the text. A column holding
// "Time" and "12:30:45" is 8 wide and padded to 10, so "Time" is followed by six blanks.
QStringList tcGuiScreenLOG::text_lines(const QStringList& header,
                                       const std::vector<QStringList>& rows) {
    std::vector<int> width(size_t(header.size()), 0);
    auto widen = [&](const QStringList& r) {
        for (int c = 0; c < r.size(); ++c) {
            // A row may have more columns than the header; the widths grow to fit it.
            if (size_t(c) >= width.size())
                width.push_back(0);
            width[size_t(c)] = qMax(width[size_t(c)], r[c].size());
        }
    };
    widen(header);
    for (const QStringList& r : rows)
        widen(r);
    auto line = [&](const QStringList& r) {
        QString out;
        for (int c = 0; c < r.size(); ++c) {
            // The last column is not padded: no trailing blanks.
            out += c + 1 < r.size() ? r[c].leftJustified(width[size_t(c)] + 2) : r[c];
        }
        return out;
    };
    QStringList lines;
    if (!header.isEmpty())
        lines << line(header);
    for (const QStringList& r : rows)
        lines << line(r);
    return lines;
}

// The caller must pass a valid why, as it is written without a test on failure.
bool tcGuiScreenLOG::save_to(const QString& path, QString* why) const {
    auto* list = dynamic_cast<tcGuiListbox*>(object_of(LOG_LIST));
    QStringList header;
    std::vector<QStringList> rows;
    if (list) {
        // The first empty header text ends the header row.
        for (int c = 0; !list->header(c).isEmpty(); ++c)
            header << list->header(c);
        rows.reserve(size_t(list->row_count()));
        for (int i = 0; i < list->row_count(); ++i)
            rows.push_back(list->row(i));
    }
    // QSaveFile writes to a temporary file and replaces the target on commit(), so a failure on
    // the way leaves an existing file as it was.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text)) {
        *why = f.errorString();
        return false;
    }
    const QByteArray text =
        (text_lines(header, rows).join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
    // A short write skips commit(), and the unfinished data is discarded when f goes out of scope.
    if (f.write(text) != text.size() || !f.commit()) {
        *why = f.errorString();
        return false;
    }
    return true;
}

void tcGuiScreenLOG::save_log() {
    QWidget* parent = bench().widget();
    if (row_count() == 0) {
        touchy_information(parent, QString::fromLatin1(SAVE_TITLE),
                           QStringLiteral("The event log is empty: there is nothing to save.\n"
                                          "FETCH LOG asks the front panels for it."));
        return;
    }
    tsSaveRequest r;
    r.title = QString::fromLatin1(SAVE_TITLE);
    QString folder = context().save_folder ? context().save_folder() : QString();
    if (folder.isEmpty())
        folder = QDir::homePath();
    // The time is written without a colon, which Windows does not allow in file names.
    r.proposed = QDir(folder).filePath(
        QStringLiteral("event_log_%1.txt")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HHmm"))));
    r.filter = QStringLiteral("Text Files (*.txt)");
    r.parent = parent;
    QString path = save_dialog()(r);
    if (path.isEmpty())
        return;
    // "events" becomes "events.txt", while a name that already has a suffix stays as chosen.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".txt");
    QString why;
    if (!save_to(path, &why))
        touchy_warning(
            parent, QString::fromLatin1(SAVE_TITLE),
            QStringLiteral("The event log could not be saved to %1:\n%2").arg(path, why));
}

tcGuiScreenLOG::tcGuiScreenLOG(tcAP3Bench& bench, const tsScreenContext& ctx)
    : tcN8GuiControlGroup(bench, QString::fromLatin1(SCREEN_NAME), ctx), m_log(ctx.event_log) {
    // The connections are queued, so the slots run from this screen's event loop and not inside
    // the log's emit.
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

// Gives 0 when the list is not bound, which save_log() treats as an empty log.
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
    // With 1024 entries to keep, the 1281st row triggers the trim, which leaves the newest 1024 in
    // order. The next rebuild then comes 257 rows later, not with the next row.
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
        // Any answer other than "Yes" leaves the log untouched.
        if (touchy_question(bench().widget(), QString::fromLatin1(CLEAR_TITLE),
                            QString::fromLatin1(CLEAR_TEXT), QStringLiteral("Yes;No")) != "Yes")
            return;
        // Unlike the fetch, this does not empty the list itself; the rows go when sig_log_clear
        // reaches slot_log_clear().
        if (m_log) {
            m_log->clear_all();
            m_log->request();
        }
        return;
    case LOG_SAV_BTN:
        save_log();
        return;
    default:
        return;
    }
}
