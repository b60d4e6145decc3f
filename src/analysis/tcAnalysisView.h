#pragma once
// The common base of the analysis views. A view is not a widget: the analysis window paints
// the current view with its own painter. The base holds the geometry (view and plot area),
// the level mapping from data bytes and dB to pixel heights, the colour gradient and its
// lookup, the level and frequency axes and the six common settings.
//
// Painting is split so that a repaint only draws data: what does not change with the data
// (view and plot background, axes, title) is rendered into two cached layers whenever the
// size or the settings change; paint() puts the data between them.
//
// Thread contract: GUI thread only.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QObject>
#include <QRect>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

class QPainter;
class tcAnalysis;
class tcXmlIni;

class tcAnalysisView : public QObject {
    Q_OBJECT
public:
    // Frequency axis kinds and tick flags.
    enum teAxisKind { AXIS_NONE = 0, AXIS_LOG = 1, AXIS_LINEAR = 2, AXIS_INVERTED = 3 };
    enum teTickFlags { TICK_GRID = 4, TICK_LABEL = 8, TICK_MARKER = 16 };
    struct tsTick {
        double hz;
        int flags;
        const char* label;
    };
    struct tsFreqAxis {
        int kind = AXIS_NONE;
        double min = 0, max = 1;
        int length = 0; // pixels
        std::vector<tsTick> ticks;
        // The 3-D view draws its markers as lines across the plot with the label below.
        bool markers_across = false;
        int x_of(double hz) const;
    };

    static constexpr const char* DEFAULT_GRADIENT = "0,222222;0.20,00AA00;0.40,FFFF00;0.98,FF0000";
    static constexpr int LOOKUP_SIZE = 100;
    // The band at the top where the title is drawn; plots stay below it.
    static constexpr int TITLE_BAND_H = 20;
    // A label colour wanted on bg, lightened toward text until it reads at 4.5:1 at least.
    static QColor legible(const QColor& wanted, const QColor& bg, const QColor& text);

    tcAnalysisView(tcAnalysis* owner, const QString& section, int id, const QString& title,
                   int variant = 0);
    ~tcAnalysisView() override;

    // --- data ------------------------------------------------------------------------------
    // The analysis block of a meter message (only for the current view).
    virtual void rx_analysis_data(const uint8_t* bytes, int length);
    // The seven meter bytes (group byte 0 unused): every view, every message.
    virtual void rx_meter_bytes(const uint8_t* bytes);
    // The same bytes for the current view only.
    virtual void rx_meter_bytes_active(const uint8_t* bytes);
    virtual void reset();
    virtual void deactivate();
    // Frees the cached layers of a view that is no longer shown; its next paint renders them.
    void release_layers();
    virtual void activate();

    // --- layout and painting ---------------------------------------------------------------
    virtual void set_size(int width, int height) = 0;
    virtual void paint(QPainter& p, const QRect& rect) = 0;
    virtual void draw_title(QPainter& p);
    virtual QString key_name(const QString& key, int variant) const;
    virtual int variant() const { return m_variant; }
    // Data byte (0..255) to a pixel height above the plot bottom, clamped to the plot.
    virtual int level_to_height(int byte) const;
    // dB to a pixel height (not clamped).
    virtual int db_to_height(double db) const;
    // Opens the view's settings dialog (modal); the base has none.
    virtual void edit_settings();
    virtual void draw_frame(QPainter& p);
    virtual void draw_plot_background(QPainter& p);
    virtual void draw_x_axis(QPainter& p);
    virtual void draw_view_background(QPainter& p);
    virtual void draw_level_axis(QPainter& p);

    // --- settings ----------------------------------------------------------------------------
    virtual void load_settings(int variant);
    virtual int default_db_top(int variant) const;
    virtual int default_db_range(int variant) const;
    virtual bool default_h_grid(int variant) const;
    virtual bool default_v_grid(int variant) const;
    virtual bool default_gaxis(int variant) const;
    virtual QString default_gradient(int variant) const;

