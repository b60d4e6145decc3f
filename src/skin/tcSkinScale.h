#pragma once
// Derives a skin for a smaller surface from a larger one at build time. Every length in the
// skin's XML (positions, sizes, region and dialog rectangles, offsets, radii, list row heights,
// font sizes) is scaled by a fraction; counts (the literal factors of a product such as
// 3*P_CW), texts, colours, section counts and stroke widths stay as they are. A layout file,
// written in the skin's own syntax, then sets the few values that do not follow the scale:
//
//   <skinscale scale="4/5" w="1024" h="600" fontmin="9">
//    <offset id="ANA_H" value="158"/>                   attributes of an element with that id
//    <button id="DEVICES_BTN"><pos y="ANA_Y+120"/></button>   of its first child of that tag
//   </skinscale>
//
// Values in the layout file are in the smaller skin's pixels and are written as they stand.
// The text is rewritten in place, so comments, entities and layout of the files survive.
//
// Thread contract: any thread; an object is used by one thread at a time.

#include <QSize>
#include <QString>
#include <QVector>

class tcSkinScale {
public:
    struct tsAttr {
        QString name;
        QString value;
    };
    // One entry of the layout file: the element tag and id, and either the element's own
    // attributes (child empty) or those of its first child element of tag `child`.
    struct tsOverride {
        QString tag;
        QString id;
        QString child;
        QVector<tsAttr> attrs;
    };

    tcSkinScale() = default;
    tcSkinScale(int num, int den) : m_num(num), m_den(den) {}

    // Reads a layout file; false with a reason in *error on a bad file or fraction.
    bool load_layout(const QString& path, QString* error);
    bool parse_layout(const QByteArray& xml, QString* error);

    int num() const { return m_num; }
    int den() const { return m_den; }
    double factor() const { return double(m_num) / m_den; }
    // The surface the scaled skin's background is drawn at (empty when the layout names none).
    QSize surface() const { return m_surface; }
    // Fonts are not scaled below this pixel size (0: no floor); one already smaller stays.
    int font_min() const { return m_font_min; }
    void set_font_min(int px) { m_font_min = px; }
    const QVector<tsOverride>& overrides() const { return m_overrides; }

    // One length, rounded half away from zero; a length that was not zero stays at least 1.
    int scale_length(int v) const;
    // An integer expression of the skin ("SCR_X+160-2*P_CW") with its lengths scaled.
    QString scale_expr(const QString& expr) const;
    // A whole skin file (or an entity of one) with every length scaled and the layout applied.
    QString scale_text(const QString& xml) const;
    // Every "*.xml" of src_folder, scaled into dest_folder (made when missing).
    bool scale_folder(const QString& src_folder, const QString& dest_folder, QString* error) const;

private:
    QString scale_attr(const QString& tag, const QString& name, const QString& value) const;
    const tsOverride* find_override(const QString& tag, const QString& id,
                                    const QString& child) const;

    int m_num = 1;
    int m_den = 1;
    int m_font_min = 0;
    QSize m_surface;
    QVector<tsOverride> m_overrides;
};
