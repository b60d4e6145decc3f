/*
 * Turns skin XML into a scaled copy in two stages: a layout is parsed into a fraction, a font
 * floor and a list of overrides, and then const methods read that state while rewriting text.
 * scale_folder() hands each XML file to scale_text(), which finds the start tags itself and copies
 * the rest through. An attribute takes its override if there is one; otherwise scale_attr()
 * decides whether it is a length, scale_expr() finds the number in it and scale_length() does the
 * arithmetic. Load the layout before scaling: without one the overrides are empty and the
 * constructor's fraction, 1/1 by default, applies.
 */
#include "tcSkinScale.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QXmlStreamReader>

namespace {

// Attributes that hold lengths on any element; "value" of an offset and the font's sizes are
// decided by tag.
const QSet<QString>& length_attrs() {
    // An attribute name missing here passes through unscaled on ordinary elements, so a new length
    // attribute has to be added. "offset" and "font" elements never consult this set.
    static const QSet<QString> names = {
        QStringLiteral("x"),      QStringLiteral("y"),         QStringLiteral("w"),
        QStringLiteral("h"),      QStringLiteral("x1"),        QStringLiteral("y1"),
        QStringLiteral("x2"),     QStringLiteral("y2"),        QStringLiteral("ovrx"),
        QStringLiteral("ovry"),   QStringLiteral("ovrw"),      QStringLiteral("ovrh"),
        QStringLiteral("radius"), QStringLiteral("rowheight"), QStringLiteral("hdrheight"),
        QStringLiteral("width"),  QStringLiteral("thumbsize")};
    return names;
}

// True for a non-empty run of ASCII digits. A sign makes it false, but scale_expr() has already
// split signs off as operators, so "-5" arrives there as an empty operand and "5".
bool is_literal(const QString& s) {
    if (s.isEmpty())
        return false;
    for (QChar c : s) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

bool is_op(QChar c) {
    return c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('*') ||
           c == QLatin1Char('/');
}

// Accepts "4/5" or a whole number such as "2", taken as 2/1. Zero, negative and non-numeric parts
// are refused, so the denominator is never zero when scale_length() divides by it. The outputs are
// written only on success, which leaves the previous fraction in place after a bad one.
bool parse_fraction(const QString& text, int* num, int* den) {
    const QStringList parts = text.split(QLatin1Char('/'));
    bool ok_n = false, ok_d = true;
    const int n = parts.value(0).trimmed().toInt(&ok_n);
    const int d = parts.size() > 1 ? parts.value(1).trimmed().toInt(&ok_d) : 1;
    if (parts.size() > 2 || !ok_n || !ok_d || n <= 0 || d <= 0)
        return false;
    *num = n;
    *den = d;
    return true;
}

} // namespace

bool tcSkinScale::load_layout(const QString& path, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read %1: %2").arg(path, f.errorString());
        return false;
    }
    return parse_layout(f.readAll(), error);
}

// State is stored as parsing proceeds: once the fraction is accepted, a later error returns false
// with the new fraction and the overrides read so far already in the object. A caller should treat
// the object as unloaded after a failure.
bool tcSkinScale::parse_layout(const QByteArray& xml, QString* error) {
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    QXmlStreamReader r(xml);
    if (!r.readNextStartElement() || r.name() != QLatin1String("skinscale"))
        return fail(QStringLiteral("the layout's root element is not <skinscale>"));
    const QXmlStreamAttributes root = r.attributes();
    if (!parse_fraction(root.value(QLatin1String("scale")).toString(), &m_num, &m_den))
        return fail(QStringLiteral("scale=\"%1\" is not a fraction such as 4/5")
                        .arg(root.value(QLatin1String("scale"))));
    const int w = root.value(QLatin1String("w")).toInt();
    const int h = root.value(QLatin1String("h")).toInt();
    // A missing or unreadable w or h converts to 0 and gives the empty size that stands for no
    // surface named.
    m_surface = w > 0 && h > 0 ? QSize(w, h) : QSize();
    m_font_min = qMax(0, root.value(QLatin1String("fontmin")).toInt());
    m_overrides.clear();

    // The id only selects the element to change, so it is left out of the values to write.
    auto attrs_of = [](const QXmlStreamAttributes& a) {
        QVector<tsAttr> out;
        for (const QXmlStreamAttribute& x : a) {
            if (x.name() != QLatin1String("id"))
                out.push_back({x.name().toString(), x.value().toString()});
        }
        return out;
    };
    while (r.readNextStartElement()) {
        tsOverride own;
        own.tag = r.name().toString();
        own.id = r.attributes().value(QLatin1String("id")).toString();
        if (own.id.isEmpty())
            return fail(
                QStringLiteral("line %1: <%2> without an id").arg(r.lineNumber()).arg(own.tag));
        own.attrs = attrs_of(r.attributes());
        // An element that carries nothing but its id gets no entry of its own; it serves only to
        // name the parent of the child entries below.
        if (!own.attrs.isEmpty())
            m_overrides.push_back(own);
        while (r.readNextStartElement()) {
            tsOverride child{own.tag, own.id, r.name().toString(), attrs_of(r.attributes())};
            m_overrides.push_back(child);
            // Moves past the child's end tag, so deeper elements are ignored and the next read
            // finds a sibling or the end of the parent.
            r.skipCurrentElement();
        }
    }
    // The reading loops also stop on malformed XML, so only this check tells a broken file from a
    // finished one.
    if (r.hasError())
        return fail(QStringLiteral("line %1: %2").arg(r.lineNumber()).arg(r.errorString()));
    return true;
}

