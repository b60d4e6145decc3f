/*
 * Drives a block transfer from the GUI event loop. The constructor sends block 1; each matching
 * acknowledgement passes through handle_ack() and a queued signal to a slot that sends the next
 * block, and after the last one the dialog waits for the processor to finish. A one-second timer
 * bounds both waits. Success, failure, link loss and cancelling each set m_finished, after which
 * late events are ignored.
 */
#include "tcFileDownloader.h"

#include "tcTouchy.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QVector>
#include <algorithm>

void tsDownloadParams::set_device(const QString& device) {
    no_response_text = QStringLiteral("No response from the %1.").arg(device);
    success_text = QStringLiteral("Reboot the %1 for the changes to take effect.").arg(device);
    flashing_text =
        QStringLiteral("Writing %1 Image To Flash ROM...\nThis may take several seconds.")
            .arg(device);
    flash_no_response_text = no_response_text;
}

tcFileDownloader::tcFileDownloader(QWidget* parent, const tsDownloadParams& params)
    : QDialog(parent), m_p(params) {
    setWindowTitle(QStringLiteral("Download Progress"));
    setMinimumWidth(500);
    m_message = new QLabel(this);
    m_message->setWordWrap(true);
    m_message->setMinimumHeight(60);
    m_upper = new QProgressBar(this);
    m_lower = new QProgressBar(this);
    for (QProgressBar* b : {m_upper, m_lower}) {
        b->setRange(0, 100);
        b->setValue(0);
    }
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    connect(m_cancel, &QPushButton::clicked, this, &tcFileDownloader::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_message);
    layout->addWidget(m_upper);
    layout->addWidget(m_lower);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(m_cancel);
    layout->addLayout(row);

    // Queued although sender and receiver are the same object: a slot that sends a block or opens
    // a box then runs after handle_ack() has returned, and an error signalled from this
    // constructor is handled once the event loop runs.
    const auto q = Qt::QueuedConnection;
    connect(this, &tcFileDownloader::sig_downloader_status, this,
            &tcFileDownloader::slot_downloader_status, q);
    connect(this, &tcFileDownloader::sig_downloader_progress, this,
            &tcFileDownloader::slot_downloader_progress, q);
    connect(this, &tcFileDownloader::sig_downloader_ack, this,
            &tcFileDownloader::slot_downloader_ack, q);

    m_ack_countdown = m_p.ack_timeout_s;
    m_flash_countdown = m_p.flash_timeout_s;
    m_timer = new QTimer(this);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &tcFileDownloader::slot_timer);
    m_timer->start();

    // The block count below divides by this size, so it must be positive.
    if (m_p.block_size <= 0)
        m_p.block_size = 1024;
    if (m_p.from_file) {
        m_file.setFileName(m_p.path);
        // A file that cannot be opened counts as empty; send_next_block() then has nothing to send
        // and reports the failed read.
        m_size = m_file.open(QIODevice::ReadOnly) ? m_file.size() : 0;
    } else {
        if (!m_p.buffer || m_p.size <= 0) {
            handle_ack(0, 0, ST_ERROR, QStringLiteral("Invalid buffer"));
            return;
        }
        m_size = m_p.size;
    }
    // Rounded up so that a short last block counts: 2500 bytes at 1024 give 3523 / 1024 = 3
    // blocks, the last one of 452 bytes.
    m_blocks = int((m_size + m_p.block_size - 1) / m_p.block_size);
    m_message->setText(QStringLiteral("Transferring Data..."));
    send_next_block();
}

tcFileDownloader::~tcFileDownloader() = default;

int tcFileDownloader::lower_value() const {
    return m_lower->value();
}

int tcFileDownloader::upper_value() const {
    return m_upper->value();
}

QString tcFileDownloader::message_text() const {
    return m_message->text();
}

void tcFileDownloader::send_next_block() {
    if (m_finished)
        return;
    const qint64 want = std::min<qint64>(m_p.block_size, m_size - m_offset);
    QVector<uint8_t> bytes(int(std::max<qint64>(want, 0)));
    bool ok = want > 0;
    if (ok && m_p.from_file)
        ok = m_file.isOpen() && m_file.seek(m_offset) &&
             m_file.read(reinterpret_cast<char*>(bytes.data()), want) == want;
    else if (ok)
        std::copy(m_p.buffer + m_offset, m_p.buffer + m_offset + want, bytes.begin());
    if (!ok) {
        handle_ack(0, 0, ST_ERROR, QStringLiteral("File read failed"));
        return;
    }
    // Advanced before the callback, so that blocks are numbered from 1 and an acknowledgement is
    // compared with the block just sent. The data belongs to a local vector, so the callback must
    // not keep the pointer.
    m_offset += want;
    ++m_block;
    if (m_p.block_cb && m_p.block_cb(m_block, m_blocks, int(want), bytes.constData()) < 0)
        link_lost();
}

void tcFileDownloader::process_ack(unsigned short block, unsigned short total,
                                   unsigned short status, const char* text) {
    // Copied before the call is queued, since the caller's buffer may be gone when it runs; a null
    // text becomes an empty one.
    const QString t = QString::fromLatin1(text ? text : "");
    // Decoded on the GUI thread, where the state lives.
    QMetaObject::invokeMethod(
        this, [this, block, total, status, t] { handle_ack(block, total, status, t); },
        Qt::QueuedConnection);
}

