#pragma once
// The FFT views: the newest spectrum as bars coloured by the gradient at their height. FM and
// HD show 500 bins on a log axis from 20 Hz to 20 kHz; MPX (variant 1) shows the part of its
// 0 to 96 kHz data below 67 kHz on a linear axis with the pilot and subcarrier markers.
//
// Thread contract: GUI thread only.

#include "tcAnalysisView.h"

#include <array>

class tcAnalysisFFTDlg;

class tcAnalysisFFT : public tcAnalysisView {
    Q_OBJECT
public:
    static constexpr int MAX_BYTES = 1024;
    static constexpr int MIN_W = 460, MIN_H = 160;
    static constexpr int MPX_TOP_HZ = 67000;
    static constexpr int MPX_DATA_HZ = 96000;

    tcAnalysisFFT(tcAnalysis* owner, const QString& section, int id, const QString& title,
                  int variant);

    void rx_analysis_data(const uint8_t* bytes, int length) override;
    void set_size(int width, int height) override;
    void paint(QPainter& p, const QRect& rect) override;
    void edit_settings() override;
    void slot_coproc_connect(bool connected) override;

    int default_db_top(int variant) const override;
    int default_db_range(int variant) const override;
    bool default_h_grid(int variant) const override;
    bool default_v_grid(int variant) const override;

    // Bytes last received and bins shown.
    int received() const { return m_n; }
    int bins_shown() const { return m_m; }
    uint8_t byte(int i) const { return m_data[size_t(i)]; }

    // The dialog's check: empty when the values are accepted, else the error text.
    QString validate(int db_top, int db_range) const;
    // Takes dialog values over: writes them, lays out and repaints.
    void apply(int db_top, int db_range, const QString& gradient, bool h_grid, bool v_grid,
               bool gaxis);

private:
    void layout();
    // Makes m_grad and m_bars at plot size when they are not there.
    void make_pictures();
    std::array<uint8_t, MAX_BYTES> m_data{};
    int m_n;
    int m_m = 0;
    QImage m_grad;              // the gradient at plot size
    QImage m_bars;              // the composed bars at plot size
    std::vector<int> m_col_bin; // bin index of each plot column
    std::vector<int> m_col_h;   // bar height of each column in m_bars
};

class tcAnalysisFFT_FM : public tcAnalysisFFT {
    Q_OBJECT
public:
    explicit tcAnalysisFFT_FM(tcAnalysis* owner)
        : tcAnalysisFFT(owner, "FMFFTPLOT", 0, "FM FFT", 0) {}
};

class tcAnalysisFFT_IWIDE : public tcAnalysisFFT {
    Q_OBJECT
public:
    explicit tcAnalysisFFT_IWIDE(tcAnalysis* owner)
        : tcAnalysisFFT(owner, "IWIDEFFTPLOT", 8, "MPX FFT", 1) {}
};

class tcAnalysisFFT_HD : public tcAnalysisFFT {
    Q_OBJECT
public:
    explicit tcAnalysisFFT_HD(tcAnalysis* owner)
        : tcAnalysisFFT(owner, "HDFFTPLOT", 11, "HD FFT", 0) {}
};
