/*
 * Gives the analysis views their shared base: settings, level and colour mapping, frequency axes
 * and cached layers. load_settings() fills the values, the gradient lookup and the level table;
 * set_plot() rebuilds the table when the plot rectangle changes. Drawing is split into an under
 * layer with the backgrounds and an over layer with axes and title, so that a subclass can paint
 * its data between paint_under() and paint_over(). The layers are built at the first paint after
 * rebuild_layers(), so a change to what they show must call it.
 */
#include "tcAnalysisView.h"

#include "tcAnalysis.h"
#include "tcXmlIni.h"

#include <QLinearGradient>
#include <QPainter>
#include <QStringList>
#include <algorithm>
#include <cmath>

tcAnalysisView::tcAnalysisView(tcAnalysis* owner, const QString& section, int id,
                               const QString& title, int variant)
    : QObject(owner), m_owner(owner), m_section(section), m_title(title), m_id(id),
      m_variant(variant), m_axis_font(QStringLiteral("Lato"), 8),
      m_title_font(QStringLiteral("Lato"), 9, QFont::Bold) {
    m_connected = owner && owner->coproc_connected();
    // Set before load_settings(), which ends by building the level table from the plot's height.
    m_plot = QRect(40, 20, m_width - 60, m_height - 60);
    // Only the base defaults of variant 0 apply here, since a subclass's overrides are not
    // reachable while its base is being built. Its own values need a later load_settings() call.
    tcAnalysisView::load_settings(0);
}

tcAnalysisView::~tcAnalysisView() = default;

// Empty handlers, so a view overrides only the events it uses.
void tcAnalysisView::rx_analysis_data(const uint8_t*, int) {}
void tcAnalysisView::rx_meter_bytes(const uint8_t*) {}
void tcAnalysisView::rx_meter_bytes_active(const uint8_t*) {}
void tcAnalysisView::reset() {}
void tcAnalysisView::deactivate() {}
void tcAnalysisView::activate() {}
void tcAnalysisView::edit_settings() {}

void tcAnalysisView::slot_coproc_connect(bool connected) {
    m_connected = connected;
}

tcXmlIni& tcAnalysisView::cfg() const {
    return m_owner->cfg_store();
}

// The flag affects the cached layers, so a change drops them. No repaint is requested here.
void tcAnalysisView::set_transparent(bool on) {
    if (m_transparent == on)
        return;
    m_transparent = on;
    rebuild_layers();
}

void tcAnalysisView::request_repaint() {
    if (m_owner)
        m_owner->update();
}

// The order matters: the new values are read back through load_settings() and its clamps, and
// set_size() then derives the geometry from them. Both calls reach the subclass's versions.
void tcAnalysisView::settings_stored() {
    cfg().flush();
    load_settings(variant());
    set_size(m_width, m_height);
    request_repaint();
}

QColor tcAnalysisView::plot_bg() const {
    QColor c = m_bg;
    if (m_transparent)
        c.setAlphaF(0.3);
    return c;
}

// --- settings ---------------------------------------------------------------------------------

QString tcAnalysisView::key_name(const QString& key, int variant) const {
    // Variant 0 uses the plain key and others add a suffix: db_top becomes db_top-1 for variant 1.
    return variant == 0 ? key : QStringLiteral("%1-%2").arg(key).arg(variant);
}

int tcAnalysisView::default_db_top(int) const {
    return -12;
}
int tcAnalysisView::default_db_range(int) const {
    return 38;
}
bool tcAnalysisView::default_h_grid(int) const {
    return false;
}
bool tcAnalysisView::default_v_grid(int) const {
    return false;
}
bool tcAnalysisView::default_gaxis(int) const {
    return true;
}
QString tcAnalysisView::default_gradient(int) const {
    return QString::fromLatin1(DEFAULT_GRADIENT);
}

