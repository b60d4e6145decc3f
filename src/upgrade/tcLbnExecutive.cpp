/*
 * Runs an upgrade script against a device: start() checks the whole file before anything is sent,
 * parses it into m_steps and m_blobs, and from there events drive the run. begin_step() starts one
 * step, its end comes from a transport signal, a timer or the step itself, and end_step() posts
 * next_step() to the event loop until complete() reports the result. A failed step is recorded and
 * the run goes on to the next. m_running guards the slots against late events, and m_waiting marks
 * a transport command that has yet to finish.
 */
#include "tcLbnExecutive.h"

#include "tcLbnSFtp.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

tcLbnExecutive::tcLbnExecutive(QObject* parent) : QObject(parent) {
    m_msg_timer.setSingleShot(true);
    m_msg_timer.setInterval(MSG_DELAY_MS);
    m_delay_timer.setInterval(DELAY_TICK_MS);
    connect(&m_msg_timer, &QTimer::timeout, this, &tcLbnExecutive::slot_msg_timer);
    connect(&m_delay_timer, &QTimer::timeout, this, &tcLbnExecutive::slot_delay_timer);
}

tcLbnExecutive::~tcLbnExecutive() {
    // The transport's thread may sit in a blocked call: cut it loose before joining.
    if (m_ftp)
        m_ftp->cancel();
}

void tcLbnExecutive::print(int flags, const QString& text) {
    qDebug().noquote() << "LBN:" << text;
    emit sig_print(flags, text);
}

// Emits only on a change. start() sets the stored value to -1 first, so that its 0 is sent
// whatever the last run left.
void tcLbnExecutive::set_run_progress(int percent) {
    percent = qBound(0, percent, 100);
    if (percent != m_run_progress) {
        m_run_progress = percent;
        emit sig_run_progress(percent);
    }
}

void tcLbnExecutive::set_step_progress(int percent) {
    percent = qBound(0, percent, 100);
    if (percent != m_step_progress) {
        m_step_progress = percent;
        emit sig_step_progress(percent);
    }
}

void tcLbnExecutive::abort() {
    if (!m_running)
        return;
    // The validator is what receives m_abort, so once the steps run a request is refused instead
    // of being stored without effect.
    if (!m_validating) {
        print(1, QStringLiteral("Cancel: the upgrade steps have started and run to the end"));
        return;
    }
    print(2, QStringLiteral("Aborting..."));
    m_abort.store(true);
}

