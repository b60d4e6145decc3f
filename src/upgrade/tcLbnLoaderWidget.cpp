/*
 * Shows the upgrade form and drives the executive it owns. Start copies the base settings, puts
 * the host and file fields into the copy and hands it to the executive, whose signals then fill
 * the log, move the two bars and set the error flag. Completion passes that flag on through
 * sig_complete and leaves only Close enabled. An error must therefore be signalled before
 * completion, or the flag sent out would still be false.
 */
#include "tcLbnLoaderWidget.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const char* BAR_FAILED = "QProgressBar::chunk { background-color: #C0392B; }";
}

tcLbnLoaderWidget::tcLbnLoaderWidget(QWidget* parent, const QString& host, const QString& file,
                                     const QString& pattern, const tsLbnSettings& base)
    : QWidget(parent), m_base(base), m_pattern(pattern.isEmpty() ? PLAIN_PATTERN : pattern) {
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Host (IP):")), 0, 0);
    m_host = new QLineEdit(host.isEmpty() ? QStringLiteral("0.0.0.0") : host);
    grid->addWidget(m_host, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("LBN File:")), 1, 0);
    m_file = new QLineEdit(file);
    grid->addWidget(m_file, 1, 1);
    m_browse = new QPushButton(QStringLiteral("..."));
    grid->addWidget(m_browse, 1, 2);
    grid->setColumnStretch(1, 1);

    m_run_bar = new QProgressBar;
    m_step_bar = new QProgressBar;
    for (QProgressBar* bar : {m_run_bar, m_step_bar}) {
        bar->setRange(0, 100);
        bar->setValue(0);
    }
    m_log = new QPlainTextEdit;
    m_log->setReadOnly(true);
    QFont mono(QStringLiteral("Source Code Pro"));
    mono.setStyleHint(QFont::Monospace);
    // Without the named font installed, the system's fixed-width font keeps the log columns
    // aligned.
    if (!QFontDatabase().families().contains(mono.family()))
        mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    m_log->setFont(mono);
    // Bounds the memory of a long run: beyond 20000 lines the oldest ones are dropped.
    m_log->setMaximumBlockCount(20000);

    m_start = new QPushButton(QStringLiteral("Start"));
    m_cancel = new QPushButton(QStringLiteral("Cancel"));
    m_close = new QPushButton(QStringLiteral("Close"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_start);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_close);

    auto* top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addWidget(m_run_bar);
    top->addWidget(m_step_bar);
    top->addWidget(m_log, 1);
    top->addLayout(buttons);
    // Must come after all buttons and fields are created, since set_buttons() dereferences each of
    // them.
    set_buttons(true, false, true);

    connect(m_start, &QPushButton::clicked, this, &tcLbnLoaderWidget::slot_start);
    connect(m_cancel, &QPushButton::clicked, this, &tcLbnLoaderWidget::slot_cancel);
    connect(m_close, &QPushButton::clicked, this, &tcLbnLoaderWidget::slot_close);
    connect(m_browse, &QPushButton::clicked, this, &tcLbnLoaderWidget::slot_browse);
    connect(&m_exec, &tcLbnExecutive::sig_print, this, &tcLbnLoaderWidget::slot_print);
    connect(&m_exec, &tcLbnExecutive::sig_run_progress, m_run_bar, &QProgressBar::setValue);
    connect(&m_exec, &tcLbnExecutive::sig_step_progress, m_step_bar, &QProgressBar::setValue);
    connect(&m_exec, &tcLbnExecutive::sig_error_occurred, this,
            &tcLbnLoaderWidget::slot_error_occurred);
    connect(&m_exec, &tcLbnExecutive::sig_complete, this, &tcLbnLoaderWidget::slot_complete);
}

tcLbnLoaderWidget::~tcLbnLoaderWidget() {
    m_exec.abort();
}