void tcAnalysisView::load_settings(int variant) {
    const tcXmlIni& ini = cfg();
    m_db_top = ini.get_int(m_section, key_name("db_top", variant), default_db_top(variant));
    m_db_range = ini.get_int(m_section, key_name("db_range", variant), default_db_range(variant));
    m_h_grid = ini.get_bool(m_section, key_name("h_grid", variant), default_h_grid(variant));
    m_v_grid = ini.get_bool(m_section, key_name("v_grid", variant), default_v_grid(variant));
    m_gaxis = ini.get_bool(m_section, key_name("gaxis", variant), default_gaxis(variant));
    m_gradient = ini.get_text(m_section, key_name("gradient", variant), default_gradient(variant));
    // A hand-edited file may hold anything: keep the mapping well defined.
    m_db_top = std::clamp(m_db_top, -60, 20);
    // At least 1, because db_to_height() divides by it.
    m_db_range = std::clamp(m_db_range, 1, 120);
    // The dB covered by the byte range 0 to 255, used by level_to_height().
    m_span = variant == 1 ? 80 : 50;
    const QImage lut = gradient_image(m_gradient, QSize(LOOKUP_SIZE, LOOKUP_SIZE));
    // Only the left column is read, so with side-by-side bands the one at the left edge gives the
    // colours.
    for (int row = 0; row < LOOKUP_SIZE; ++row)
        m_lookup[size_t(row)] = lut.pixel(0, row);
    rebuild_level_table();
}

// Only sets the values, under the keys load_settings() reads; settings_stored() has to follow to
// flush them and take them into use.
void tcAnalysisView::write_common(int db_top, int db_range, bool h_grid, bool v_grid, bool gaxis,
                                  const QString& gradient) {
    tcXmlIni& ini = cfg();
    const int v = variant();
    ini.set_int(m_section, key_name("db_top", v), db_top);
    ini.set_int(m_section, key_name("db_range", v), db_range);
    ini.set_bool(m_section, key_name("h_grid", v), h_grid);
    ini.set_bool(m_section, key_name("v_grid", v), v_grid);
    ini.set_bool(m_section, key_name("gaxis", v), gaxis);
    ini.set_text(m_section, key_name("gradient", v), gradient);
}

// --- level mapping --------------------------------------------------------------------------

int tcAnalysisView::db_to_height(double db) const {
    // The top dB maps to the full height and top minus range to 0. With top -12, range 38 and h
    // 100, -31 dB lies 19 below the top, half the range, and gives 50. Values outside the range
    // give heights outside the plot, which level_to_height() clamps.
    const int h = m_plot.height();
    return h - int(std::lround((double(m_db_top) - db) / double(m_db_range) * h));
}

int tcAnalysisView::level_to_height(int byte) const {
    // With m_span 50, byte 255 is 0 dB, byte 128 about -24.9 dB and byte 0 is -50 dB.
    double db = (double(byte) / 255.0 - 1.0) * m_span;
    db = std::clamp(db, double(db_bottom()), double(m_db_top));
    return std::clamp(db_to_height(db), 0, m_plot.height());
}

// Works out the height of all 256 byte values in advance, so it must run again whenever the plot
// height, dB top, dB range or span changes.
void tcAnalysisView::rebuild_level_table() {
    for (int b = 0; b < 256; ++b)
        m_lvl_h[size_t(b)] = level_to_height(b);
}

void tcAnalysisView::set_plot(const QRect& plot) {
    m_plot = plot;
    rebuild_level_table();
}

QRgb tcAnalysisView::colour_at(int h, int plot_h) const {
    if (plot_h <= 0)
        return m_lookup[0];
    // Row 0 holds the highest level. Height 0 gives the last row; h equal to plot_h gives -1,
    // which the clamp turns into row 0.
    const int row = std::clamp(LOOKUP_SIZE - 1 - h * LOOKUP_SIZE / plot_h, 0, LOOKUP_SIZE - 1);
    return m_lookup[size_t(row)];
}

// --- gradients ------------------------------------------------------------------------------

QColor tcAnalysisView::parse_rgb(const QString& text) {
    // Expects six hex digits without a leading #, so FF8000 gives an opaque orange. A wrong length
    // or text that is no number gives an invalid colour, and draw_gradient() skips that stop.
    const QString t = text.trimmed();
    if (t.size() != 6)
        return QColor();
    bool ok = false;
    const uint v = t.toUInt(&ok, 16);
    return ok ? QColor(QRgb(0xFF000000u | v)) : QColor();
}

