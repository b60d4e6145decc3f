/*
 * Holds a text value with its entry rules and leaves the typing to a replaceable dialog callback.
 * A double click or the release of an encoder push runs edit(), which packs the box's settings
 * into a request and calls the callback. An accepted answer goes through set_text(), which applies
 * the length limit, and is then reported with emit_text(). The format table supplies a default
 * length and pattern, which set_max_length() and an own expression override. Patterns are tested
 * in accepts(), apart from the storing of text.
 */
#include "tcGuiEditBox.h"

#include "tcBench.h"
#include "tcSoftKeybdWidget.h"
#include "tcTouchy.h"

#include <QPainter>
#include <cstring>

namespace {
// Scanned in order up to the null name, so that row must stay last. The patterns carry no anchors
// because accepts() adds them. The number is the length a box takes while none has been set
// explicitly.
const tsEditFormat k_formats[] = {
    {"ALNUM_SP_PUNC", 40, "[ a-zA-Z0-9\\-=\\[\\]#_!@#$%^&~()+{},;]*"},
    {"ALNUM_PUNC", 40, "[a-zA-Z0-9\\-=\\[\\]#_!@#$%^&~()+{},;]*"},
    {"ALNUM_SP", 40, "[ a-zA-Z0-9]*"},
    {"ALNUM_SP_US", 40, "[ _a-zA-Z0-9]*"},
    {"ALPHA_NUMERIC", 40, "[a-zA-Z0-9]*"},
    {"ALPHA_SP_ONLY", 40, "[ a-zA-Z]*"},
    {"ALPHA_ONLY", 40, "[a-zA-Z]*"},
    {"NUMERIC_ONLY", 40, "[0-9]*"},
    {"HEXADECIMAL", 16, "[a-fA-F0-9]*"},
    {"FLOAT", 16, "[0-9][0-9]*(\\.[0-9]*)"},
    {"MULTIFLOAT", 40, "([0-9][0-9]*(\\.[0-9]+)?)( [0-9][0-9]*(\\.[0-9]+)?)*"},
    {"MULTIINT", 40, "([0-9]*)( [0-9]*)*"},
    {"IPADDR", 15, "([0-9]{1,3}[.][0-9]{1,3}[.][0-9]{1,3}[.][0-9]{1,3})"},
    {"MACADDR", 17, "([0-9A-F]{2}[:]){5}([0-9A-F]{2})"},
    // The full keyboards: any printable text.
    {"QWERTY", 40, "[^\\x00-\\x1F\\x7F]*"},
    {"QWERTYEX", 40, "[^\\x00-\\x1F\\x7F]*"},
    {nullptr, 0, nullptr},
};

bool touch_entry_dialog(const tcGuiEditBox::tsEntryRequest& req, QString* out) {
    tsTouchyEntryOptions options;
    options.regexp = req.regexp;
    options.validator = req.validator;
    options.validator_mode = req.validator_mode;
    // The dialog edits this copy, so *out stays untouched when the entry is cancelled.
    QString text = req.text;
    if (!touchy_str_entry(req.parent, req.title, tcSoftKeybdWidget::format_id(req.format),
                          req.max_len, text, options))
        return false;
    *out = text;
    return true;
}

// The function-local static is built on first use, so it does not depend on the initialisation
// order of other globals. Returning a reference lets set_entry_dialog() assign to it.
tcGuiEditBox::tfEntryDialog& entry_dialog() {
    static tcGuiEditBox::tfEntryDialog d = touch_entry_dialog;
    return d;
}
} // namespace

const tsEditFormat* tcGuiEditBox::formats() {
    return k_formats;
}

const tsEditFormat* tcGuiEditBox::find_format(const char* name) {
    // A null name fails the loop condition at once and gives nullptr, like an unknown one. The
    // comparison is case-sensitive.
    for (const tsEditFormat* f = k_formats; name && f->name; ++f) {
        if (std::strcmp(f->name, name) == 0)
            return f;
    }
    return nullptr;
}

void tcGuiEditBox::set_entry_dialog(tfEntryDialog dialog) {
    // An empty std::function would throw when edit() calls it, hence the default in its place.
    entry_dialog() = dialog ? std::move(dialog) : touch_entry_dialog;
}

tcGuiEditBox::tcGuiEditBox(tcBench* bench, const QString& name)
    : tcGuiObject(bench, GUI_EDITBOX, name) {
    m_p.align = Qt::AlignCenter;
}

void tcGuiEditBox::inherit_from(const tcGuiObject& src) {
    tcGuiObject::inherit_from(src);
    // m_d is copied as a whole. The validator and its mode lie outside it, so they are not passed
    // on here.
    if (const auto* s = dynamic_cast<const tcGuiEditBox*>(&src))
        m_d = s->m_d;
}