// Returns 0 once the steps have been started, which does not mean they succeeded; the outcome
// comes with the signals. -1 means that a run is active or that this one ended before its first
// step.
int tcLbnExecutive::start(const tsLbnSettings& settings) {
    if (m_running)
        return -1;
    m_running = true;
    m_failed = false;
    m_abort.store(false);
    // Copied because steps use the host, password and save folder after start() has returned.
    m_settings = settings;
    m_msg_timer.stop();
    m_delay_timer.stop();

    // 1. A fresh transport; the previous one and its blobs go.
    if (m_ftp)
        m_ftp->cancel();
    m_ftp = std::make_unique<tcLbnSFtp>();
    tcSFtp::tsOptions opt;
    opt.known_hosts = settings.known_hosts;
    opt.key_file = settings.key_file;
    opt.timeout_s = settings.timeout_s;
    m_ftp->set_options(opt);
    // Queued, so these slots run from this object's event loop and never inside a cmnd_ call.
    // wait_for() can therefore set m_waiting after the command was issued without missing its end.
    const auto q = Qt::QueuedConnection;
    connect(m_ftp.get(), &tcSFtp::sig_state, this, &tcLbnExecutive::slot_ftpCmndState, q);
    connect(m_ftp.get(), &tcSFtp::sig_done, this, &tcLbnExecutive::slot_ftpCmndDone, q);
    connect(m_ftp.get(), &tcSFtp::sig_cmnd_start, this, &tcLbnExecutive::slot_ftpCmndStart, q);
    connect(m_ftp.get(), &tcSFtp::sig_cmnd_finish, this, &tcLbnExecutive::slot_ftpCmndFinish, q);
    connect(m_ftp.get(), &tcSFtp::sig_data_prog, this, &tcLbnExecutive::slot_ftpCmndProgress, q);
    connect(m_ftp.get(), &tcLbnSFtp::sig_print, this, &tcLbnExecutive::print);
    connect(
        m_ftp.get(), &tcSFtp::sig_get_data, this,
        [this](int, const QByteArray& data) {
            // Data is kept only while a Get step is current and its blob number is in range;
            // otherwise it is dropped.
            if (m_running && m_index < m_steps.size() && m_steps[m_index].kind == LBN_STEP_FGET &&
                m_steps[m_index].blob >= 0 && m_steps[m_index].blob < m_blobs.size())
                m_blobs[m_steps[m_index].blob] = data;
        },
        q);
    m_blobs.clear();
    m_steps.clear();
    m_index = 0;
    m_run_progress = m_step_progress = -1;
    set_run_progress(0);
    set_step_progress(0);

    // 2. Open.
    print(1, QStringLiteral("Opening     %1").arg(settings.file));
    m_file.close();
    m_file.setFileName(settings.file);
    if (!m_file.open(QIODevice::ReadOnly)) {
        print(2, QStringLiteral("Failed to open file %1").arg(settings.file));
        end_run_early();
        return -1;
    }

    // The event loop keeps turning so that the window repaints and Cancel can be pressed.
    auto progress = [this](int run, int step) {
        set_run_progress(run);
        set_step_progress(step);
        // Lets Cancel reach abort() during validation. A second start() arriving here returns -1,
        // as m_running is already set.
        QCoreApplication::processEvents();
    };

    // 3. Validate.
    print(1, QStringLiteral("Validating  %1").arg(settings.file));
    m_validating = true;
    const tsLbnValidation v = tcLbnScript::validate(m_file, settings.header, &m_abort, progress);
    m_validating = false;
    if (v.result == tsLbnValidation::ABORTED) {
        print(2, QStringLiteral("Upgrade Aborted"));
        end_run_early();
        return -1;
    }
    if (v.result != tsLbnValidation::VALID) {
        print(2, QStringLiteral("Invalid file %1 line %2").arg(settings.file).arg(v.line));
        end_run_early();
        return -1;
    }

    // 4. Parse and run.
    print(1, QStringLiteral("Executing   %1").arg(settings.file));
    // Validation has moved the read position, and parse() has to see the script from its
    // beginning.
    m_file.seek(0);
    tcLbnScript::parse(
        m_file, &m_blobs, &m_steps, [this](int run, int) { set_run_progress(run); },
        [this](int blob) { print(1, QString::asprintf("Loading data, blob #%d...", blob)); });
    m_file.close();
    m_index = 0;
    begin_step();
    return 0;
}

// A run that ends before any step: the file is closed and the dialog learns of the failure.
void tcLbnExecutive::end_run_early() {
    m_file.close();
    // Cleared before the signals, since a slot that calls start() again would otherwise be
    // refused.
    m_running = false;
    m_failed = true;
    emit sig_error_occurred();
    emit sig_complete();
}

void tcLbnExecutive::next_step() {
    ++m_index;
    const int n = m_steps.size();
    // Steps fill the last third of the bar: with 4 steps, ending the first gives 1 * 33 / 4 + 67 =
    // 75 and ending the last gives 100.
    set_run_progress(n ? int(qint64(m_index) * 33 / n) + 67 : 100);
    begin_step();
}