// Draws bands side by side from text such as 0.5:0,000000;1,FF0000|0.5:0,00FF00. In a rectangle
// 200 wide that is two bands of 100, the first from black to red, the second plain green. The
// number before the colon is the band's share of the width; a band without a colon takes the full
// width.
void tcAnalysisView::draw_gradient(QPainter& p, const QRect& r, const QString& text,
                                   int direction) {
    static const QGradientStops builtin = {
        {0.0, QColor(0, 0, 64)},     {0.1, QColor(0, 0, 255)}, {0.5, QColor(0, 255, 0)},
        {0.75, QColor(255, 255, 0)}, {1.0, QColor(255, 0, 0)},
    };
    const QStringList bands = text.split('|');
    double x = r.left();
    p.save();
    p.setPen(Qt::NoPen);
    for (const QString& band : bands) {
        double fraction = 1.0;
        QString stops_text = band;
        const int colon = band.indexOf(':');
        if (colon >= 0) {
            // Text that is no number gives 0, and the band then has no width.
            fraction = band.left(colon).trimmed().toDouble();
            stops_text = band.mid(colon + 1);
        }
        QGradientStops stops;
        for (const QString& stop : stops_text.split(';', Qt::SkipEmptyParts)) {
            const QStringList f = stop.split(',');
            if (f.size() != 2)
                continue;
            bool ok = false;
            const double pos = f[0].trimmed().toDouble(&ok);
            const QColor c = parse_rgb(f[1]);
            if (!ok || !c.isValid())
                continue;
            stops.append({std::clamp(pos, 0.0, 1.0), c});
        }
        // Without one usable stop, as with an empty text, the built-in stops fill the band.
        if (stops.isEmpty())
            stops = builtin;
        // Gradient stops have to be in rising order; the stable sort keeps equal positions in the
        // order of the text.
        std::stable_sort(
            stops.begin(), stops.end(),
            [](const QGradientStop& a, const QGradientStop& b) { return a.first < b.first; });
        const double w = std::max(0.0, fraction) * r.width();
        const QRectF band_rect(x, r.top(), w, r.height());
        QLinearGradient g;
        // Position 0 lies at the top for 1, at the left for 2, at the right for 3 and at the
        // bottom for any other value.
        switch (direction) {
        case 1:
            g = QLinearGradient(band_rect.topLeft(), band_rect.bottomLeft());
            break;
        case 2:
            g = QLinearGradient(band_rect.topLeft(), band_rect.topRight());
            break;
        case 3:
            g = QLinearGradient(band_rect.topRight(), band_rect.topLeft());
            break;
        default:
            g = QLinearGradient(band_rect.bottomLeft(), band_rect.topLeft());
            break;
        }
        g.setStops(stops);
        p.fillRect(band_rect, g);
        x += w;
    }
    p.restore();
}

QImage tcAnalysisView::gradient_image(const QString& text, QSize size, int direction) {
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, and bands narrower than the image leave some of them
    // untouched.
    img.fill(Qt::transparent);
    QPainter p(&img);
    draw_gradient(p, QRect(QPoint(0, 0), size), text, direction);
    return img;
}

// --- frequency axes ----------------------------------------------------------------------------

int tcAnalysisView::tsFreqAxis::x_of(double hz) const {
    if (max <= min)
        return 0;
    // On a log axis from 20 to 20000 Hz over 300 pixels, 200 Hz is one decade of three, so x is
    // 100. The inverted axis puts min at length and max at 0.
    switch (kind) {
    case AXIS_LOG:
        if (hz <= 0 || min <= 0)
            return 0;
        return int(std::lround(std::log10(hz / min) * length / std::log10(max / min)));
    case AXIS_INVERTED:
        return length - int(std::lround((hz - min) / (max - min) * length));
    default:
        return int(std::lround((hz - min) / (max - min) * length));
    }
}

tcAnalysisView::tsFreqAxis tcAnalysisView::audio_axis(double top_hz, int length) {
    tsFreqAxis a;
    a.kind = AXIS_LOG;
    a.min = 20;
    a.max = top_hz;
    a.length = length;
    static const int hz[] = {20,   30,   40,   50,   60,   70,   80,    90,   100,  200,
                             300,  400,  500,  600,  700,  800,  900,   1000, 2000, 3000,
                             4000, 5000, 6000, 7000, 8000, 9000, 10000, 20000};
    // Each frequency gets a grid line, but only the 1-2-5 steps get a label. Ticks above top_hz
    // are kept here and skipped by draw_x_axis().
    for (int f : hz) {
        const char* label = nullptr;
        switch (f) {
        case 20:
            label = "20";
            break;
        case 50:
            label = "50";
            break;
        case 100:
            label = "100";
            break;
        case 200:
            label = "200";
            break;
        case 500:
            label = "500";
            break;
        case 1000:
            label = "1K";
            break;
        case 2000:
            label = "2K";
            break;
        case 5000:
            label = "5K";
            break;
        case 10000:
            label = "10K";
            break;
        case 20000:
            label = "20K";
            break;
        default:
            break;
        }
        a.ticks.push_back({double(f), TICK_GRID | (label ? TICK_LABEL : 0), label});
    }
    return a;
}