bool tcGuiEditBox::xml_child(tcBench& b, const char* name, tsXmlAttrs attrs) {
    if (std::strcmp(name, "text") == 0) {
        // The base class reads its own attributes of this element first; the prompt is an addition
        // to them.
        tcGuiObject::xml_child(b, name, attrs);
        if (const char* v = skin_attr(attrs, "prompt"))
            m_d.prompt = QString::fromUtf8(v);
        return true;
    }
    // Handled without the base class. The text colour goes to the shared m_p, the others to m_d,
    // and an absent attribute leaves its colour as it was.
    if (std::strcmp(name, "color") == 0) {
        if (const char* v = skin_attr(attrs, "fg"))
            m_p.fg = b.parse_colour(v);
        if (const char* v = skin_attr(attrs, "ro"))
            m_d.ro = b.parse_colour(v);
        if (const char* v = skin_attr(attrs, "bg"))
            m_d.bg = b.parse_colour(v);
        if (const char* v = skin_attr(attrs, "frame"))
            m_d.frame = b.parse_colour(v);
        return true;
    }
    return tcGuiObject::xml_child(b, name, attrs);
}

bool tcGuiEditBox::set_format(const char* name) {
    const tsEditFormat* f = find_format(name);
    if (!f)
        return false;
    m_d.format = QString::fromLatin1(f->name);
    // An explicit length survives a change of format: after set_max_length(10), "IPADDR" keeps 10
    // instead of taking 15. Text already stored is not cut again.
    if (!m_d.max_set)
        m_d.max_len = f->max;
    return true;
}

void tcGuiEditBox::set_max_length(int n) {
    // A negative length becomes 0, which makes set_text() store an empty text.
    m_d.max_len = n < 0 ? 0 : n;
    m_d.max_set = true;
}

void tcGuiEditBox::set_text(const char* text) {
    // Cut on a character boundary so that no partial UTF-8 sequence is left.
    QString s = QString::fromUtf8(text ? text : "");
    // The limit counts QString units, not UTF-8 bytes: four umlauts take eight bytes but pass a
    // limit of 4.
    if (s.size() > m_d.max_len)
        s.truncate(m_d.max_len);
    tcGuiObject::set_text(s.toUtf8().constData());
}

bool tcGuiEditBox::accepts(const QString& text) const {
    if (text.size() > m_d.max_len)
        return false;
    // The own expression wins over the format's, and an unknown format accepts what ".*" matches.
    QString re = m_d.own_re;
    if (re.isEmpty()) {
        const tsEditFormat* f = find_format(m_d.format.toLatin1().constData());
        re = QString::fromLatin1(f ? f->regexp : ".*");
    }
    // Anchoring makes the whole text count. Without it "[0-9]*" would find an empty match in "abc"
    // and accept it.
    const QRegularExpression rx(QRegularExpression::anchoredPattern(re));
    return rx.match(text).hasMatch();
}

bool tcGuiEditBox::press(int, int, int) {
    m_pressed = true;
    return true;
}

void tcGuiEditBox::release(int x, int y) {
    // The press ends before the focus moves here; a box without a bench just skips the focus.
    m_pressed = false;
    tcGuiObject::release(x, y);
    if (bench())
        bench()->set_focus_object(this);
}

bool tcGuiEditBox::edit() {
    // Double click and encoder both end here, so this one test keeps the dialog shut for read-only
    // and disabled boxes.
    if (m_d.read_only || !m_enabled)
        return false;
    tsEntryRequest req;
    req.title = m_d.title;
    req.format = m_d.format;
    req.max_len = m_d.max_len;
    req.text = m_text.to_qstring();
    req.regexp = m_d.own_re;
    req.validator = m_validator;
    req.validator_mode = m_validator_mode;
    req.parent = bench() ? bench()->widget() : nullptr;
    QString out;
    if (!entry_dialog()(req, &out))
        return false;
    set_text(out.toUtf8().constData());
    // Sends the stored text rather than the dialog's answer, so the receiver gets it after the
    // length cut.
    emit_text(m_text.c_str());
    return true;
}

void tcGuiEditBox::double_click(int, int) {
    edit();
}

int tcGuiEditBox::encoder_push(bool pressed) {
    // Acts when the button comes up; the downward half does nothing.
    if (!pressed)
        edit();
    return 0;
}

void tcGuiEditBox::paint(QPainter& p) {
    if (!m_visible)
        return;
    if (m_d.bg.isValid())
        p.fillRect(rect(), m_d.bg);
    if (m_d.frame.isValid()) {
        p.setPen(m_d.frame);
        p.setBrush(Qt::NoBrush);
        // A one-pixel pen draws a rectangle one pixel wider and higher than its size, so the -1
        // keeps the frame inside the box.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    const bool empty = m_text.empty();
    if (!empty || !m_d.prompt.isEmpty()) {
        p.setFont(qfont());
        // The prompt shares the read-only colour, so an empty box never shows it in the normal
        // text colour.
        p.setPen(m_d.read_only || !m_enabled || empty ? m_d.ro : m_p.fg);
        p.drawText(text_rect(), m_p.align, empty ? m_d.prompt : m_qtext);
    }
    draw_focus(p);
    paint_decorations(p);
}