void tcLbnExecutive::begin_step() {
    if (!m_running)
        return;
    if (m_index >= m_steps.size()) {
        complete();
        return;
    }
    set_step_progress(0);
    m_step_error = false;
    tsLbnStep& s = m_steps[m_index];
    const QString a0 = s.args.value(0);
    // Ends the step as failed, so the caller must return at once; a second end_step() would skip a
    // step.
    auto missing = [&](const char* what) {
        print(2, QStringLiteral("  %1: missing argument").arg(QLatin1String(what)));
        end_step(true);
    };
    switch (s.kind) {
    case LBN_STEP_CONNECT:
        print(1, QStringLiteral("Connecting Secure FTP %1").arg(m_settings.host));
        wait_for(m_ftp->cmnd_connect(m_settings.host, m_settings.user, m_settings.password,
                                     m_settings.port_text));
        return;
    case LBN_STEP_DISCONNECT:
        wait_for(m_ftp->cmnd_disconnect());
        return;
    case LBN_STEP_MKDIR:
        if (s.args.isEmpty())
            return missing("Mkdir");
        print(1, QStringLiteral("  Mkdir: %1").arg(a0));
        wait_for(m_ftp->cmnd_mkdir(a0));
        return;
    case LBN_STEP_RMDIR:
        if (s.args.isEmpty())
            return missing("Rmdir");
        print(1, QStringLiteral("  Rmdir: %1").arg(a0));
        wait_for(m_ftp->cmnd_rmdir(a0));
        return;
    case LBN_STEP_FDEL:
        if (s.args.isEmpty())
            return missing("Del");
        print(1, QStringLiteral("  Del: %1").arg(a0));
        wait_for(m_ftp->cmnd_del(a0));
        return;
    case LBN_STEP_CHMOD: {
        if (s.args.size() < 2)
            return missing("Chmod");
        print(1, QStringLiteral("  Chmod: %1 %2").arg(s.args[1], a0));
        bool ok = false;
        // The mode comes first in args and the path second. It is read as octal: "755" becomes
        // 493, while "789" is not octal and fails the step.
        const unsigned mode = a0.trimmed().toUInt(&ok, 8);
        if (!ok || mode > 07777) {
            print(2, QStringLiteral("  Chmod failed"));
            end_step(true);
            return;
        }
        wait_for(m_ftp->cmnd_chmod(s.args[1], mode));
        return;
    }
    case LBN_STEP_EXEC:
        if (s.args.isEmpty())
            return missing("Exec");
        print(1, QStringLiteral("  Exec: %1").arg(a0));
        wait_for(m_ftp->cmnd_exec(a0));
        return;
    case LBN_STEP_REBOOT:
        print(1, QStringLiteral("  Rebooting..."));
        wait_for(m_ftp->cmnd_exec(QStringLiteral("/sbin/reboot")));
        return;
    case LBN_STEP_MSG:
        print(1, QStringLiteral("  %1").arg(a0));
        m_msg_timer.start();
        return;
    case LBN_STEP_DELAY: {
        // Text that is no number gives 0. "3" gives 6 ticks, two per second; 0 still waits for one
        // tick, because the step ends in slot_delay_timer().
        const int seconds = qMax(0, a0.trimmed().toInt());
        print(1, QString::asprintf("  Delay: %d seconds", seconds));
        m_delay_ticks = 2 * seconds;
        m_delay_timer.start();
        return;
    }
    case LBN_STEP_SAVE:
        run_save(s);
        return;
    case LBN_STEP_FPUT:
        if (s.args.isEmpty())
            return missing("Put");
        print(1, QString::asprintf("  Putting blob #%d to: %s", s.blob, qPrintable(a0)));
        if (s.blob < 0 || s.blob >= m_blobs.size()) {
            print(2, QStringLiteral("  Put failed"));
            end_step(true);
            return;
        }
        wait_for(m_ftp->cmnd_put(a0, m_blobs[s.blob]));
        return;
    case LBN_STEP_FGET:
        if (s.args.isEmpty())
            return missing("Get");
        print(1, QString::asprintf("  Getting blob #%d from: %s", s.blob, qPrintable(a0)));
        wait_for(m_ftp->cmnd_get(a0));
        return;
    case LBN_STEP_FEDIT:
        // Edits have no action on the target; the run goes on.
        print(1, QStringLiteral("  Edit: %1 (no edit action)").arg(a0));
        end_step(false);
        return;
    }
    // A step kind without a case above ends here; otherwise no event would come to move the run
    // on.
    end_step(false);
}