int tcSkinScale::scale_length(int v) const {
    if (v == 0)
        return 0;
    // Widened before the sign is dropped, because the magnitude of the smallest int does not fit
    // an int. Adding half the divisor rounds to nearest: at 4/5, 132 gives (2*132*4 + 5) / 10 =
    // 106, and -132 gives -106.
    const long long a = v < 0 ? -static_cast<long long>(v) : v;
    long long s = (2 * a * m_num + m_den) / (2LL * m_den);
    if (s < 1)
        s = 1;
    return int(v < 0 ? -s : s);
}

// Scales the literals and leaves names alone, since a name's own value is scaled where an "offset"
// element defines it; scaling both would shrink it twice. At 4/5, "SCR_X+160-2*P_CW" becomes
// "SCR_X+128-2*P_CW". Spaces and tabs are dropped from the result, while a blank expression is
// returned as it came.
QString tcSkinScale::scale_expr(const QString& expr) const {
    QString s;
    for (QChar c : expr) {
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t'))
            s += c;
    }
    if (s.isEmpty())
        return expr;
    // There is always one operand more than there are operators, and operand k is followed by
    // operator k. A leading minus leaves an empty first operand, which is no literal and so is
    // never scaled.
    QStringList operands{QString()};
    QString ops;
    for (QChar c : s) {
        if (is_op(c)) {
            ops += c;
            operands << QString();
        } else {
            operands.last() += c;
        }
    }
    // A term runs between "+" and "-". In a term with a name, the name is the length and the
    // literals count it; in a term of literals only, the largest is the length and the others
    // count it ("3*132": three buttons of 132).
    int start = 0;
    for (int k = 0; k < operands.size(); ++k) {
        const bool term_ends =
            k == operands.size() - 1 || ops[k] == QLatin1Char('+') || ops[k] == QLatin1Char('-');
        if (!term_ends)
            continue;
        bool literals = true;
        for (int i = start; i <= k; ++i)
            literals = literals && is_literal(operands[i]);
        if (literals) {
            // The strict comparison keeps the first of equal literals, so just one factor is
            // scaled: "3*132" at 4/5 becomes "3*106", not "2*106".
            int length = start;
            for (int i = start + 1; i <= k; ++i) {
                if (operands[i].toLongLong() > operands[length].toLongLong())
                    length = i;
            }
            bool fits = false;
            const int v = operands[length].toInt(&fits);
            if (fits) // a literal past int is left for the bench to saturate
                operands[length] = QString::number(scale_length(v));
        }
        start = k + 1;
    }
    QString out = operands[0];
    for (int k = 0; k < ops.size(); ++k)
        out += ops[k] + operands[k + 1];
    return out;
}

