// Value lists of the int parameters with named choices, and the bool labels.
#include "tcValueTexts.h"

#include <iterator>

namespace {

const char* const k_peq_position[] = {"PreProc ", "PostComp"};
const char* const k_freeze_mode[] = {"Ooze", "Gate"};
const char* const k_knee[] = {"Soft    ", "Hard    "};
const char* const k_mb_lim_couple[] = {"Narrow  ", "Wide    ", "N Timbral", "W Timbral"};
const char* const k_fm_multiplexer[] = {"Stereo  ", "Mono    "};
const char* const k_mpx_process[] = {"Look Ahead", "Hard Clip"};
// Stereo width limiting: off, then 100 % down to 10 % in 5 % steps, and off again at the
// far end of the knob so that both stops read the same.
const char* const k_fm_st_w_limiter[] = {" Off", "100%", " 95%", " 90%", " 85%", " 80%", " 75%",
                                         " 70%", " 65%", " 60%", " 55%", " 50%", " 45%", " 40%",
                                         " 35%", " 30%", " 25%", " 20%", " 15%", " 10%", " Off"};
// De-emphasis entries are kept so that the list indexes match the processor's codes; the
// parameter itself only reaches 2..4.
const char* const k_fm_emphasis[] = {"de 75uS ", "de 50uS ", "Flat    ", "pre 50uS", "pre 75uS"};
const char* const k_analog_lr_source[] = {"HD", "FM", "AES3"};
const char* const k_fm_sideband_mode[] = {"DSB-SC", "SSB_SC"};
// Digital FM output: AES3 programme, baseband MPX, or the MPX carried on an AES3 link at
// 192 kHz sampling.
const char* const k_fm_digital[] = {"AES3", "Baseband", "AES192"};
const char* const k_lfe_bands[] = {"Band 1", "Band 1 & 2"};
const char* const k_iagc_preproc_mode[] = {"OFF", "i_AGC", "PreProc", "Windowed"};
const char* const k_inp_source[] = {"Analog", "Digital", "AES"};
// Digital input: AES3, the audio network, or automatic fail-over from AES3 to the network.
const char* const k_dig_source[] = {"AES", "Corvonet-IP", "Auto"};

} // namespace

#define N8_LIST(var, name, texts) const tsValueList var = {name, texts, uint32_t(std::size(texts))}

N8_LIST(LIST_PEQ_POSITION, "PEQ Position", k_peq_position);
N8_LIST(LIST_FREEZE_MODE, "Freeze Mode", k_freeze_mode);
N8_LIST(LIST_KNEE, "Knee", k_knee);
N8_LIST(LIST_MB_LIM_COUPLE, "MB Lim Couple", k_mb_lim_couple);
N8_LIST(LIST_FM_MULTIPLEXER, "FM Multiplexer", k_fm_multiplexer);
N8_LIST(LIST_MPX_PROCESS, "MPX Process", k_mpx_process);
N8_LIST(LIST_FM_ST_W_LIMITER, "FM St W Limiter", k_fm_st_w_limiter);
N8_LIST(LIST_FM_EMPHASIS, "FM Emphasis", k_fm_emphasis);
N8_LIST(LIST_ANALOG_LR_SOURCE, "Analog L/R Source", k_analog_lr_source);
N8_LIST(LIST_FM_SIDEBAND_MODE, "FM Sideband Mode", k_fm_sideband_mode);
N8_LIST(LIST_FM_DIGITAL, "FM Digital", k_fm_digital);
N8_LIST(LIST_LFE_BANDS, "LFE Bands", k_lfe_bands);
N8_LIST(LIST_IAGC_PREPROC_MODE, "iAgc/Preproc Mode", k_iagc_preproc_mode);
N8_LIST(LIST_INP_SOURCE, "InpSourc", k_inp_source);
N8_LIST(LIST_DIG_SOURCE, "DigSourc", k_dig_source);

#undef N8_LIST

const tsBoolLabels LABELS_OUT_IN = {"Out", "In"};
const tsBoolLabels LABELS_POLARITY = {"+", "-"};
