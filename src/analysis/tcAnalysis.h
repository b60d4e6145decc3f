#pragma once
// The analysis window: seventeen views over the skin's "ANALYSIS_REGION", one shown at a
// time. The main window hands it every meter message's analysis block and meter bytes; it
// passes them to the views and repaints. A horizontal swipe of more than 100 pixels moves to
// the previous or next view (wrapping, with a signal at each end); a double click opens the
// current view's settings when the factory flags allow it.
//
// Thread contract: GUI thread only; the HD-sync picture and connection changes arrive through
// queued signals.

#include "tsAnalysisContext.h"

#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>

class tcAnalysisControls;
class tcAnalysisView;
class tcXmlIni;

class tcAnalysis : public QWidget {
    Q_OBJECT
public:
    static constexpr int VIEW_COUNT = 17;
    static constexpr int SWIPE_PX = 100;
    static constexpr int DEFAULT_W = 800;
    static constexpr int DEFAULT_H = 240;
    // Meter message offsets of the seven meter bytes (group byte 0 is not used).
    static constexpr int METER_GROUP = 7;
    static constexpr int OFS_ANALYSIS_LEN = 142;
    static constexpr int OFS_ANALYSIS = 144;
    static constexpr int MAX_ANALYSIS = 1168 - 144;

    enum teView {
        VIEW_FM_FFT = 0,
        VIEW_FM_OSCOPE,
        VIEW_FM_EFIELD,
        VIEW_FM_3D,
        VIEW_FM_SDR,
        VIEW_ACLIP,
        VIEW_LOUDNESS,
        VIEW_STEREO,
        VIEW_MPX_FFT,
        VIEW_MPX_OSCOPE,
        VIEW_MPX_3D,
        VIEW_HD_FFT,
        VIEW_HD_OSCOPE,
        VIEW_HD_EFIELD,
        VIEW_HD_3D,
        VIEW_HD_SDR,
        VIEW_HD_SYNC,
    };

    explicit tcAnalysis(const tsAnalysisContext& context, QWidget* parent = nullptr);
    ~tcAnalysis() override;

    // The analysis block (bytes from offset 144, length from offset 142) of a meter message.
    void rx_analysis(const uint8_t* bytes, int length);
    // The seven meter bytes of a meter message.
    void rx_meter(const uint8_t* group);
    // Both, from a whole meter message of length bytes (the main window's call).
    void rx_meter_message(const uint8_t* msg, int length);
    // Makes id current (when it is not) and stores it in the global "Analysis" (source 2).
    void set_view(int id);
    // Lets the skin show through every view.
    void set_transparent(bool on);
    // The GUI size: views lay out at the window's size divided by it and are drawn grown, so
    // titles, labels and margins keep their proportions to the skin around them.
    void set_gui_scale(double sx, double sy);
    double gui_scale_x() const { return m_sx; }
    double gui_scale_y() const { return m_sy; }

    int current_id() const { return m_current; }
    tcAnalysisView* view(int id) const;
    tcAnalysisView* current_view() const { return view(m_current); }
    // Analysis blocks and meter groups handed to the views since the current view was
    // made current (screenshots wait for a few).
    uint64_t data_since_switch() const { return m_data_since_switch; }

    // The view selection and the current view's live controls as the skin binds them.
    tcAnalysisControls& controls() const { return *m_controls; }
    tcXmlIni& cfg_store() const { return *m_cfg; }
    tcXmlIni& live_store() const { return *m_live; }
    bool coproc_connected() const { return m_connected; }
    tcHDSynchData* hdsync() const { return m_context.hdsync; }
    bool settings_allowed() const;

    // Finishes a swipe that started at press_x and ended at release_x (the mouse handlers'
    // rule, also for tests).
    void swipe(int press_x, int release_x);

signals:
    void sig_set_analysis(int type, int dirty_src);
    void sig_analysis_wrap_left();
    void sig_analysis_wrap_right();

public slots:
    void slot_rx_hdsynch_image();
    void slot_coproc_connect(bool connected);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    tsAnalysisContext m_context;
    std::unique_ptr<tcXmlIni> m_cfg;
    std::unique_ptr<tcXmlIni> m_live;
    std::unique_ptr<tcAnalysisControls> m_controls;
    std::array<tcAnalysisView*, VIEW_COUNT> m_views{}; // children
    int m_current = 0;
    int m_press_x = 0;
    double m_sx = 1.0, m_sy = 1.0;
    void size_views();
    bool m_connected = false;
    uint64_t m_data_since_switch = 0;
};
