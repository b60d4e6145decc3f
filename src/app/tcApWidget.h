#pragma once
// The main window. tcApWidget holds what every product's remote app shares; AP3Widget is the
// class start-up creates. The skinned surface, menus and connection lifecycle join here.

#include <QMainWindow>
#include <QStringList>

class tcApWidget : public QMainWindow {
    Q_OBJECT
public:
    static constexpr const char* WINDOW_TITLE = "Solvane N8 Remote App";

    explicit tcApWidget(QWidget* parent = nullptr);
    ~tcApWidget() override;

    // Start-up operation: command-line device options, window title and menus.
    virtual void startup(const QStringList& args);

protected:
    void closeEvent(QCloseEvent* event) override;
};

class AP3Widget : public tcApWidget {
    Q_OBJECT
public:
    explicit AP3Widget(QWidget* parent = nullptr);
    ~AP3Widget() override;

    // Adds the settings-to-GUI map: installed if missing, loaded once; a failed load is
    // reported once, after the window is up, and the tweekers stay empty.
    void startup(const QStringList& args) override;

    // The text of the box shown when the map cannot be loaded.
    static QString map_error_text(const QString& log_path);
};