QString tcSkinScale::scale_attr(const QString& tag, const QString& name,
                                const QString& value) const {
    if (tag == QLatin1String("offset"))
        return name == QLatin1String("value") ? scale_expr(value) : value;
    if (tag == QLatin1String("font")) {
        if (name == QLatin1String("space"))
            return scale_expr(value);
        if (name != QLatin1String("size"))
            return value;
        const QString scaled = scale_expr(value);
        // The floor is the smaller of the original size and the minimum, so it never enlarges a
        // font. With a minimum of 9 at 4/5, size 10 scales to 8 and is raised to 9, while size 7
        // scales to 6 and goes back to 7. A size given as an expression with names gets no floor.
        if (m_font_min > 0 && is_literal(value.trimmed()) && is_literal(scaled)) {
            const int floor = qMin(value.trimmed().toInt(), m_font_min);
            return QString::number(qMax(scaled.toInt(), floor));
        }
        return scaled;
    }
    return length_attrs().contains(name) ? scale_expr(value) : value;
}

// An empty child selects the entry for the element's own attributes. When the layout repeats an
// entry, the first one wins. The pointer refers into m_overrides and holds only until the layout
// is loaded again.
const tcSkinScale::tsOverride* tcSkinScale::find_override(const QString& tag, const QString& id,
                                                          const QString& child) const {
    if (id.isEmpty())
        return nullptr;
    for (const tsOverride& o : m_overrides) {
        if (o.tag == tag && o.id == id && o.child == child)
            return &o;
    }
    return nullptr;
}

QString tcSkinScale::scale_text(const QString& xml) const {
    static const QRegularExpression attr_re(
        QStringLiteral("(\\s+)([A-Za-z_][\\w.:-]*)(\\s*=\\s*)(\"([^\"]*)\"|'([^']*)')"));
    struct tsOpen {
        QString tag;
        QString id;
        QSet<QString> children_seen;
    };
    // The stack of elements still open; its top is the parent of the next start tag. Each entry
    // remembers which child tags have appeared, so that a child override reaches only the first of
    // them.
    QVector<tsOpen> open;
    QString out;
    out.reserve(xml.size());
    const int n = xml.size();
    int i = 0;
    while (i < n) {
        // Comments are copied whole, so that tags inside them are neither scaled nor pushed on the
        // stack. An unterminated one takes the rest of the text.
        if (xml.midRef(i, 4) == QLatin1String("<!--")) {
            const int end = xml.indexOf(QLatin1String("-->"), i + 4);
            const int stop = end < 0 ? n : end + 3;
            out += xml.midRef(i, stop - i);
            i = stop;
            continue;
        }
        if (xml[i] != QLatin1Char('<') || i + 1 >= n) {
            out += xml[i++];
            continue;
        }
        const QChar next = xml[i + 1];
        if (next == QLatin1Char('/')) {
            const int end = xml.indexOf(QLatin1Char('>'), i);
            const int stop = end < 0 ? n : end + 1;
            out += xml.midRef(i, stop - i);
            if (!open.isEmpty())
                open.pop_back();
            i = stop;
            continue;
        }
        // Declarations and processing instructions come here: their "<" is copied and what follows
        // passes as plain text, which keeps the version number of an XML declaration unscaled.
        if (!(next.isLetter() || next == QLatin1Char('_'))) {
            out += xml[i++];
            continue;
        }
        // A start tag: its end is the first ">" outside quotes.
        int end = i + 1;
        QChar quote;
        for (; end < n; ++end) {
            const QChar c = xml[end];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                quote = c;
            } else if (c == QLatin1Char('>')) {
                break;
            }
        }
        // A tag that never closes is copied unchanged along with everything after it.
        if (end >= n) {
            out += xml.midRef(i);
            break;
        }
        const bool self_closing = xml[end - 1] == QLatin1Char('/');
        const QString body = xml.mid(i + 1, end - i - 1 - (self_closing ? 1 : 0));
        int name_len = 0;
        while (name_len < body.size() && !body[name_len].isSpace())
            ++name_len;
        const QString tag = body.left(name_len);
        const QString rest = body.mid(name_len);

        // The id is collected before anything is written, because it may stand after attributes
        // that its override replaces. Only one of the two quote groups can match, so joining them
        // yields the value in either style.
        QString id;
        auto it = attr_re.globalMatch(rest);
        QVector<QRegularExpressionMatch> attrs;
        while (it.hasNext()) {
            attrs.push_back(it.next());
            if (attrs.back().captured(2) == QLatin1String("id"))
                id = attrs.back().captured(5) + attrs.back().captured(6);
        }
        const tsOverride* own = find_override(tag, id, QString());
        const tsOverride* as_child = nullptr;
        if (!open.isEmpty() && !open.back().children_seen.contains(tag)) {
            // The tag is marked as seen even when no override exists for it, which keeps "first
            // child" tied to the order in the skin.
            open.back().children_seen.insert(tag);
            as_child = find_override(open.back().tag, open.back().id, tag);
        }
        // The element's own entry goes first and the lookup returns the first match, so it wins
        // over the parent's child entry where both set the same attribute.
        QVector<tsAttr> extra;
        for (const tsOverride* o : {own, as_child}) {
            if (o)
                extra += o->attrs;
        }
        auto override_of = [&](const QString& name) -> const tsAttr* {
            for (const tsAttr& a : extra) {
                if (a.name == name)
                    return &a;
            }
            return nullptr;
        };

        QString tag_text = QLatin1Char('<') + tag;
        int pos = 0;
        QSet<QString> written;
        for (const QRegularExpressionMatch& m : attrs) {
            tag_text += rest.midRef(pos, m.capturedStart() - pos);
            const QString name = m.captured(2);
            // Tests the group's position, not its text, so an empty double-quoted value still
            // counts as double-quoted and keeps its quotes.
            const bool dq = m.capturedStart(5) >= 0;
            const QString value = dq ? m.captured(5) : m.captured(6);
            const tsAttr* o = override_of(name);
            // An override is already in target pixels and bypasses scaling; putting it through
            // scale_attr() would shrink it a second time.
            const QString v = o ? o->value : scale_attr(tag, name, value);
            const QChar q = dq ? QLatin1Char('"') : QLatin1Char('\'');
            tag_text += m.captured(1) + name + m.captured(3) + q + v + q;
            written.insert(name);
            pos = m.capturedEnd();
        }
        tag_text += rest.midRef(pos);
        // Layout attributes the element did not carry are added to it.
        for (const tsAttr& a : extra) {
            if (!written.contains(a.name)) {
                // Spaces before the closing mark are removed so that the added attribute follows
                // with a single one.
                while (tag_text.endsWith(QLatin1Char(' ')))
                    tag_text.chop(1);
                tag_text += QStringLiteral(" %1=\"%2\"").arg(a.name, a.value);
                written.insert(a.name);
            }
        }
        tag_text += self_closing ? QStringLiteral("/>") : QStringLiteral(">");
        out += tag_text;
        // A self-closing element has no end tag to pop it, so pushing it would make it the parent
        // of its following siblings.
        if (!self_closing)
            open.push_back({tag, id, {}});
        i = end + 1;
    }
    return out;
}

