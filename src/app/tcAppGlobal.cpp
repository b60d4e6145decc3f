#include "tcAppGlobal.h"

#include "tcVStyle.h"

tcAppGlobal::tcAppGlobal(const QStringList& args, QObject* parent)
    : tcAppGlobalTarven(args, parent) {
    create_instance();
    init_settings();
    tcVStyle::set_folder(vstyle_dir()); // dialog style images are drawn there on first use
}

tcAppGlobal::~tcAppGlobal() = default;

void tcAppGlobal::create_instance() {
    tcAppGlobalTarven::create_instance();
}

void tcAppGlobal::init_settings() {
    tcAppGlobalTarven::init_settings();
    // This application always opens on the Home screen, whatever screen was saved last.
    set_control(HOME_SCREEN);
}

tsSettingKey tcAppGlobal::setting_key(int id) const {
    return tcAppGlobalTarven::setting_key(id);
}

tcAppGlobal* app_global() {
    return qobject_cast<tcAppGlobal*>(tcAppGlobalBase::instance());
}
