// The main window's co-processor firmware update: the image check, the confirmation, the
// backup of every preset slot, then the download dialog.
#include "tcApIfaceN8.h"
#include "tcApWidget.h"
#include "tcAppGlobal.h"
#include "tcFileDownloader.h"
#include "tcFirmwareImage.h"
#include "tcLinkHandoffs.h"
#include "tcPresetPackageActions.h"
#include "tcTouchy.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>

namespace {

constexpr const char* UPDATE_TITLE = "Update Co-Processor";

} // namespace

tcFileDownloader* tcApWidget::downloader() const {
    return m_downloader;
}

void tcApWidget::slot_swup_dlg() {
    if (!m_online || m_state != CONN_ONLINE) {
        touchy_information(this, UPDATE_TITLE,
                           "Go on line with the SolvaneN8 before updating its co-processor.");
        return;
    }
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("Choose a file to download"), QCoreApplication::applicationDirPath(),
        QStringLiteral("Tarven Binary Images (*.vbn)"));
    if (!path.isEmpty())
        firmware_download(path);
}

int tcApWidget::firmware_download(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        touchy_warning(this, "Error", "File open failed");
        return -1;
    }
    const QByteArray image = file.readAll();
    file.close();
    tsFirmwareHeader header;
    switch (tsFirmwareHeader::parse(image, &header)) {
    case tsFirmwareHeader::IMAGE_NO_ENDHEADER:
        touchy_warning(this, "Error", "This does not appear to be an SolvaneN8 file.");
        return -1;
    case tsFirmwareHeader::IMAGE_BAD_SIGNATURE:
        touchy_warning(this, "Error",
                       QStringLiteral("This does not appear to be an SolvaneN8 file!\n"
                                      "\nSignature wanted: ") +
                           tsFirmwareHeader::SIGNATURE + "\nSignature found: " + header.signature);
        return -1;
    case tsFirmwareHeader::IMAGE_BAD_CRC:
        // Sending a damaged image could leave the processor without working software.
        touchy_warning(this, "Error",
                       "This SolvaneN8 file is damaged: its contents do not match the CRC in its "
                       "header.\nNothing was sent.");
        return -1;
    case tsFirmwareHeader::IMAGE_OK:
        break;
    }
    if (touchy_question(this, "Verify Download", header.verify_text(), "Yes;No") != "Yes")
        return -1;
    if (!m_iface || m_state != CONN_ONLINE) {
        touchy_warning(this, UPDATE_TITLE, "The SolvaneN8 is not on line. Nothing was sent.");
        return -1;
    }

    // An upgrade must never cost the station its presets: every valid slot is saved first, and
    // without that backup nothing is sent.
    tcPresetPackageActions packages(preset_context());
    if (!packages.backup_all_slots(this, path, UPDATE_TITLE,
                                   "The presets of the SolvaneN8 could not be backed up, so the "
                                   "update was not started."))
        return -1;
    if (!packages.last_backup().isEmpty())
        touchy_information(this, UPDATE_TITLE,
                           QStringLiteral("The presets of the SolvaneN8 were backed up to\n%1")
                               .arg(packages.last_backup()));
    if (!m_iface || m_state != CONN_ONLINE) {
        touchy_warning(this, UPDATE_TITLE,
                       "The connection to the SolvaneN8 was lost. Nothing was sent.");
        return -1;
    }

    tsDownloadParams p;
    p.set_device(QStringLiteral("SolvaneN8"));
    p.flash_no_response_text = QStringLiteral(
        "No response from the SolvaneN8 after Flash re-program began.\n\nThis could be a serious "
        "problem.\nIf your SolvaneN8 fails to reboot properly, please contact\nBrackmoore "
        "Technical Support at (555) 014-2290.\n");
    p.from_file = false;
    p.buffer = reinterpret_cast<const uint8_t*>(image.constData());
    p.size = image.size();
    p.block_cb = [this](int block, int blocks, int length, const uint8_t* bytes) {
        if (!m_iface)
            return -1;
        return m_iface->send_software_block(uint16_t(block), uint16_t(blocks), bytes, length);
    };
    delete m_downloader.data();
    // Acks arrive on the receive thread and may outlive the dialog in flight: they go through
    // the window, which asks for the dialog on its own thread. The handler is in place before
    // the dialog sends the first block, or a quick first ack would be lost.
    tcLinkHandoffs* h = m_handoffs.get();
    m_iface->set_software_ack_handler([h](int block, int count, int status, const char* text) {
        h->ack(block, count, status, text);
    });
    m_downloader = new tcFileDownloader(this, p);
    tcFileDownloader* dlg = m_downloader;
    dlg->exec();
    // The interface may have gone (off line) while the dialog ran.
    if (m_iface)
        m_iface->set_software_ack_handler(nullptr);
    const bool ok = dlg->succeeded();
    delete dlg;
    return ok ? 0 : -1;
}