tcAnalysisView::tsFreqAxis tcAnalysisView::mpx_axis(double top_hz, int length) {
    tsFreqAxis a;
    a.kind = AXIS_LINEAR;
    a.min = 0;
    a.max = top_hz;
    a.length = length;
    static const char* const labels[] = {"0", "10K", "20K", "30K", "40K", "50K", "60K"};
    // labels has an entry for each multiple of 10000 up to 60000, so raising the limit from 65000
    // to 70000 needs one more.
    for (int f = 0; f <= 65000; f += 2500) {
        int flags = TICK_GRID;
        const char* label = nullptr;
        if (f % 10000 == 0) {
            flags |= TICK_LABEL;
            label = labels[f / 10000];
        }
        // 15000 has text but no TICK_LABEL, so it is drawn as a marker and not among the labelled
        // ticks.
        if (f == 15000) {
            flags |= TICK_MARKER;
            label = "15k";
        }
        a.ticks.push_back({double(f), flags, label});
    }
    static const std::pair<int, const char*> markers[] = {
        {19000, "19k"}, {23000, "23k"}, {38000, "38k"}, {53000, "53k"}, {57000, "57k"}};
    for (const auto& m : markers)
        a.ticks.push_back({double(m.first), TICK_MARKER, m.second});
    return a;
}

// --- drawing ---------------------------------------------------------------------------------

namespace {
double luminance(const QColor& c) {
    auto lin = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
}

double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
} // namespace

QColor tcAnalysisView::legible(const QColor& wanted, const QColor& bg, const QColor& text) {
    constexpr double MIN_CONTRAST = 4.5;
    if (contrast(wanted, bg) >= MIN_CONTRAST)
        return wanted;
    // Toward the text colour in steps: keeps the gradient's hue as far as it can.
    for (int step = 1; step <= 10; ++step) {
        // Step 1 mixes in a tenth of the text colour and step 10 is the text colour itself; the
        // first mix with enough contrast wins.
        const double t = step / 10.0;
        const QColor c = QColor::fromRgbF(wanted.redF() + (text.redF() - wanted.redF()) * t,
                                          wanted.greenF() + (text.greenF() - wanted.greenF()) * t,
                                          wanted.blueF() + (text.blueF() - wanted.blueF()) * t);
        if (contrast(c, bg) >= MIN_CONTRAST)
            return c;
    }
    return text;
}

void tcAnalysisView::draw_view_background(QPainter& p) {
    if (m_transparent)
        return;
    p.fillRect(QRect(0, 0, m_width, m_height), m_bg);
}

void tcAnalysisView::draw_plot_background(QPainter& p) {
    p.fillRect(m_plot, plot_bg());
}

void tcAnalysisView::draw_title(QPainter& p) {
    if (m_title.isEmpty())
        return;
    p.setFont(m_title_font);
    p.setPen(m_text);
    p.drawText(QRect(50, 0, m_width - 50, TITLE_BAND_H - 1), Qt::AlignLeft | Qt::AlignVCenter,
               m_title);
}

void tcAnalysisView::draw_frame(QPainter& p) {
    draw_plot_background(p);
    draw_view_background(p);
    draw_level_axis(p);
    draw_x_axis(p);
}

void tcAnalysisView::draw_level_axis(QPainter& p) {
    const int h = m_plot.height();
    if (h <= 0 || m_db_range <= 0)
        return;
    p.save();
    p.setFont(m_axis_font);
    // From here the origin is the plot's bottom left corner, so a height h is drawn at y = -h.
    p.translate(m_plot.left(), m_plot.top() + h);
    int step = 6;
    // Widens the step in units of 6 dB until ticks are at least 10 pixels apart: 50 pixels for 64
    // dB give 4, then 9, then 14 at a step of 18. The limit of 600 ends the loop for a tiny plot.
    while (step * h / m_db_range < 10 && step < 600)
        step += 6;
    for (int db = m_db_top; db >= db_bottom(); db -= step) {
        const int y = -db_to_height(db);
        QColor tick(96, 96, 96), label = m_text;
        if (m_gaxis) {
            tick = QColor(colour_at(-y, h));
            // The gradient's low end is near black: its label must still be read.
            label = legible(tick, m_bg, m_text);
        }
        p.setPen(tick);
        if (m_h_grid)
            p.drawLine(-4, y, m_plot.width(), y);
        else
            p.drawLine(-4, y, 0, y);
        p.setPen(label);
        p.drawText(QRect(-m_plot.left(), y - 10, m_plot.left() - 6, 20),
                   Qt::AlignRight | Qt::AlignVCenter, QString::asprintf("%ddB", db));
    }
    p.setPen(QColor(192, 192, 192));
    p.drawLine(0, 0, 0, -h);
    p.restore();
}

