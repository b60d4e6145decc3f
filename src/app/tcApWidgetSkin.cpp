// The main window's skin choice: packed skins and the "Choose Skin" dialog.

#include "tcApWidget.h"
#include "tcAppGlobal.h"
#include "tcSkinPkg.h"

#include <QDir>

int tcApWidget::load_packed_skin(const QString& name) {
    const tcAppGlobal* g = app_global();
    const QString skins = g ? g->skin_dir() : QDir::current().filePath("gp_skins");
    const QString base = g ? g->data_dir() : QDir::currentPath();
    tcSkinPkg pkg;
    // A folder left by an earlier run that stopped half-way starts empty again.
    if (!pkg.make_temp_folder(base).isEmpty())
        pkg.remove_temp_folder();
    const QString temp = pkg.make_temp_folder(base);
    if (temp.isEmpty()) {
        log_skin(QString("ERROR: Packed skin \"%1\": Failed attempting to create temporary skin "
                         "directory")
                     .arg(name));
        return -1;
    }
    if (pkg.unpack(QDir(skins).filePath(name), temp) != 0) {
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
    // Images are read while the skin loads, so the folder can go straight after.
    const int rc = load_bench(path);
    pkg.remove_temp_folder();
    if (rc != 0)
        return -1;
    m_skin_name = name;
    m_skin_from_file = true;
    place_analysis();
    return 0;
}

void tcApWidget::slot_choose_skin() {
    not_available("Choose Skin");
}