void tcFileDownloader::handle_ack(int block, int total, int status, const QString& text) {
    qDebug().noquote() << QString::asprintf("Block %d, Total %d, Message \"%s\"", block, total,
                                            text.toLatin1().constData());
    if (m_finished)
        return;
    const bool ours = block == m_block && total == m_blocks;
    switch (status) {
    case ST_ACCEPTED:
        // m_pass starts at -1, so the acknowledgement of block 1 makes it 0, and a progress report
        // for block 1 of a later pass raises it by one.
        if (block == 1)
            ++m_pass;
        if (ours) {
            emit sig_downloader_progress(block, total, m_pass);
            emit sig_downloader_ack(block, total);
        }
        break;
    case ST_FINISHED:
        if (ours)
            emit sig_downloader_status(ST_FINISHED, text);
        break;
    case ST_MESSAGE:
        if (!m_error_pending)
            m_last_message = text;
        emit sig_downloader_status(ST_MESSAGE, text);
        break;
    case ST_ERROR:
        // The first error is the one to tell; a later one must not replace its words.
        if (m_error_pending)
            break;
        // Set here and not in the queued slot, so that messages and timer ticks arriving in
        // between cannot replace the text that fail() will show.
        m_error_pending = true;
        m_last_message = text;
        emit sig_downloader_status(ST_ERROR, text);
        break;
    case ST_PROGRESS:
        if (block == 1)
            ++m_pass;
        if (!m_error_pending)
            m_last_message = text;
        emit sig_downloader_progress(block, total, m_pass);
        emit sig_downloader_status(ST_MESSAGE, text);
        break;
    default:
        break;
    }
}

void tcFileDownloader::slot_downloader_ack(int block, int total) {
    (void)total;
    if (m_finished)
        return;
    // Compared again because this runs queued: if block 5 was acknowledged twice, the first call
    // sends block 6 and the second no longer matches.
    if (block == m_block && m_block < m_blocks) {
        m_ack_countdown = m_p.ack_timeout_s;
        send_next_block();
    }
    // With several blocks this holds as soon as the last one is sent, before it is acknowledged:
    // of 3 blocks, the acknowledgement of block 2 sends block 3 and starts the flash phase. The
    // one for block 3 comes here again and restarts the flash countdown.
    if (!m_finished && m_block == m_blocks) {
        m_message->setText(m_p.flashing_text);
        m_flash_countdown = m_p.flash_timeout_s;
        m_flashing = true;
        m_cancel->setEnabled(false);
    }
}

void tcFileDownloader::slot_downloader_progress(int block, int total, int pass) {
    // A pass is worth a quarter of the upper bar: block 50 of 100 in pass 2 gives lower 50 and
    // upper 12.5 + 50, cut to 62. A total of 0 counts as no progress, and the clamp keeps passes
    // beyond 3 at 100.
    const int lower = total > 0 ? block * 100 / total : 0;
    const int upper = int(lower * 0.25 + pass * 25);
    m_lower->setValue(std::max(0, std::min(100, lower)));
    m_upper->setValue(std::max(0, std::min(100, upper)));
}

void tcFileDownloader::slot_downloader_status(int status, QString text) {
    qDebug().noquote() << QString::asprintf("slot_downloader_status   %d  %s", status,
                                            text.toLatin1().constData());
    if (m_finished)
        return;
    switch (status) {
    case ST_FINISHED:
        // Set before the box opens, so that an acknowledgement or link loss handled while it is up
        // returns at once.
        m_finished = true;
        m_succeeded = true;
        m_cancel->setEnabled(false);
        m_timer->stop();
        if (!m_p.success_text.isEmpty())
            touchy_information(this, QStringLiteral("Download Success"), m_p.success_text);
        done(QDialog::Accepted);
        break;
    case ST_MESSAGE:
        m_message->setText(text);
        break;
    case ST_ERROR:
        fail(m_last_message);
        break;
    default:
        break;
    }
}

void tcFileDownloader::fail(const QString& text) {
    if (m_finished)
        return;
    m_finished = true;
    m_cancel->setEnabled(false);
    m_timer->stop();
    touchy_warning(this, QStringLiteral("Download Error"), QStringLiteral("Error: ") + text);
    done(QDialog::Rejected);
}

// One countdown runs at a time: for the next matching acknowledgement while transferring, for the
// end while flashing. Messages and progress reports restart neither. With a timeout of 10, the
// tenth tick gives up.
void tcFileDownloader::slot_timer() {
    if (m_finished || m_error_pending)
        return;
    if (m_flashing) {
        if (--m_flash_countdown <= 0) {
            m_error_pending = true;
            m_last_message = m_p.flash_no_response_text;
            emit sig_downloader_status(ST_ERROR, m_last_message);
        }
    } else if (--m_ack_countdown <= 0) {
        m_error_pending = true;
        m_last_message = m_p.no_response_text;
        emit sig_downloader_status(ST_ERROR, m_last_message);
    }
}

void tcFileDownloader::link_lost() {
    if (m_finished)
        return;
    // The one moment the user most needs to know what the processor is doing now.
    if (m_flashing)
        m_last_message = QStringLiteral(
            "The connection was lost while the SolvaneN8 was writing the new software to its "
            "flash ROM.\n\nIt may be restarting with the new software, or the new software may "
            "be incomplete. Wait one minute, go on line again and check its version. If it does "
            "not answer, please contact Brackmoore Technical Support at (555) 014-2290.");
    else
        m_last_message =
            QStringLiteral("The connection was lost after block %1 of %2 was sent.\n\nThe "
                           "SolvaneN8 had not begun to write the new software and still runs its "
                           "old software. Go on line again and repeat the download.")
                .arg(m_block)
                .arg(m_blocks);
    fail(m_last_message);
}

// Escape and the window's close button lead here as well as Cancel, so disabling the button alone
// would not keep the dialog open while flashing.
void tcFileDownloader::reject() {
    // Cancel is offered only while transferring; the processor is not told.
    if (m_flashing && !m_finished)
        return;
    // Makes acknowledgements still queued for this dialog do nothing.
    m_finished = true;
    m_timer->stop();
    QDialog::reject();
}