QString tcLbnLoaderWidget::host() const {
    return m_host->text().trimmed();
}
QString tcLbnLoaderWidget::file() const {
    return m_file->text().trimmed();
}
void tcLbnLoaderWidget::set_file(const QString& file) {
    m_file->setText(file);
}
QString tcLbnLoaderWidget::log_text() const {
    return m_log->toPlainText();
}
int tcLbnLoaderWidget::run_progress() const {
    return m_run_bar->value();
}
int tcLbnLoaderWidget::step_progress() const {
    return m_step_bar->value();
}

// The two fields and the browse button follow the start state, so the inputs cannot be edited
// while a run is using them.
void tcLbnLoaderWidget::set_buttons(bool start, bool cancel, bool close) {
    m_start->setEnabled(start);
    m_cancel->setEnabled(cancel);
    m_close->setEnabled(close);
    m_host->setEnabled(start);
    m_file->setEnabled(start);
    m_browse->setEnabled(start);
}

// An empty style sheet gives the bars their normal look back.
void tcLbnLoaderWidget::colour_bars(bool failed) {
    for (QProgressBar* bar : {m_run_bar, m_step_bar})
        bar->setStyleSheet(failed ? QString::fromLatin1(BAR_FAILED) : QString());
}

void tcLbnLoaderWidget::slot_start() {
    // The slot is public, so the disabled button alone does not keep a second start out.
    if (m_exec.running())
        return;
    m_log->clear();
    m_error = false;
    colour_bars(false);
    // Has to happen before start(), which validates the file before it returns while the event
    // loop keeps turning: Cancel must already be enabled to be clicked in that time.
    set_buttons(false, true, false);
    tsLbnSettings s = m_base;
    s.host = host();
    s.file = file();
    m_exec.start(s);
}

void tcLbnLoaderWidget::slot_cancel() {
    m_exec.abort();
}

void tcLbnLoaderWidget::slot_close() {
    // The signal goes first so that a surrounding dialog can react; close() then passes through
    // closeEvent(), which can still refuse.
    emit sig_close();
    close();
}

void tcLbnLoaderWidget::slot_browse() {
    // A side pattern is offered first with all scripts as second choice, for example "LBN Files
    // (SolvaneN8_Left_*.lbn);;All LBN Files (*.lbn)". With the plain pattern both entries would be
    // the same, so only one is given.
    const QString filter =
        m_pattern == QLatin1String(PLAIN_PATTERN)
            ? QStringLiteral("LBN Files (*.lbn)")
            : QStringLiteral("LBN Files (%1);;All LBN Files (*.lbn)").arg(m_pattern);
    const QString chosen = QFileDialog::getOpenFileName(this, QStringLiteral("LBN Upgrade File"),
                                                        QFileInfo(file()).absolutePath(), filter);
    // A cancelled file dialog returns an empty string, and the field then keeps its path.
    if (!chosen.isEmpty())
        m_file->setText(chosen);
}

void tcLbnLoaderWidget::slot_print(int flags, const QString& text) {
    // Detail lines (flag 0) match neither branch and do not appear here.
    if (flags == 1)
        m_log->appendPlainText(text);
    else if (flags == 2)
        m_log->appendHtml(QStringLiteral("<span style=\"color:#E74C3C\">%1</span>")
                              .arg(text.toHtmlEscaped().replace(' ', QStringLiteral("&nbsp;"))));
}

void tcLbnLoaderWidget::slot_error_occurred() {
    m_error = true;
    colour_bars(true);
}

void tcLbnLoaderWidget::slot_complete() {
    set_buttons(false, false, true);
    emit sig_complete(m_error);
}

void tcLbnLoaderWidget::closeEvent(QCloseEvent* event) {
    // Steps cut off half way could leave the panel with half a file: the window that holds
    // this widget refuses to close while it runs; the widget alone refuses as well.
    if (m_exec.running()) {
        m_exec.abort();
        // Asked again because abort() ends only a validation. If the steps are already running the
        // event is ignored and the widget stays open.
        if (m_exec.running()) {
            event->ignore();
            return;
        }
    }
    QWidget::closeEvent(event);
}