// A negative id means the command was not accepted, so no finish will arrive and the step has to
// end here.
void tcLbnExecutive::wait_for(int id) {
    if (id < 0) {
        print(2, QStringLiteral("Command queue full"));
        end_step(true);
        return;
    }
    m_waiting = true;
}

void tcLbnExecutive::run_save(tsLbnStep& s) {
    const QString path = s.args.value(0);
    print(1, QString::asprintf("  Saving blob #%d to: %s", s.blob, qPrintable(path)));
    if (path.isEmpty() || s.blob < 0 || s.blob >= m_blobs.size()) {
        print(2, QStringLiteral("  Save failed"));
        end_step(true);
        return;
    }
    const QString target = save_target(m_settings.save_root, path);
    if (target.isEmpty()) {
        print(2, QStringLiteral("  Save failed: %1 is outside %2").arg(path, m_settings.save_root));
        end_step(true);
        return;
    }
    QDir().mkpath(QFileInfo(target).absolutePath());
    QSaveFile f(target);
    const QByteArray& data = m_blobs[s.blob];
    // QSaveFile writes to a temporary file that commit() puts in place, so a failed or short write
    // leaves an existing target as it was. The tests stop at the first failure, and a folder that
    // mkpath() could not make shows up as a failed open.
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit()) {
        print(2, QStringLiteral("  Save failed: %1").arg(f.errorString()));
        end_step(true);
        return;
    }
    print(1, QStringLiteral("  Save Complete"));
    end_step(false);
}

// Returns the cleaned absolute path, or an empty string when it is refused. With root /srv/out,
// "a/../b" becomes /srv/out/b, while "../x" becomes /srv/x and is refused. The slash added to base
// keeps /srv/out2/f from matching.
QString tcLbnExecutive::save_target(const QString& root, const QString& path) {
    if (root.isEmpty() || path.isEmpty())
        return QString();
    const QString base = QDir::cleanPath(QDir(root).absolutePath());
    const QString target =
        QDir::cleanPath(QDir::isAbsolutePath(path) ? path : base + QLatin1Char('/') + path);
    if (!target.startsWith(base + QLatin1Char('/')))
        return QString();
    // A link inside the folder must not lead out of it: check the deepest folder that exists.
    const QString real_base = QFileInfo(base).canonicalFilePath();
    // canonicalFilePath() is empty for a missing path, so the loop climbs to a parent that exists,
    // at most up to base. When base itself is missing, the comparison below is skipped.
    QString probe = QFileInfo(target).absolutePath();
    while (!QFileInfo::exists(probe) && probe.startsWith(base + QLatin1Char('/')))
        probe = QFileInfo(probe).absolutePath();
    const QString real_probe = QFileInfo(probe).canonicalFilePath();
    if (!real_base.isEmpty() && real_probe != real_base &&
        !real_probe.startsWith(real_base + QLatin1Char('/')))
        return QString();
    // The probe started at the parent folder, so a link as the last part of the path is looked at
    // here.
    if (QFileInfo(target).isSymLink())
        return QString();
    return target;
}

// Has to be called once per step, since each call posts a next_step(). An error is kept in the
// step and in m_failed, which decides the final message but does not stop the run.
void tcLbnExecutive::end_step(bool error) {
    m_waiting = false;
    if (m_index < m_steps.size()) {
        tsLbnStep& s = m_steps[m_index];
        if (error) {
            s.error = true;
            m_failed = true;
            emit sig_error_occurred();
        }
    }
    // The next step starts from the event loop, never from inside the one that ended.
    QTimer::singleShot(0, this, [this] {
        if (m_running)
            next_step();
    });
}

void tcLbnExecutive::complete() {
    set_step_progress(100);
    set_run_progress(100);
    m_running = false;
    if (m_failed) {
        print(2, QStringLiteral("Upgrade Failed"));
    } else {
        print(1, QStringLiteral("Upgrade Completed"));
        print(1, QStringLiteral("Reboot the device for the changes to take effect"));
    }
    emit sig_complete();
}

