#pragma once
// The final application globals: the product globals with this application's start screen.

#include "tcAppGlobalTarven.h"

class tcAppGlobal : public tcAppGlobalTarven {
    Q_OBJECT
public:
    // Runs create_instance() then init_settings(), as start-up expects of the constructor.
    explicit tcAppGlobal(const QStringList& args, QObject* parent = nullptr);
    ~tcAppGlobal() override;

    void create_instance() override;
    void init_settings() override;
    tsSettingKey setting_key(int id) const override;
};

// The application globals of this program, or null outside their lifetime.
tcAppGlobal* app_global();
