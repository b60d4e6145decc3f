/*
 * Builds the key tables of the on-screen keyboard once and turns the table of one edit format into
 * push buttons with an optional edit line. A click goes from a button to slot_key_press, which
 * either changes the page or proposes a new text. m_text is the text that counts, and update_text
 * keeps it and the edit line equal, whichever changed first. After a change of text, page or rule,
 * reevaluate_keys asks the validator about the text plus a key's character and disables keys that
 * lead nowhere. The constructor therefore makes the validator before the edit line and the keys.
 */
#include "tcSoftKeybdWidget.h"

#include "QSoftKeyValidator.h"
#include "tcGuiEditBox.h"
#include "tcVStyle.h"

#include <QLineEdit>
#include <initializer_list>

namespace {
using tcK = tcSoftKeybdWidget;

const QChar k_unused{ushort(tcK::KEY_UNUSED)};

// A control or space key: the same character and caption on every page.
tsSoftKeybdKey special_key(int row, int col, int width, QChar c, const char* caption, int pages) {
    tsSoftKeybdKey k;
    k.row = row;
    k.col = col;
    k.width = width;
    // QString(pages, c) repeats c once per page, so the key still works after a page change and
    // is_control() can judge it by page 0 alone.
    k.chars = QString(pages, c);
    for (int i = 0; i < pages; ++i)
        k.captions << QString::fromLatin1(caption);
    return k;
}

tsSoftKeybdKey shift_key(int row, int col, int width, int pages) {
    return special_key(row, col, width, QChar(ushort(tcK::KEY_SHIFT)), "shft", pages);
}
tsSoftKeybdKey bksp_key(int row, int col, int width, int pages) {
    return special_key(row, col, width, QChar(ushort(tcK::KEY_BACKSPACE)), "bksp", pages);
}
tsSoftKeybdKey clear_key(int row, int col, int width, int pages) {
    return special_key(row, col, width, QChar(ushort(tcK::KEY_CLEAR)), "clr", pages);
}
tsSoftKeybdKey space_key(int row, int col, int width, int pages) {
    return special_key(row, col, width, QLatin1Char(' '), "s p a c e", pages);
}

// Keys side by side from column col, each `width` wide; each text holds the characters of
// the first `pages` pages (\x01 where the key is unused on a page).
void add_run(std::vector<tsSoftKeybdKey>& keys, int row, int col, int width, int pages,
             std::initializer_list<const char16_t*> texts) {
    for (const char16_t* t : texts) {
        tsSoftKeybdKey k;
        k.row = row;
        k.col = col;
        k.width = width;
        // With two pages u"qQæÆãÃ" is cut to "qQ"; with six it stays whole, so one table serves
        // both sizes of the US keyboard.
        k.chars = QString::fromUtf16(t).left(pages);
        // A single u"7" on a two-page layout becomes "77"; an empty text has no first character to
        // repeat and gets the unused mark instead.
        while (k.chars.size() < pages) // a digit row: the same on both pages
            k.chars += k.chars.isEmpty() ? k_unused : k.chars.at(0);
        keys.push_back(k);
        col += width;
    }
}

// The US keyboard. Pages 0 and 1 are unshifted and shifted; pages 2 to 5 are the accent
// pages of the extended keyboard, again in lower/upper pairs so that Shift works there too.
// The "—" on the 7 key's fourth page is the em dash character itself: every key of the
// digit row has a character on every page.
std::vector<tsSoftKeybdKey> us_keys(int pages) {
    // The grid is 26 columns wide and staggered: thirteen keys of width 2 fill the first row, and
    // the two letter rows below start one and two columns further in. Start columns and widths
    // must be kept consistent by hand, or keys overlap.
    std::vector<tsSoftKeybdKey> k;
    add_run(k, 0, 0, 2, pages,
            {u"1!¡¹11", u"2@ª²22", u"3#°³33", u"4$£¥44", u"5%€¢55", u"6^§§66", u"7&°—77", u"8*¤¼88",
             u"9(«½99", u"0)»¾00", u"-_―©-_", u"=+×÷=+", u"\\|║¯\\|"});
    // Each text needs six characters in page order, with \x01 where a page has none; a shorter one
    // would be padded with its first character and type that on the accent pages. A hex escape
    // takes in the hex digits behind it, so a letter from a to f must not follow \x01 directly.
    add_run(k, 1, 1, 2, pages,
            {u"qQæÆãÃ", u"wWåÅŵŴ", u"eEëËêÊ", u"rRýÝřŘ", u"tTþÞ\x01\x01", u"yYýÝŕŔ", u"uUüÜûÛ",
             u"iIïÏîÎ", u"oOöÖôÔ", u"pPœŒõÕ", u"[{←↑\x01\x01", u"]}→↓\x01\x01"});
    add_run(k, 2, 2, 2, pages,
            {u"aAäÄâÂ", u"sSß§šŠ", u"dDđĐśŚ", u"fFèÈşŞ", u"gGéÉğĞ", u"hHùÙŷŶ", u"jJúÚűŰ", u"kKĳĲőŐ",
             u"lLøØŀĿ", u";:º\x01ıİ", u"'\"‰\x01\x01\x01", u"`~±\x01\x01\x01"});
    k.push_back(clear_key(3, 0, 3, pages));
    add_run(k, 3, 3, 2, pages,
            {u"zZàÀžŽ", u"xXáÁźŹ", u"cCçÇčČ", u"vVìÌćĆ", u"bBíÍňŇ", u"nNñÑńŃ", u"mMµπ\x01\x01",
             u",<òÒěĚ", u".>óÓð\x01", u"/?¿\x01\x01\x01"});
    k.push_back(bksp_key(3, 23, 3, pages));
    k.push_back(shift_key(4, 0, 3, pages));
    // Six pages need both page keys, so the space bar shrinks from 20 to 17 columns and the right
    // Shift gives up its place. Either way the row ends at column 26, as in 3 + 17 + 3 + 3.
    if (pages == 6) {
        k.push_back(space_key(4, 3, 17, pages));
        k.push_back(special_key(4, 20, 3, QChar(ushort(tcK::KEY_PAGE_BACK)), "<<", pages));
        k.push_back(special_key(4, 23, 3, QChar(ushort(tcK::KEY_PAGE_FWD)), ">>", pages));
    } else {
        k.push_back(space_key(4, 3, 20, pages));
        k.push_back(shift_key(4, 23, 3, pages));
    }
    return k;
}

// Digits and letters; with_us narrows the space bar for an underscore key.
std::vector<tsSoftKeybdKey> alnum_keys(bool with_us) {
    std::vector<tsSoftKeybdKey> k;
    add_run(k, 0, 0, 2, 2, {u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9", u"0"});
    add_run(k, 1, 1, 2, 2, {u"qQ", u"wW", u"eE", u"rR", u"tT", u"yY", u"uU", u"iI", u"oO", u"pP"});
    add_run(k, 2, 2, 2, 2, {u"aA", u"sS", u"dD", u"fF", u"gG", u"hH", u"jJ", u"kK", u"lL"});
    k.push_back(clear_key(3, 0, 3, 2));
    add_run(k, 3, 3, 2, 2, {u"zZ", u"xX", u"cC", u"vV", u"bB", u"nN", u"mM"});
    k.push_back(bksp_key(3, 18, 3, 2));
    k.push_back(shift_key(4, 0, 3, 2));
    // Between column 3 and the right Shift at 18 there are 15 columns: 13 of space and 2 of
    // underscore, or space alone.
    if (with_us) {
        k.push_back(space_key(4, 3, 13, 2));
        add_run(k, 4, 16, 2, 2, {u"__"});
    } else {
        k.push_back(space_key(4, 3, 15, 2));
    }
    k.push_back(shift_key(4, 18, 3, 2));
    return k;
}

// One-page pads: each row a run of one-column keys.
std::vector<tsSoftKeybdKey>
pad(std::initializer_list<std::initializer_list<const char16_t*>> rows) {
    std::vector<tsSoftKeybdKey> k;
    int r = 0;
    for (const auto& row : rows)
        add_run(k, r++, 0, 1, 1, row);
    return k;
}

// The name must be that of the edit format, because regexp() finds the expression by it, and cols
// must match the grid of the keys, because the widget divides its width by it.
tsSoftKeybdLayout make(quint32 id, const char* name, int max, int pages, int rows, int cols,
                       std::vector<tsSoftKeybdKey> keys) {
    tsSoftKeybdLayout l;
    l.id = id;
    l.name = QString::fromLatin1(name);
    l.max_len = max;
    l.pages = pages;
    l.rows = rows;
    l.cols = cols;
    l.keys = std::move(keys);
    return l;
}

// Several formats share a key table: the three two-page US layouts differ only in id and name, and
// so do ALNUM_SP, ALPHA_NUMERIC, ALPHA_SP_ONLY and ALPHA_ONLY. The expression found through the
// name then decides which of the keys can be pressed.
std::vector<tsSoftKeybdLayout> build_layouts() {
    std::vector<tsSoftKeybdLayout> v;
    v.push_back(make(tcK::FMT_QWERTY, "QWERTY", 40, 2, 5, 26, us_keys(2)));
    v.push_back(make(tcK::FMT_QWERTYEX, "QWERTYEX", 40, 6, 5, 26, us_keys(6)));
    // Offered although older data left it out: without it the format had a keyboard with
    // no keys at all, on which nothing can be typed.
    v.push_back(make(tcK::FMT_ALNUM_SP_PUNC, "ALNUM_SP_PUNC", 40, 2, 5, 26, us_keys(2)));
    v.push_back(make(tcK::FMT_ALNUM_PUNC, "ALNUM_PUNC", 40, 2, 5, 26, us_keys(2)));
    v.push_back(make(tcK::FMT_ALNUM_SP, "ALNUM_SP", 40, 2, 5, 21, alnum_keys(false)));
    v.push_back(make(tcK::FMT_ALNUM_SP_US, "ALNUM_SP_US", 40, 2, 5, 21, alnum_keys(true)));
    v.push_back(make(tcK::FMT_ALPHA_NUMERIC, "ALPHA_NUMERIC", 40, 2, 5, 21, alnum_keys(false)));
    v.push_back(make(tcK::FMT_ALPHA_SP_ONLY, "ALPHA_SP_ONLY", 40, 2, 5, 21, alnum_keys(false)));
    v.push_back(make(tcK::FMT_ALPHA_ONLY, "ALPHA_ONLY", 40, 2, 5, 21, alnum_keys(false)));

    auto numeric = pad({{u"7", u"8", u"9"}, {u"4", u"5", u"6"}, {u"1", u"2", u"3"}, {u"0"}});
    numeric.push_back(clear_key(3, 1, 1, 1));
    numeric.push_back(bksp_key(3, 2, 1, 1));
    v.push_back(make(tcK::FMT_NUMERIC_ONLY, "NUMERIC_ONLY", 40, 1, 4, 3, std::move(numeric)));

    auto hex = pad({{u"C", u"D", u"E", u"F"},
                    {u"8", u"9", u"A", u"B"},
                    {u"4", u"5", u"6", u"7"},
                    {u"0", u"1", u"2", u"3"}});
    hex.push_back(clear_key(4, 2, 1, 1));
    hex.push_back(bksp_key(4, 3, 1, 1));
    v.push_back(make(tcK::FMT_HEXADECIMAL, "HEXADECIMAL", 16, 1, 5, 4, std::move(hex)));

    auto flt = pad({{u"7", u"8", u"9"}, {u"4", u"5", u"6"}, {u"1", u"2", u"3"}});
    flt.push_back(clear_key(2, 3, 1, 1));
    // The 0 is two columns wide, so the point starts at column 2 and Backspace closes the row in
    // column 3.
    add_run(flt, 3, 0, 2, 1, {u"0"});
    add_run(flt, 3, 2, 1, 1, {u"."});
    flt.push_back(bksp_key(3, 3, 1, 1));
    v.push_back(make(tcK::FMT_FLOAT, "FLOAT", 16, 1, 4, 4, std::move(flt)));

    // The two multi-value pads have a fifth row (space and Backspace).
    auto mflt = pad({{u"7", u"8", u"9"}, {u"4", u"5", u"6"}, {u"1", u"2", u"3"}});
    add_run(mflt, 3, 0, 2, 1, {u"0"});
    add_run(mflt, 3, 2, 1, 1, {u"."});
    mflt.push_back(clear_key(3, 3, 1, 1));
    mflt.push_back(space_key(4, 0, 3, 1));
    mflt.push_back(bksp_key(4, 3, 1, 1));
    v.push_back(make(tcK::FMT_MULTIFLOAT, "MULTIFLOAT", 40, 1, 5, 4, std::move(mflt)));

    auto mint = pad({{u"7", u"8", u"9"}, {u"4", u"5", u"6"}, {u"1", u"2", u"3"}});
    add_run(mint, 3, 0, 2, 1, {u"0"});
    mint.push_back(clear_key(3, 3, 1, 1));
    mint.push_back(space_key(4, 0, 3, 1));
    mint.push_back(bksp_key(4, 3, 1, 1));
    v.push_back(make(tcK::FMT_MULTIINT, "MULTIINT", 40, 1, 5, 4, std::move(mint)));

    auto ip = pad({{u"7", u"8", u"9"}, {u"4", u"5", u"6"}, {u"1", u"2", u"3"}});
    add_run(ip, 3, 0, 2, 1, {u"0"});
    add_run(ip, 3, 2, 1, 1, {u"."});
    ip.push_back(clear_key(4, 1, 1, 1));
    ip.push_back(bksp_key(4, 2, 1, 1));
    // 15 characters hold the longest dotted address: four groups of three digits and three points.
    v.push_back(make(tcK::FMT_IPADDR, "IPADDR", 15, 1, 5, 3, std::move(ip)));

    auto mac = pad({{u"C", u"D", u"E", u"F"},
                    {u"8", u"9", u"A", u"B"},
                    {u"4", u"5", u"6", u"7"},
                    {u"0", u"1", u"2", u"3"}});
    add_run(mac, 4, 1, 1, 1, {u":"});
    mac.push_back(clear_key(4, 2, 1, 1));
    mac.push_back(bksp_key(4, 3, 1, 1));
    // 17 characters are six pairs of hexadecimal digits and five colons.
    v.push_back(make(tcK::FMT_MACADDR, "MACADDR", 17, 1, 5, 4, std::move(mac)));

    auto sflt = pad({{u"7", u"8", u"9", u"-"}, {u"4", u"5", u"6", u"+"}, {u"1", u"2", u"3"}});
    sflt.push_back(clear_key(2, 3, 1, 1));
    add_run(sflt, 3, 0, 2, 1, {u"0"});
    add_run(sflt, 3, 2, 1, 1, {u"."});
    sflt.push_back(bksp_key(3, 3, 1, 1));
    v.push_back(make(tcK::FMT_SIGNED_FLOAT, "SIGNED_FLOAT", 16, 1, 4, 4, std::move(sflt)));
    return v;
}
} // namespace

// Looked up on each call, not stored in the layout. A name that has no edit format gets the
// fallback expression.
QString tsSoftKeybdLayout::regexp() const {
    const tsEditFormat* f = tcGuiEditBox::find_format(name.toLatin1().constData());
    return QString::fromLatin1(f ? f->regexp : tcSoftKeybdWidget::FALLBACK_REGEXP);
}

// --- tcSoftKeybdBtn ---------------------------------------------------------------------------

tcSoftKeybdBtn::tcSoftKeybdBtn(const tsSoftKeybdKey& key, QWidget* parent)
    : QPushButton(parent), m_key(key) {
    // The edit line keeps the keyboard focus (and its cursor) while keys are pressed.
    setFocusPolicy(Qt::NoFocus);
    // Push buttons in a dialog are auto-default, so without this Enter in the edit line could
    // press a key of the keyboard.
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, &tcSoftKeybdBtn::slot_on_click);
    slot_page(0);
}

QChar tcSoftKeybdBtn::character(int page) const {
    return page >= 0 && page < m_key.chars.size() ? m_key.chars.at(page) : k_unused;
}

bool tcSoftKeybdBtn::is_control() const {
    const ushort c = character(0).unicode();
    // Relies on the control values 2 to 6 being consecutive: 1 (unused) and the space, 32, fall
    // outside. A new control value has to lie inside the tested range.
    return c >= tcK::KEY_SHIFT && c <= tcK::KEY_PAGE_FWD;
}

QString tcSoftKeybdBtn::caption(int page) const {
    QString s = page >= 0 && page < m_key.captions.size() ? m_key.captions.at(page) : QString();
    if (s.isEmpty()) {
        const QChar c = character(page);
        // Values up to 6 are not printable, so an unused key stays blank and a control key depends
        // on its captions.
        if (c.unicode() > tcK::KEY_PAGE_FWD)
            s = QString(c);
    }
    return s.replace(QLatin1Char('&'), QLatin1String("&&"));
}

void tcSoftKeybdBtn::slot_on_click() {
    emit sig_key_press(character());
}

void tcSoftKeybdBtn::slot_page(int page) {
    m_page = page;
    setText(caption(page));
    // Keys drawn as symbols or blank get a spoken name.
    QString spoken;
    switch (character(page).unicode()) {
    case tcK::KEY_SHIFT:
        spoken = QStringLiteral("Shift");
        break;
    case tcK::KEY_BACKSPACE:
        spoken = QStringLiteral("Backspace");
        break;
    case tcK::KEY_CLEAR:
        spoken = QStringLiteral("Clear");
        break;
    case tcK::KEY_PAGE_BACK:
        spoken = QStringLiteral("Previous page");
        break;
    case tcK::KEY_PAGE_FWD:
        spoken = QStringLiteral("Next page");
        break;
    case ' ':
        spoken = QStringLiteral("Space");
        break;
    default:
        break;
    }
    setAccessibleName(spoken);
}

// --- tcSoftKeybdWidget ------------------------------------------------------------------------

const std::vector<tsSoftKeybdLayout>& tcSoftKeybdWidget::layouts() {
    // Built on the first call and not changed afterwards, so the pointers find_layout() hands out
    // stay valid.
    static const std::vector<tsSoftKeybdLayout> v = build_layouts();
    return v;
}

const tsSoftKeybdLayout* tcSoftKeybdWidget::find_layout(int format_id) {
    for (const tsSoftKeybdLayout& l : layouts()) {
        if (int(l.id) == format_id)
            return &l;
    }
    return nullptr;
}

int tcSoftKeybdWidget::format_id(const QString& name) {
    for (const tsSoftKeybdLayout& l : layouts()) {
        if (l.name == name)
            return int(l.id);
    }
    return 0;
}

tcSoftKeybdWidget::tcSoftKeybdWidget(QWidget* parent, int format_id, const QRect& rect,
                                     int edit_pos, int max_len)
    : QWidget(parent), m_format(format_id) {
    setStyleSheet(tcVStyle::keyboard());
    setProperty("class", QStringLiteral("PsetKeybd QWidget"));
    setGeometry(rect);

    const tsSoftKeybdLayout* layout = find_layout(format_id);
    // Without a layout there are no keys, but an edit line still works, with the fallback
    // expression and up to 40 characters unless max_len says otherwise.
    m_pages = layout ? layout->pages : 2;
    m_layout_re = layout ? layout->regexp() : QString::fromLatin1(FALLBACK_REGEXP);
    m_max_len = max_len > 0 ? max_len : layout ? layout->max_len : 40;
    m_validator = new QSoftKeyValidator(this);
    m_validator->set_regexp(m_layout_re);
    m_validator->set_mode(QSoftKeyValidator::MODE_REGEXP);

    const bool with_edit = edit_pos == EDIT_TOP || edit_pos == EDIT_BOTTOM;
    // Five key rows are reckoned whatever the layout, plus one for the edit line. A height of 300
    // with an edit line gives rows of 50 pixels; a four-row pad leaves its fifth row empty.
    const int rows = with_edit ? 6 : 5;
    const double h = double(rect.height()) / rows;
    const double w = layout && layout->cols > 0 ? double(rect.width()) / layout->cols : 0.0;
    if (with_edit) {
        m_edit = new QLineEdit(this);
        m_edit->setProperty("class", QStringLiteral("PsetKeyEdit QLineEdit"));
        m_edit->setMaxLength(m_max_len);
        // Holds typing on a real keyboard to the same rule as the keys. QLineEdit does not apply a
        // validator to setText(), which is how set_text() can show a text the rule would refuse.
        m_edit->setValidator(m_validator);
        const int y = edit_pos == EDIT_TOP ? 0 : qRound(5 * h);
        // As wide as the key grid, whose keys leave a 6-pixel gap at their right.
        m_edit->setGeometry(0, y, rect.width() - 6, qRound(h) - 6);
        connect(m_edit, &QLineEdit::textChanged, this, &tcSoftKeybdWidget::slot_text_changed);
    }
    if (layout) {
        const int row0 = edit_pos == EDIT_TOP ? 1 : 0;
        for (const tsSoftKeybdKey& k : layout->keys) {
            auto* btn = new tcSoftKeybdBtn(k, this);
            const QChar c = k.chars.isEmpty() ? QChar() : k.chars.at(0);
            if (btn->is_control())
                btn->setProperty("class",
                                 QStringLiteral("PsetCtlKey PsetSpaceKey PsetKey QPushButton"));
            else if (c == QLatin1Char(' '))
                btn->setProperty("class", QStringLiteral("PsetSpaceKey PsetKey QPushButton"));
            else
                btn->setProperty("class", QStringLiteral("PsetKey QPushButton"));
            // Positions are rounded from the exact cell size, so rounding errors do not add up
            // along a row. With 520 pixels for 26 columns w is 20, and a key of width 2 at column
            // 3 gets x 60 and a width of 34.
            const int x = qRound(k.col * w);
            const int y = qRound((k.row + row0) * h);
            btn->setGeometry(x, y, qRound(k.width * w) - 6, qRound(k.height * h) - 6);
            connect(btn, &tcSoftKeybdBtn::sig_key_press, this, &tcSoftKeybdWidget::slot_key_press);
            connect(this, &tcSoftKeybdWidget::sig_page, btn, &tcSoftKeybdBtn::slot_page);
            m_keys.push_back(btn);
        }
    }
    reevaluate_keys();
}

void tcSoftKeybdWidget::set_regexp(const QString& pattern) {
    m_validator->set_regexp(pattern.isEmpty() ? m_layout_re : pattern);
    reevaluate_keys();
}

void tcSoftKeybdWidget::set_validator(QValidator* custom) {
    m_validator->set_custom(custom);
    reevaluate_keys();
}

void tcSoftKeybdWidget::set_validator_mode(int mode) {
    m_validator->set_mode(mode);
    reevaluate_keys();
}

void tcSoftKeybdWidget::set_text(const QString& text) {
    update_text(text.left(m_max_len));
}

tcSoftKeybdBtn* tcSoftKeybdWidget::key_for(QChar c) const {
    // The first match in layout order wins: on the two-page US keyboard KEY_SHIFT gives the left
    // Shift key.
    for (tcSoftKeybdBtn* b : m_keys) {
        if (b->character(m_page) == c)
            return b;
    }
    return nullptr;
}

bool tcSoftKeybdWidget::accepts(const QString& text) const {
    // validate() takes text and cursor by reference and may change them, so it gets a copy, with
    // the cursor at the end.
    QString t = text;
    int pos = t.size();
    // Intermediate counts as accepted, or a text that is only the beginning of a valid one could
    // not be typed.
    return m_validator->validate(t, pos) != QValidator::Invalid;
}

void tcSoftKeybdWidget::set_page(int page) {
    m_page = page;
    emit sig_page(m_page);
    reevaluate_keys();
}

void tcSoftKeybdWidget::update_text(const QString& text) {
    // The edit line's signal calls this method again with the same text. The line holds it by
    // then, so the inner call only stores m_text and updates the keys, and the outer one finds
    // nothing left to do.
    if (m_edit && m_edit->text() != text)
        m_edit->setText(text); // comes back through slot_text_changed
    if (m_text != text) {
        m_text = text;
        reevaluate_keys();
    }
}

void tcSoftKeybdWidget::slot_key_press(QChar c) {
    switch (c.unicode()) {
    case KEY_UNUSED:
        return;
    // Flipping the lowest bit turns 2 into 3 and 3 into 2. On a one-page pad 0 would become 1,
    // which is not below m_pages, so Shift does nothing.
    case KEY_SHIFT:
        // Shift pairs pages 0/1 (and the accent pages 2/3, 4/5); never past the last page.
        if ((m_page ^ 1) < m_pages)
            set_page(m_page ^ 1);
        return;
    case KEY_PAGE_BACK:
        // Wraps round: with six pages, back from 0 gives 5 and forward from 5 gives 0.
        set_page(m_page > 0 ? m_page - 1 : m_pages - 1);
        return;
    case KEY_PAGE_FWD:
        set_page(m_page + 1 < m_pages ? m_page + 1 : 0);
        return;
    case KEY_BACKSPACE:
        // On an empty text left(-1) is empty too, so nothing changes.
        update_text(m_text.left(m_text.size() - 1));
        break;
    case KEY_CLEAR:
        update_text(QString());
        break;
    default: {
        // Checked here as well, since the slot is public and can be called with a character whose
        // key is disabled.
        const QString next = m_text + c;
        if (next.size() <= m_max_len && accepts(next))
            update_text(next);
        break;
    }
    }
    // Sent once the text is settled, so a listener that reads text() gets the new one. Refused
    // characters are reported too; page changes and unused keys have returned before.
    emit sig_key_press(c);
}

void tcSoftKeybdWidget::slot_text_changed(const QString& text) {
    update_text(text);
}

void tcSoftKeybdWidget::reevaluate_keys() {
    // The next character needs one free place. Once a HEXADECIMAL text has its 16 characters, the
    // character keys go off, while Clear and Backspace, skipped in the loop, stay on.
    const bool room = m_text.size() < m_max_len;
    for (tcSoftKeybdBtn* b : m_keys) {
        if (b->is_control())
            continue;
        const QChar c = b->character(m_page);
        b->setEnabled(room && c != k_unused && accepts(m_text + c));
    }
}
