#pragma once
// The on-screen keyboard: one layout per edit format, keys as push buttons, an optional edit
// line. A key is enabled only while its character could still lead to a valid text, so the
// keyboard never lets the user type something the format rejects.
//
// Thread contract: GUI thread only.

#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <vector>

class QLineEdit;
class QSoftKeyValidator;
class QValidator;

// One key. chars holds one character per page of its layout; characters 1 to 6 are special
// (see tcSoftKeybdWidget::teKeyChar). An empty caption shows the page's character.
struct tsSoftKeybdKey {
    int row = 0;
    int height = 1; // in rows
    int col = 0;
    int width = 1; // in columns
    QString chars;
    QStringList captions;
};

struct tsSoftKeybdLayout {
    quint32 id = 0;
    QString name; // the edit format; its expression is the layout's
    int max_len = 0;
    int pages = 1;
    int rows = 0;
    int cols = 0;
    std::vector<tsSoftKeybdKey> keys;
    QString regexp() const;
};

class tcSoftKeybdBtn : public QPushButton {
    Q_OBJECT
public:
    tcSoftKeybdBtn(const tsSoftKeybdKey& key, QWidget* parent);
    const tsSoftKeybdKey& key() const { return m_key; }
    // The character on page (KEY_UNUSED beyond the key's pages).
    QChar character(int page) const;
    QChar character() const { return character(m_page); }
    // Shift, Backspace, Clear or a page key.
    bool is_control() const;
    // What the button shows on page ("&" doubled so that Qt shows no mnemonic).
    QString caption(int page) const;

signals:
    void sig_key_press(QChar c);

public slots:
    void slot_on_click();
    void slot_page(int page);

private:
    tsSoftKeybdKey m_key;
    int m_page = 0;
};

class tcSoftKeybdWidget : public QWidget {
    Q_OBJECT
public:
    enum teKeyChar : ushort {
        KEY_UNUSED = 1,
        KEY_SHIFT = 2, // toggles pages 0 and 1 (and 2/3, 4/5)
        KEY_BACKSPACE = 3,
        KEY_CLEAR = 4,
        KEY_PAGE_BACK = 5,
        KEY_PAGE_FWD = 6,
    };
    enum teEditPos { EDIT_TOP = 0, EDIT_BOTTOM = 1, EDIT_NONE = 2 };
    // Format ids of the layouts.
    enum teFormat {
        FMT_QWERTY = 1,
        FMT_QWERTYEX = 2,
        FMT_ALNUM_SP_PUNC = 3,
        FMT_ALNUM_PUNC = 4,
        FMT_ALNUM_SP = 5,
        FMT_ALNUM_SP_US = 6,
        FMT_ALPHA_NUMERIC = 7,
        FMT_ALPHA_SP_ONLY = 8,
        FMT_ALPHA_ONLY = 9,
        FMT_NUMERIC_ONLY = 10,
        FMT_HEXADECIMAL = 11,
        FMT_FLOAT = 12,
        FMT_MULTIFLOAT = 13,
        FMT_MULTIINT = 14,
        FMT_IPADDR = 15,
        FMT_MACADDR = 16,
        // A value typed into a knob: digits, sign and fraction (no edit box uses it).
        FMT_SIGNED_FLOAT = 17,
    };
    // What a format without a layout accepts.
    static constexpr const char* FALLBACK_REGEXP = "[ a-zA-Z0-9\\-=\\[\\]#_!@#$%^&~()+{},;]*";

    static const std::vector<tsSoftKeybdLayout>& layouts();
    static const tsSoftKeybdLayout* find_layout(int format_id);
    // The id of a format name; 0 when unknown.
    static int format_id(const QString& name);

    // max_len 0 takes the layout's maximum.
    tcSoftKeybdWidget(QWidget* parent, int format_id, const QRect& rect, int edit_pos = EDIT_TOP,
                      int max_len = 0);

    // An own expression; an empty text restores the layout's.
    void set_regexp(const QString& pattern);
    void set_validator(QValidator* custom);
    void set_validator_mode(int mode);
    QSoftKeyValidator* validator() const { return m_validator; }

    QString text() const { return m_text; }
    // Presets the text, cut to the maximum length; the expression is not applied, so a
    // caller may show a stored text that an older format allowed.
    void set_text(const QString& text);
    int page() const { return m_page; }
    int page_count() const { return m_pages; }
    int max_length() const { return m_max_len; }
    int format() const { return m_format; }
    QLineEdit* edit_line() const { return m_edit; }
    const std::vector<tcSoftKeybdBtn*>& keys() const { return m_keys; }
    // The key that has c on the current page, or null.
    tcSoftKeybdBtn* key_for(QChar c) const;

signals:
    void sig_key_press(QChar c);
    void sig_page(int page);

public slots:
    void slot_key_press(QChar c);
    void slot_text_changed(const QString& text);

private:
    void set_page(int page);
    void update_text(const QString& text);
    void reevaluate_keys();
    bool accepts(const QString& text) const;

    int m_format = 0;
    int m_pages = 2;
    int m_max_len = 40;
    int m_page = 0;
    QString m_layout_re;
    QString m_text;
    QSoftKeyValidator* m_validator = nullptr;
    QLineEdit* m_edit = nullptr;
    std::vector<tcSoftKeybdBtn*> m_keys;
};