    // --- gradients ---------------------------------------------------------------------------
    // Draws gradient text into r: bands side by side ("fraction:stops" or "stops", joined by
    // "|"), each filled bottom to top (direction 0), top to bottom (1), left to right (2) or
    // right to left (3).
    static void draw_gradient(QPainter& p, const QRect& r, const QString& text, int direction = 0);
    static QImage gradient_image(const QString& text, QSize size, int direction = 0);
    // "RRGGBB" to a colour; invalid when the text is not six hexadecimal digits.
    static QColor parse_rgb(const QString& text);
    // The lookup colour for height h in a plot H pixels high.
    QRgb colour_at(int h, int plot_h) const;
    QRgb colour_at(int h) const { return colour_at(h, m_plot.height()); }

    // --- state -------------------------------------------------------------------------------
    tcAnalysis* owner() const { return m_owner; }
    const QString& section() const { return m_section; }
    const QString& title() const { return m_title; }
    int id() const { return m_id; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    const QRect& plot() const { return m_plot; }
    int db_top() const { return m_db_top; }
    int db_range() const { return m_db_range; }
    int db_bottom() const { return m_db_top - m_db_range; }
    int span_db() const { return m_span; }
    bool h_grid() const { return m_h_grid; }
    bool v_grid() const { return m_v_grid; }
    bool gaxis() const { return m_gaxis; }
    const QString& gradient() const { return m_gradient; }
    bool transparent() const { return m_transparent; }
    void set_transparent(bool on);
    bool connected() const { return m_connected; }
    const tsFreqAxis& freq_axis() const { return m_axis; }

    // The settings store of the views ("n8pro_analysis_cfg.ini"); never null.
    tcXmlIni& cfg() const;
    // Writes the six common keys for the variant (no flush).
    void write_common(int db_top, int db_range, bool h_grid, bool v_grid, bool gaxis,
                      const QString& gradient);

public slots:
    virtual void slot_coproc_connect(bool connected);

protected:
    // Sets the plot rectangle and rebuilds the level table.
    void set_plot(const QRect& plot);
    // Marks the cached layers (under: view and plot background; over: axes and title) for
    // rendering again at the next paint, and frees them until then.
    void rebuild_layers();
    // Puts the cached layers and the data between them.
    void paint_under(QPainter& p) const;
    void paint_over(QPainter& p) const;
    // The height table of level_to_height for every byte.
    int lvl_h(uint8_t byte) const { return m_lvl_h[byte]; }
    void rebuild_level_table();
    // The audio (20 Hz .. top) and MPX (0 .. top) axes of the spectrum views.
    static tsFreqAxis audio_axis(double top_hz, int length);
    static tsFreqAxis mpx_axis(double top_hz, int length);
    void set_freq_axis(const tsFreqAxis& axis) { m_axis = axis; }
    // Asks the window for a repaint.
    void request_repaint();
    // After a settings dialog wrote its keys: flushes the store, reloads the settings, lays the
    // view out again and repaints.
    void settings_stored();
    // The colour of the plot background (alpha 0.3 when transparent).
    QColor plot_bg() const;

    tcAnalysis* m_owner;
    QString m_section;
    QString m_title;
    int m_id;
    int m_variant;
    int m_width = 800, m_height = 240;
    QRect m_plot;
    QColor m_bg{0, 0, 0};
    QColor m_text{192, 192, 96};
    bool m_transparent = false;
    bool m_connected = false;
    int m_db_top = -12;
    int m_db_range = 38;
    int m_span = 50;
    bool m_h_grid = false, m_v_grid = false, m_gaxis = true;
    QString m_gradient;
    std::array<QRgb, LOOKUP_SIZE> m_lookup{};
    std::array<int, 256> m_lvl_h{};
    tsFreqAxis m_axis;
    QFont m_axis_font;
    QFont m_title_font;
    // Renders the layers now when marked.
    void build_layers() const;
    void draw_layers();
    // Only paint_under/paint_over (const) build them; GUI thread only.
    mutable QImage m_under, m_over;
    mutable bool m_layers_stale = true;
};
