#pragma once
// Touch dialogs: frameless rounded boxes with large text, sized to their content, that close
// on a press anywhere (message boxes) or on big buttons (questions). Most code opens them
// through the calls of tcTouchy.h; the classes can also be shown non-modally (open()).
//
// Thread contract: GUI thread only.

#include "tcTouchy.h"

#include <QDialog>
#include <QFont>
#include <QStringList>
#include <QTimer>
#include <vector>

class QPushButton;

class tcTouchyDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* HINT = "<press to close>";
    static constexpr int RADIUS = 6;
    static constexpr int TITLE_BAND_H = 20;

    tcTouchyDlg(QWidget* parent, const QString& title, teTouchyKind kind = TOUCHY_INFORMATION);

    const QString& title() const { return m_title; }
    teTouchyKind kind() const { return m_kind; }
    const tsTouchyColours& colours() const { return m_colours; }
    void set_colours(const tsTouchyColours& colours);

    // Face "Lato": title 11 pt bold, text 10 pt, hint 8 pt, buttons 10 pt, at GUI size 1.0.
    static QFont title_font();
    static QFont text_font();
    static QFont hint_font();
    static QFont button_font();
    static int text_width(const QFont& font, const QString& text);
    static int font_height(const QFont& font);
    // Lines of a text split at its line breaks; none for an empty text.
    static QStringList split_lines(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    // Draws lines centred, one title-font height each, the first at y.
    void paint_lines(QPainter& p, const QStringList& lines, int y) const;
    // A push button in the dialog's colours and the button font.
    QPushButton* make_button(const QString& caption);

private:
    QString m_title;
    teTouchyKind m_kind;
    tsTouchyColours m_colours;
};

// A message: lines of text and an optional hint; a press and release anywhere accepts it, a
// timeout above 0 rejects it that many seconds after it is shown.
class tcTouchyMsgBox : public tcTouchyDlg {
    Q_OBJECT
public:
    tcTouchyMsgBox(QWidget* parent, const QString& title, const QString& text, int timeout_s = 0,
                   bool hint = true, teTouchyKind kind = TOUCHY_INFORMATION);
    const QStringList& lines() const { return m_lines; }
    // Replaces the text; the box grows to fit it (never shrinks while shown).
    void set_text(const QString& text);
    int timeout_s() const { return m_timeout_s; }
    // Runs from the first show; observable so that tests need not wait for it.
    const QTimer& timeout_timer() const { return m_timer; }

public slots:
    void slot_timeout();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QStringList m_lines;
    int m_timeout_s;
    bool m_hint;
    bool m_pressed = false;
    QTimer m_timer;
};

// A question with a row of buttons; answer() is the caption pressed (empty when rejected).
class tcTouchyQuestion : public tcTouchyDlg {
    Q_OBJECT
public:
    static constexpr int MIN_BUTTON_W = 80;
    static constexpr int BUTTON_GAP = 20;

    // buttons: captions separated by ";"; "Okay" when empty.
    tcTouchyQuestion(QWidget* parent, const QString& title, const QString& text,
                     const QString& buttons = QStringLiteral("Yes;No"));
    const QStringList& lines() const { return m_lines; }
    const QStringList& captions() const { return m_captions; }
    const std::vector<QPushButton*>& buttons() const { return m_buttons; }
    QPushButton* button(const QString& caption) const;
    QString answer() const { return m_answer; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList m_lines;
    QStringList m_captions;
    std::vector<QPushButton*> m_buttons;
    QString m_answer;
};