// Leaves m_step_error for slot_ftpCmndDone(), which merges it into the result. A disconnect step
// is exempt, as losing the link is its purpose.
void tcLbnExecutive::slot_ftpCmndState(int state) {
    if (!m_running || m_index >= m_steps.size())
        return;
    const tsLbnStep& s = m_steps[m_index];
    if (state == tcSFtp::STATE_LOGGED_IN && s.kind == LBN_STEP_CONNECT)
        print(0, QStringLiteral("  Logged on"));
    // The link went away under a step that needed it; the command's own finish ends the step.
    if (state == tcSFtp::STATE_UNCONNECTED && m_waiting && s.kind != LBN_STEP_DISCONNECT)
        m_step_error = true;
}

void tcLbnExecutive::slot_ftpCmndDone(bool error) {
    // Ignores a finish while a message, delay or save step is current, since m_waiting is set only
    // by wait_for().
    if (!m_running || !m_waiting || m_index >= m_steps.size())
        return;
    error = error || m_step_error;
    const tsLbnStep& s = m_steps[m_index];
    // Stays null for steps with their own text or none: connect reports success through
    // slot_ftpCmndState(), get names its blob, and disconnect is silent.
    const char* what = nullptr;
    switch (s.kind) {
    case LBN_STEP_CONNECT:
        if (error)
            print(2, QStringLiteral("  Connect failed"));
        break;
    case LBN_STEP_MKDIR:
        what = "Mkdir";
        break;
    case LBN_STEP_RMDIR:
        what = "Rmdir";
        break;
    case LBN_STEP_FDEL:
        what = "Del";
        break;
    case LBN_STEP_CHMOD:
        what = "Chmod";
        break;
    case LBN_STEP_EXEC:
        what = "Exec";
        break;
    case LBN_STEP_REBOOT:
        what = "Reboot";
        break;
    case LBN_STEP_FPUT:
        what = "Put";
        break;
    case LBN_STEP_FGET:
        if (error)
            print(2, QStringLiteral("  Get failed"));
        else
            print(1, QString::asprintf("  Get Complete blob #%d", s.blob));
        break;
    default:
        break;
    }
    // Asked only after an Exec without error. A nonzero status is shown in place of the usual
    // text, and the step still counts as done without error.
    const int exit_status =
        s.kind == LBN_STEP_EXEC && !error && m_ftp ? m_ftp->last_exit_status() : 0;
    if (exit_status)
        print(1, QStringLiteral("  Exec Complete, exit status %1").arg(exit_status));
    else if (what)
        print(error ? 2 : 1, QStringLiteral("  %1 %2").arg(QLatin1String(what),
                                                           error ? QStringLiteral("failed")
                                                                 : QStringLiteral("Complete")));
    end_step(error);
}

void tcLbnExecutive::slot_ftpCmndStart(int id) {
    print(0, QStringLiteral("    Start  %1").arg(id));
}

void tcLbnExecutive::slot_ftpCmndFinish(int id, bool error) {
    print(0, QStringLiteral("    Finish %1").arg(id));
    if (error)
        print(2, QStringLiteral("Unknown Error"));
}

void tcLbnExecutive::slot_ftpCmndProgress(qint64 done, qint64 total) {
    // A total of 0 would divide by zero, so the bar then stays where it is.
    if (total > 0)
        set_step_progress(int(done * 100 / total));
}

void tcLbnExecutive::slot_msg_timer() {
    if (m_running)
        end_step(false);
}

void tcLbnExecutive::slot_delay_timer() {
    if (!m_running) {
        m_delay_timer.stop();
        return;
    }
    if (m_delay_ticks > 0)
        --m_delay_ticks;
    if (m_delay_ticks <= 0) {
        // The timer repeats, so it is stopped before the step ends; another tick would end the
        // following step.
        m_delay_timer.stop();
        print(1, QStringLiteral("  Delay Complete"));
        end_step(false);
    }
}