void tcAnalysisView::draw_x_axis(QPainter& p) {
    if (m_axis.kind == AXIS_NONE)
        return;
    const int h = m_plot.height();
    p.save();
    p.setFont(m_axis_font);
    p.translate(m_plot.left(), m_plot.top() + h);
    const QColor grid(96, 96, 96);
    for (const tsTick& t : m_axis.ticks) {
        if (t.hz > m_axis.max || t.hz < m_axis.min)
            continue;
        const int x = m_axis.x_of(t.hz);
        if (t.flags & TICK_GRID) {
            p.setPen(grid);
            p.drawLine(x, 4, x, m_v_grid ? -h : 0);
        }
        if ((t.flags & TICK_LABEL) && t.label) {
            p.setPen(m_text);
            p.drawText(QRect(x - 20, 4, 40, 20), Qt::AlignHCenter | Qt::AlignTop,
                       QString::fromLatin1(t.label));
        }
        if ((t.flags & TICK_MARKER) && t.label) {
            // With markers_across the line spans the plot and its text sits below the axis.
            // Otherwise the line rises 6 pixels above the plot and the text stands on its end.
            if (m_axis.markers_across) {
                p.setPen(QColor(128, 128, 192));
                p.drawLine(x, 20, x, -h);
                // A row below the labelled ticks, which they would overlap.
                p.drawText(QRect(x - 20, 16, 40, 14), Qt::AlignHCenter | Qt::AlignTop,
                           QString::fromLatin1(t.label));
            } else {
                p.setPen(grid);
                p.drawLine(x, 0, x, -h - 6);
                p.setPen(m_text);
                p.drawText(QRect(x - 20, -h - 20, 40, 14), Qt::AlignHCenter | Qt::AlignBottom,
                           QString::fromLatin1(t.label));
            }
        }
    }
    p.setPen(QColor(192, 192, 192));
    p.drawLine(0, 0, m_axis.length, 0);
    p.restore();
}

// --- cached layers ---------------------------------------------------------------------------

void tcAnalysisView::rebuild_layers() {
    // Built when next painted: of the seventeen views only the one shown ever is, and start-up
    // lays every view out more than once.
    m_layers_stale = true;
    m_under = m_over = QImage();
}

void tcAnalysisView::release_layers() {
    rebuild_layers();
}

void tcAnalysisView::build_layers() const {
    if (!m_layers_stale)
        return;
    // Cleared even when the size is empty and draw_layers() returns at once; the next
    // rebuild_layers() sets it again.
    m_layers_stale = false;
    // The layers are a cache of what the (non-const) drawing steps give for the current state.
    const_cast<tcAnalysisView*>(this)->draw_layers();
}

void tcAnalysisView::draw_layers() {
    if (m_width <= 0 || m_height <= 0)
        return;
    m_under = QImage(m_width, m_height, QImage::Format_ARGB32_Premultiplied);
    m_under.fill(Qt::transparent);
    {
        QPainter p(&m_under);
        draw_view_background(p);
        draw_plot_background(p);
    }
    m_over = QImage(m_width, m_height, QImage::Format_ARGB32_Premultiplied);
    m_over.fill(Qt::transparent);
    {
        QPainter p(&m_over);
        p.setRenderHint(QPainter::TextAntialiasing);
        // m_transparent and m_bg are changed for draw_frame() only and must be put back, since
        // later painting reads them. draw_frame() is virtual, so a subclass's own frame lands in
        // this layer.
        const bool was = m_transparent;
        // The backgrounds are in the under layer; the over layer holds lines and text only.
        m_transparent = true;
        const QColor bg = m_bg;
        m_bg = Qt::transparent;
        draw_frame(p);
        m_bg = bg;
        m_transparent = was;
        draw_title(p);
    }
}

// Call this first, then draw the data, then call paint_over(), so that axes and title stay on top
// of the data.
void tcAnalysisView::paint_under(QPainter& p) const {
    build_layers();
    // Over the skin only the plot area has anything in it: blend just that.
    // (One pixel more: grids end on the plot's far edges.)
    if (m_transparent)
        p.drawImage(m_plot.topLeft(), m_under, m_plot.adjusted(0, 0, 1, 1));
    else
        p.drawImage(0, 0, m_under);
}

void tcAnalysisView::paint_over(QPainter& p) const {
    build_layers();
    p.drawImage(0, 0, m_over);
}
