#pragma once
// A text entry box ("editbox"). Editing happens in the touch text-entry dialog (a hook that
// tests may replace); the box validates against its edit format.

#include "tcGuiObject.h"

#include <QRegularExpression>
#include <functional>

struct tsEditFormat {
    const char* name;
    int max;
    const char* regexp;
};

class QValidator;
class QWidget;

class tcGuiEditBox : public tcGuiObject {
public:
    static constexpr const char* DEFAULT_FORMAT = "ALNUM_SP_US";
    // The formats table, ended by a null name.
    static const tsEditFormat* formats();
    static const tsEditFormat* find_format(const char* name);

    // What the text-entry dialog is given; it answers true when accepted, with *out set.
    struct tsEntryRequest {
        QString title;
        QString format;
        int max_len = 0;
        QString text;
        QString regexp;                  // the box's own expression, empty for the format's
        QValidator* validator = nullptr; // custom validator handed on to the keyboard
        int validator_mode = 0;
        QWidget* parent = nullptr; // the widget showing the bench
    };
    using tfEntryDialog = std::function<bool(const tsEntryRequest& req, QString* out)>;
    // Replaces the touch text-entry dialog; null puts it back.
    static void set_entry_dialog(tfEntryDialog dialog);

    explicit tcGuiEditBox(tcBench* bench, const QString& name = QString());
    tcGuiObject* clone(tcBench* bench) const override { return tc_gui_clone(*this, bench); }
    void inherit_from(const tcGuiObject& src) override;
    bool takes_wheel() const override { return true; }
    bool takes_double_click() const override { return true; }
    bool takes_keys() const override { return !encoder_mode(); }
    bool flag_query() const override { return encoder_mode(); }
    bool press(int x, int y, int flags) override;
    void release(int x, int y) override;
    void double_click(int x, int y) override;
    int encoder_push(bool pressed) override;
    void set_text(const char* text) override;
    void paint(QPainter& p) override;
    bool xml_child(tcBench& bench, const char* name, tsXmlAttrs attrs) override;

    // Selects a format by name; false (nothing changed) for an unknown name.
    bool set_format(const char* name);
    const QString& format() const { return m_d.format; }
    void set_max_length(int n);
    int max_length() const { return m_d.max_len; }
    void set_title(const QString& title) { m_d.title = title; }
    void set_regexp(const QString& re) { m_d.own_re = re; }
    void set_validator(QValidator* validator, int mode) {
        m_validator = validator;
        m_validator_mode = mode;
    }
    void set_read_only(bool on) {
        m_d.read_only = on;
        repaint();
    }
    // Whether text fits the format (or the own expression) and the length.
    bool accepts(const QString& text) const;
    // Opens the text-entry dialog; true when a text was entered.
    bool edit();

private:
    struct tsData {
        QString format = QString::fromLatin1(DEFAULT_FORMAT);
        int max_len = 40;
        bool max_set = false;
        QString title;
        QString own_re;
        QString prompt;
        bool read_only = false;
        QColor ro{128, 128, 128};
        QColor bg{Qt::white};
        QColor frame{Qt::black};
    } m_d;
    QValidator* m_validator = nullptr;
    int m_validator_mode = 0;
};
