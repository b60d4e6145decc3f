// The main window's skin choice: packed skins and the "Choose Skin" dialog.

#include "tcAPBench.h"
#include "tcApWidget.h"
#include "tcAppGlobal.h"
#include "tcSkinDlg.h"
#include "tcSkinPkg.h"
#include "tcTouchy.h"

#include <QDir>
#include <QFile>

int tcApWidget::load_packed_skin(const QString& name) {
    const tcAppGlobal* g = app_global();
    const QString skins = g ? g->skin_dir() : QDir::current().filePath("gp_skins");
    const QString base = g ? g->data_dir() : QDir::currentPath();
    tcSkinPkg pkg;
    const QString temp = pkg.make_temp_folder(base);
    if (!pkg.temp_notice().isEmpty())
        log_skin(QString("WARNING: Packed skin \"%1\": %2").arg(name, pkg.temp_notice()));
    if (temp.isEmpty()) {
        log_skin(QString("ERROR: Packed skin \"%1\": Failed attempting to create temporary skin "
                         "directory")
                     .arg(name));
        return -1;
    }
    // The copy unpacked by an earlier start is used again while it matches the package; one
    // from another package or left half-way is emptied and unpacked afresh.
    if (pkg.unpack_cached(QDir(skins).filePath(name), temp) != 0) {
        log_skin(QString("ERROR: Packed skin \"%1\": %2").arg(name, pkg.error_text()));
        return -1;
    }
    for (const QString& line : pkg.skipped())
        log_skin(QString("WARNING: Packed skin \"%1\": %2").arg(name, line));
    const QString path = QDir(temp).filePath("skin.xml");
    if (!QFileInfo::exists(path)) {
        log_skin(QString("ERROR: Packed skin \"%1\" holds no skin.xml").arg(name));
        return -1;
    }
    // Images are decoded when first drawn, from this folder: it stays, and the next start
    // finds it unpacked already.
    if (load_bench(path) != 0)
        return -1; // a copy that does not load goes with pkg
    pkg.keep_temp_folder();
    m_skin_name = name;
    m_skin_from_file = true;
    place_analysis();
    return 0;
}

int tcApWidget::apply_skin_choice(const QString& name) {
    tcAppGlobal* g = app_global();
    QFile log(m_bench->log_path());
    const qint64 start = log.exists() ? log.size() : 0;
    if (load_skin(name, true) == 0) {
        if (g) {
            g->set_skin_name(name);
            g->set_skin_file(true);
        }
        return 0;
    }
    // The choice is not kept: start-up's chain brings back the configured skin (or the
    // "default" folder, or the built-in one), and the user sees why the choice failed.
    log_skin(QString("WARNING: Falling back from the skin \"%1\"").arg(name));
    load_startup_skin();
    QString lines;
    if (log.open(QIODevice::ReadOnly | QIODevice::Text)) {
        log.seek(start);
        lines = QString::fromUtf8(log.readAll()).trimmed();
    }
    touchy_warning(this, "Skin Load Error", lines);
    return -1;
}

void tcApWidget::slot_choose_skin() {
    tcAppGlobal* g = app_global();
    if (!g)
        return;
    const QString current = m_skin_from_file ? m_skin_name : g->options().skin_name;
    tcSkinPkg probe;
    tcSkinDlg dlg(this, g->skin_dir(), current, probe.packer_exists());
    // The packer's report goes with the user's data, not the folder the app started in.
    dlg.pkg().set_results_folder(g->data_dir());
    if (dlg.exec() != QDialog::Accepted || dlg.chosen_name().isEmpty())
        return;
    apply_skin_choice(dlg.chosen_name());
}
