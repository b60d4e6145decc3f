/*
 * Supplies the control-screen tests with an in-memory parameter table and with benches loaded from
 * generated skin files. Setters change the table and count each accepted write, so a test can tell
 * a write from a mere redraw. The skin's constructor saves the background image that the XML
 * written by load() refers to, and both live in the same temporary folder.
 */
#include "screens_fixture.h"

#include "n8test.h"
#include "tcGString.h"

#include <QDir>
#include <QImage>
#include <cstring>

namespace screentest {

uint16_t tcFakeMap::id_by_name(const char* name) const {
    for (const auto& p : m_p) {
        // Unnamed parameters hold an empty name, so an empty search text must match none of them.
        if (std::strcmp(p.second.name, name) == 0 && *name)
            return p.first;
    }
    return NO_ID;
}

tcGString tcFakeMap::preset_text(uint16_t id) const {
    return find(id) ? tc_format("v%u", unsigned(find(id)->value)) : tcGString("????");
}

tcGString tcFakeMap::preset_value_text(uint16_t id, uint32_t v) const {
    return find(id) ? tc_format("v%u", unsigned(v)) : tcGString("????");
}

// Unlike store(), this keeps the value as given, without limiting it to fmin and fmax.
int tcFakeMap::set_preset_float(uint16_t id, float v) {
    tsParam* p = find(id);
    if (!p)
        return -1;
    ++writes;
    p->fvalue = v;
    return 0;
}

int tcFakeMap::store(uint16_t id, uint32_t v) {
    tsParam* p = find(id);
    if (!p)
        return -1;
    ++writes;
    // Out-of-range values are clamped, not refused: 150 in a range of 0 to 100 is stored as 100.
    p->value = v < p->min ? p->min : v > p->max ? p->max : v;
    return 0;
}

tsSkin::tsSkin() {
    QImage bg(400, 300, QImage::Format_RGB32);
    bg.fill(QColor(30, 30, 30));
    bg.save(path(QStringLiteral("bg.png")));
}

QString tsSkin::path(const QString& name) const {
    return QDir(m_dir.path()).filePath(name);
}

std::unique_ptr<tcTestBench> tsSkin::load(const QByteArray& body,
                                          tcAP3Bench::tfScreenFactory factory) {
    const QByteArray xml = "<?xml version=\"1.0\"?>\n<skin2017>\n"
                           "<image id=\"BKGRND\" file=\"bg.png\"/>\n" +
                           body + "\n</skin2017>\n";
    n8test::write_file(path(QStringLiteral("skin.xml")), xml);
    auto b = std::make_unique<tcTestBench>();
    b->set_log_path(path(QStringLiteral("skinfile.log")));
    b->set_skin_path(path(QStringLiteral("skin.xml")));
    if (factory)
        b->set_screen_factory(std::move(factory));
    // A failed load yields null, which callers must check before building a screen.
    if (b->load() != 0)
        return nullptr;
    return b;
}

QByteArray obj(const char* type, const char* name, QRect r, const QByteArray& extra) {
    return QByteArray("<") + type + " id=\"" + name + "\"><pos x=\"" + QByteArray::number(r.x()) +
           "\" y=\"" + QByteArray::number(r.y()) + "\" w=\"" + QByteArray::number(r.width()) +
           "\" h=\"" + QByteArray::number(r.height()) + "\"/>" + extra + "</" + type + ">\n";
}

} // namespace screentest