// Works through the files in name order and stops at the first failure, leaving the copies already
// written in place. Files in the destination that have no source counterpart are not removed.
bool tcSkinScale::scale_folder(const QString& src_folder, const QString& dest_folder,
                               QString* error) const {
    const QDir src(src_folder);
    const QStringList files = src.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
    if (files.isEmpty()) {
        if (error)
            *error = QStringLiteral("no skin XML in %1").arg(src_folder);
        return false;
    }
    if (!QDir().mkpath(dest_folder)) {
        if (error)
            *error = QStringLiteral("cannot make %1").arg(dest_folder);
        return false;
    }
    for (const QString& name : files) {
        QFile in(src.filePath(name));
        if (!in.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QStringLiteral("cannot read %1: %2").arg(in.fileName(), in.errorString());
            return false;
        }
        QString scaled = scale_text(QString::fromUtf8(in.readAll()));
        // Said once, after the XML declaration, so that nobody edits the copy.
        const int decl =
            scaled.startsWith(QLatin1String("<?xml")) ? scaled.indexOf(QLatin1String("?>")) + 2 : 0;
        // XML allows nothing ahead of its declaration, hence the insertion behind it; a file
        // without one gets the notice at the very start.
        scaled.insert(decl, QStringLiteral("\n<!-- Drawn at build time from %1 at %2/%3: edit that "
                                           "skin or the layout file, not this copy. -->")
                                .arg(name)
                                .arg(m_num)
                                .arg(m_den));
        // QSaveFile writes to a temporary file and replaces the target only in commit(), so a
        // failed write leaves an earlier copy intact.
        QSaveFile out(QDir(dest_folder).filePath(name));
        if (!out.open(QIODevice::WriteOnly) || out.write(scaled.toUtf8()) < 0 || !out.commit()) {
            if (error)
                *error =
                    QStringLiteral("cannot write %1: %2").arg(out.fileName(), out.errorString());
            return false;
        }
    }
    return true;
}
