/*
 * Builds the simulator's preset slots from a table of short recipes. sim_factory_slots takes each
 * recipe in turn, resets one working tcSettings to the defaults, lets write_recipe expand the
 * recipe's few numbers into named parameters, and then copies the values and checksums into the
 * slot; slots beyond the table get the defaults and a cleared summary. A recipe's position in the
 * table is its preset index and its slot, so reordering rows moves presets. The last functions
 * convert between a tcSettings and a flat list of values in parameter table order.
 */
#include "tcSimPresets.h"

#include "tcParamTable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using L = tsPresetSummary;

// What a factory preset sounds like, in the few numbers an engineer would tune first; the
// writer below turns them into the hundred-odd parameters they imply.
struct tsRecipe {
    // Name, lock state, map flag and description. This part is copied to the public list and the
    // slot summary; the numbers after it are used only by write_recipe.
    tsFactoryPresetInfo info;
    // Also selects special cases below: 2 fixes the AGC freeze threshold, 3 widens the IAGC
    // window, and 0 together with a drive of -12 or less switches whole stages off.
    int mode;      // "iAgc/Preproc Mode": 0 off, 1 i_AGC, 2 PreProc (speech), 3 Windowed
    float drive;   // into the five-band AGC/compressor, dB
    // Divided by 10 and clamped to 0..1, this is the position between a slow and a fast end point
    // for each time constant.
    float speed;   // 0 slow .. 10 fast: AGC, compressor and limiter time constants together
    float density; // 0 .. 100 %
    float ratio;   // compressor ratio, :1
    float bass;    // band output trims, dB: bass, mid, presence, air (band 2 sits between)
    float mid;
    float presence;
    float air;
    // Negative values narrow the image, as the speech presets do.
    float width; // "L-R Drive", dB
    float limit; // "MB Lim Drive", dB
    float clip;  // "FM Lim Clip Drv", dB
    float punch; // bass clipper drive, dB; also deepens and firms the low end
    float hpf;   // high-pass corner, Hz
};

// Short names that keep the rows of the table narrow enough to line up in columns.
constexpr uint16_t FACT = L::MAP_FACTORY;
constexpr uint16_t PRO = L::MAP_PRO;

// clang-format off
const tsRecipe k_recipes[] = {
    // name, lock, map flag, character
    //   mode drive speed dens ratio  bass  mid  pres  air  width limit clip punch hpf
    {{"Rock Heavy", L::FACTORY_LOCKED, FACT,
      "Dense and aggressive: hard-knee limiting, forward guitars, tight low end"},
        1,  10,  7,   85,  8.0,   2.0, 1.0, 2.5, 1.5,  1.0,  4.0, 2.5,  9,  35},
    {{"Rock Classic", L::FACTORY_LOCKED, FACT,
      "Classic rock: warm mids, moderate density, open drums"},
        1,   6,  5,   65,  5.0,   1.5, 1.5, 1.0, 0.5,  0.5,  2.0, 1.5,  5,  30},
    {{"Album Rock", L::UNLOCKED, FACT,
      "Album rock: more dynamics and a wider image for long tracks"},
        1,   5,  4,   55,  4.0,   1.0, 1.0, 1.5, 1.0,  1.5,  1.0, 1.0,  4,  30},
    {{"Alternative Edge", L::UNLOCKED, FACT,
      "Modern alternative: bright edge, slightly scooped mids"},
        1,   8,  7,   75,  6.0,   1.0, -0.5, 3.0, 2.0, 1.0,  3.0, 2.0,  6,  35},
    {{"Metal Crunch", L::UNLOCKED, FACT,
      "Metal: maximum density, controlled low end, crunchy presence"},
        1,  11,  8,   90, 10.0,   1.5, 0.0, 3.0, 1.0,  0.0,  5.0, 3.0, 10,  40},
    {{"CHR Loud", L::FACTORY_LOCKED, FACT,
      "Contemporary hits: as loud as the market, bright and punchy"},
        1,  12,  9,   95, 12.0,   3.0, 0.5, 2.0, 3.0,  1.5,  6.0, 3.5, 10,  30},
    {{"CHR Bright", L::UNLOCKED, FACT,
      "Top 40 with extra air and sparkle"},
        1,   9,  8,   85,  8.0,   2.0, 0.0, 2.5, 4.0,  1.5,  4.0, 3.0,  7,  30},
    {{"Hot AC", L::FACTORY_LOCKED, FACT,
      "Hot adult contemporary: loud but polished"},
        1,   8,  6,   75,  6.0,   2.0, 1.0, 1.5, 2.0,  1.0,  3.0, 2.0,  6,  30},
    {{"AC Smooth", L::FACTORY_LOCKED, FACT,
      "Adult contemporary: smooth and relaxed for all-day listening"},
        1,   4,  4,   55,  4.0,   1.5, 0.5, 0.5, 1.0,  0.5,  1.5, 1.0,  3,  30},
    {{"Soft AC", L::UNLOCKED, FACT,
      "Soft AC: gentle AGC, very little limiting"},
        1,   2,  3,   45,  3.0,   1.0, 0.5, 0.0, 0.5,  0.5,  1.0, 0.5,  2,  25},
    {{"Urban Punch", L::FACTORY_LOCKED, FACT,
      "Urban: deep punchy bass, crisp vocals"},
        1,  10,  8,   80,  8.0,   4.0, -0.5, 1.5, 2.0, 1.0,  4.0, 3.0, 12,  25},
    {{"Hip Hop Deep", L::UNLOCKED, FACT,
      "Hip hop: sub-bass weight with the boom kept in check"},
        1,   9,  7,   80,  7.0,   5.0, -1.0, 1.0, 1.5, 0.5,  4.0, 2.5, 14,  20},
    {{"Urban AC", L::UNLOCKED, FACT,
      "Urban adult: warm low end, silky top"},
        1,   5,  5,   60,  5.0,   3.0, 0.5, 1.0, 1.5,  1.0,  2.0, 1.5,  8,  25},
    {{"R&B Silk", L::UNLOCKED, FACT,
      "Rhythm and blues: smooth vocals, round bass"},
        1,   4,  4,   55,  4.0,   2.5, 1.0, 0.5, 2.0,  1.0,  1.5, 1.0,  6,  25},
    {{"Dance EDM", L::UNLOCKED, FACT,
      "Dance and electronic: relentless kick, wide synths"},
        1,  11,  9,   90, 10.0,   3.5, 0.0, 2.0, 3.0,  2.0,  5.0, 3.0, 11,  30},
    {{"Country Warm", L::FACTORY_LOCKED, FACT,
      "Country: vocals up front, natural fiddle and steel"},
        1,   5,  5,   60,  5.0,   1.0, 2.0, 1.0, 1.0,  0.5,  2.0, 1.5,  4,  35},
    {{"Country Modern", L::UNLOCKED, FACT,
      "Modern country: radio-loud with clear vocals"},
        1,   7,  6,   70,  6.0,   1.5, 1.5, 2.0, 1.5,  1.0,  3.0, 2.0,  6,  35},
    {{"Classical Wide", L::FACTORY_LOCKED, FACT,
      "Classical: wide image, slow windowed AGC, dynamics kept"},
        3,  -2,  1,   25,  2.0,   0.0, 0.0, 0.0, 0.5,  2.0, -2.0, -2.0, 0,  20},
    {{"Classical Purist", L::LOCKED, FACT,
      "Classical for the purist: close to transparent"},
        3,  -4,  0,   15,  2.0,   0.0, 0.0, -0.5, 0.0, 1.5, -4.0, -3.0, -2, 20},
    {{"Jazz Natural", L::FACTORY_LOCKED, FACT,
      "Jazz: natural acoustic balance, room ambience kept"},
        3,   0,  2,   35,  2.5,   1.0, 0.5, 0.0, 1.0,  1.5, -1.0, -1.0, 1,  20},
    {{"Smooth Jazz", L::UNLOCKED, FACT,
      "Smooth jazz: polished, gentle density"},
        1,   3,  3,   50,  3.0,   1.5, 0.5, 0.0, 1.5,  1.0,  1.0, 0.5,  3,  25},
    {{"Big Band Swing", L::UNLOCKED, FACT,
      "Big band: horns forward, the room kept"},
        3,   1,  3,   40,  3.0,   0.5, 1.5, 1.0, 1.0,  1.0,  0.0, 0.0,  2,  30},
    {{"News Talk", L::FACTORY_LOCKED, FACT,
      "News and talk: intelligible speech, narrow image, fast levelling"},
        2,   6,  8,   70,  6.0,  -2.0, 2.0, 3.0, 0.0, -6.0,  2.0, 1.0,  0,  90},
    {{"Sports Talk", L::UNLOCKED, FACT,
      "Sports: crowd and commentary, loud and present"},
        2,   8,  9,   80,  8.0,  -1.0, 2.0, 3.5, 0.5, -4.0,  3.0, 2.0,  2,  80},
    {{"Spoken Word", L::UNLOCKED, FACT,
      "Drama and documentary: gentle speech levelling"},
        2,   3,  6,   55,  4.0,  -1.5, 1.5, 2.0, -0.5, -8.0, 0.0, 0.0,  0,  80},
    {{"Oldies Warm", L::UNLOCKED, FACT,
      "Oldies: warm, mono-compatible, restrained top"},
        1,   4,  4,   60,  4.0,   2.0, 2.0, 0.0, -1.0, -2.0, 1.5, 1.0,  4,  40},
    {{"Classic Hits", L::UNLOCKED, FACT,
      "Classic hits: punchy and full for the 70s and 80s catalogue"},
        1,   6,  6,   70,  6.0,   2.0, 1.5, 1.0, 1.0,  0.0,  2.5, 2.0,  5,  35},
    {{"Adult Hits", L::UNLOCKED, FACT,
      "Adult hits: a density that suits a wide playlist"},
        1,   7,  6,   70,  6.0,   2.0, 1.0, 1.5, 1.5,  1.0,  3.0, 2.0,  6,  30},
    {{"Latin Tropical", L::UNLOCKED, FACT,
      "Tropical: percussion detail, strong low end"},
        1,   8,  7,   75,  6.0,   3.0, 1.0, 2.0, 2.0,  1.0,  3.0, 2.0,  8,  30},
    {{"Regional Mexican", L::UNLOCKED, FACT,
      "Regional Mexican: brass and accordion forward"},
        1,   7,  6,   70,  6.0,   2.5, 2.0, 1.5, 1.0,  0.5,  3.0, 2.0,  6,  35},
    {{"Reggae Roots", L::UNLOCKED, FACT,
      "Reggae: heavy bass line, open top"},
        1,   5,  4,   60,  4.0,   4.0, 0.0, 0.5, 1.0,  0.5,  2.0, 1.0,  9,  25},
    {{"Gospel Choir", L::UNLOCKED, FACT,
      "Gospel: choir warmth and spread"},
        1,   4,  4,   55,  4.0,   1.0, 2.0, 1.0, 1.0,  1.5,  1.5, 1.0,  3,  30},
    {{"World Music", L::UNLOCKED, FACT,
      "World: natural timbres, moderate density"},
        3,   2,  3,   45,  3.0,   1.0, 1.0, 0.5, 1.0,  1.5,  0.5, 0.0,  2,  25},
    {{"Public Radio Clean", L::LOCKED, PRO,
      "Station preset: music and talk, clean and dynamic"},
        3,   0,  3,   35,  2.5,   0.0, 1.0, 1.0, 0.0,  0.0, -1.0, -1.0, 0,  50},
    {{"Morning Drive", L::LOCKED, PRO,
      "Station preset: talk-heavy morning show between the hits"},
        1,   9,  8,   80,  8.0,   1.5, 1.5, 2.5, 1.5,  0.0,  4.0, 2.5,  6,  50},
    {{"Overnight Automation", L::LOCKED, PRO,
      "Station preset: gentle all-format overnight"},
        1,   3,  2,   50,  4.0,   1.0, 0.5, 0.5, 0.5,  0.5,  1.0, 0.5,  3,  30},
    {{"HD2 Multicast", L::UNLOCKED, PRO,
      "HD2 stream: codec-friendly, light clipping"},
        1,   5,  5,   60,  4.0,   1.5, 0.5, 1.0, 2.0,  1.0,  2.0, 0.0,  4,  25},
    {{"Factory Calibration", L::HIDDEN, FACT,
      "Hidden: flat near-bypass reference for measurements"},
        0, -12,  5,    0,  2.0,   0.0, 0.0, 0.0, 0.0,  0.0, -12.0, -6.0, -12, 20},
};
// clang-format on

float lerp(float a, float b, float t) {
    // The ends may run downwards, as they do for the time constants, where a is the slow value:
    // lerp(3000, 400, 0.7) is 1180. t is not limited here; write_recipe passes a clamped one.
    return a + (b - a) * t;
}

// Writes parameters by their table names, so a recipe reads like a front-panel session. A name
// that is not in the table is a fault of this file: it stops the program at once (the preset
// tests build every preset, so it never ships).
class tcRecipeWriter {
public:
    // Holds a reference to the settings, so they must outlive the writer.
    explicit tcRecipeWriter(tcSettings& rec) : m_rec(rec) {}

    // Each of the three setters looks up the id by name and stores with SRC_QUIET. The letter
    // chosen has to suit the parameter's type, because it decides which typed setter of tcSettings
    // is called.
    void f(const char* name, float v) { m_rec.set_float(id(name), v, SRC_QUIET); }
    void i(const char* name, uint32_t v) { m_rec.set_int(id(name), v, SRC_QUIET); }
    void b(const char* name, bool v) { m_rec.set_bool(id(name), v, SRC_QUIET); }
    // The same for numbered names: before, the band number (width digits), after.
    void fn(const char* before, int n, const char* after, float v, int width = 1) {
        // The name is built in a buffer owned by the writer and used before the next call rebuilds
        // it.
        f(name_of(before, n, after, width), v);
    }
    void bn(const char* before, int n, const char* after, bool v, int width = 1) {
        b(name_of(before, n, after, width), v);
    }

private:
    const char* name_of(const char* before, int n, const char* after, int width) {
        // The number is padded with zeros to width digits, as the table spells it: width 2 gives
        // "MB 01 Lim Thr", width 1 gives "AGC 1 Atk".
        std::snprintf(m_name, sizeof m_name, "%s%0*d%s", before, width, n, after);
        // The result points into m_name and holds only until the next call, so two names cannot be
        // built and kept side by side.
        return m_name;
    }
    uint16_t id(const char* name) const {
        const tcParamTable& table = tcParamTable::presets();
        // A linear search by exact spelling, spaces and case included, run once for each parameter
        // written. The ids come from the presets table.
        for (const PARAM_DEF& row : table) {
            if (std::strcmp(row.name, name) == 0)
                return row.id;
        }
        std::fprintf(stderr, "n8sim: factory preset names unknown parameter \"%s\"\n", name);
        std::abort();
    }

    tcSettings& m_rec;
    char m_name[48] = {};
};

// Writes only the parameters named here and leaves the others as they are, so the caller must
// reset rec first. The examples below use "Rock Heavy": drive 10, speed 7, density 85, ratio 8,
// bass 2, mid 1, presence 2.5, air 1.5, limit 4, clip 2.5, punch 9.
void write_recipe(const tsRecipe& r, tcSettings& rec) {
    tcRecipeWriter w(rec);
    // Speed 7 gives s = 0.7. The clamp keeps the interpolations below inside their end points if a
    // recipe leaves the 0..10 scale.
    const float s = std::clamp(r.speed / 10.0f, 0.0f, 1.0f);
    // Both conditions are needed. Among the recipes only "Factory Calibration" meets them, and its
    // AGC, compressor and multiband limiter are then switched off rather than merely set to mild
    // values.
    const bool bypass = r.mode == 0 && r.drive <= -12;

    // Input levelling: speech wants a fast, gated preprocessor; classical a slow window.
    w.i("iAgc/Preproc Mode", uint32_t(r.mode));
    w.f("IAGC A Speed Atk", lerp(3000, 400, s));
    w.f("IAGC A Speed Rls", lerp(5000, 1500, s));
    // Slower recipes get a longer window: speed 1 gives round(5.7) = 6, and speed 3 gives
    // round(5.1) = 5. Outside mode 3 it is fixed at 4.
    w.f("IAGC Window", r.mode == 3 ? std::round(6 - 3 * s) : 4);
    // Half the drive on top of 6: a drive of 10 gives 11, and the calibration preset's -12 gives
    // exactly 0, the lower limit.
    w.f("IAGC Maximum", std::clamp(6 + r.drive * 0.5f, 0.0f, 24.0f));
    w.f("Preproc Speed", std::round(lerp(-3, 3, s)));

    // Five-band AGC and compressor.
    w.b("AGC In", !bypass);
    w.b("Comp In", !bypass);
    w.f("AGC/Comp Drv", r.drive);
    w.f("AGC/Comp Makeup", r.density / 50.0f);
    // Mode 2 gets a fixed threshold above the range of the other modes, which runs from -50 (slow)
    // to -42 (fast); s = 0.7 gives -44.4.
    w.f("AGC Frz Thr", r.mode == 2 ? -35 : lerp(-50, -42, s));
    // Index 0 is the lowest band. The time scales fall towards the top so that low bands move more
    // slowly than high ones, and the ratio rises slightly in the top two.
    const float atk_scale[5] = {1.4f, 1.2f, 1.0f, 0.8f, 0.7f};
    const float rls_scale[5] = {1.6f, 1.3f, 1.0f, 0.7f, 0.5f};
    const float thr_offset[5] = {1, 0, 0, -1, -1};
    const float ratio_scale[5] = {1.0f, 1.0f, 1.0f, 1.1f, 1.2f};
    // Band 2 has no number of its own in the recipe and takes the average of its neighbours: bass
    // 2.0 and mid 1.0 give 1.5.
    const float trims[5] = {r.bass, (r.bass + r.mid) / 2, r.mid, r.presence, r.air};
    for (int n = 1; n <= 5; n++) {
        // n goes into the parameter names, which count from 1; k indexes the arrays, which count
        // from 0.
        const int k = n - 1;
        // With s = 0.7 the base is 1250, so band 1 gets 1750 and band 5 gets 875.
        w.fn("AGC ", n, " Atk", lerp(3000, 500, s) * atk_scale[k]);
        // The release uses the attack scales pulled halfway towards 1, so the bands differ less:
        // 1.4 becomes 1.2 and 0.7 becomes 0.85. rls_scale belongs to the compressor below.
        w.fn("AGC ", n, " Rls", lerp(6000, 1500, s) * (atk_scale[k] + 1) / 2);
        // The lowest band gets 5 more. The limit of 100 holds this to a valid percentage: "CHR
        // Loud" with 95 reaches it exactly.
        w.fn("AGC Density ", n, "", std::min(100.0f, r.density + (n == 1 ? 5 : 0)));
        // Denser recipes couple their bands less, letting them move more independently: 85 gives
        // 57.5, and 0 gives 100.
        w.fn("AGC Cpl Band ", n, "", 100 - r.density / 2);
        // Density lowers the threshold: 85 gives -65.2 before the offset, so band 1 ends at -64.2
        // and bands 4 and 5 at -66.2.
        w.fn("Comp ", n, " Thr", -55 - r.density * 0.12f + thr_offset[k]);
        w.fn("Comp ", n, " Rat", r.ratio * ratio_scale[k]);
        // The factor falls in even steps from 2.0 in band 1 to 0.5 in band 5.
        w.fn("Comp ", n, " Atk", lerp(200, 15, s) * (2.0f - 0.375f * float(k)));
        w.fn("Comp ", n, " Rls", lerp(2500, 150, s) * rls_scale[k]);
        w.fn("Comp Out ", n, " Trim", trims[k]);
    }
    // A strong bass trim moves the lowest crossover down, so that the lift stays with the deepest
    // notes.
    w.f("AGC/Comp Xovr1", r.bass >= 3 ? 90 : 120);
    w.f("AGC/Comp Xovr4", r.presence >= 2 ? 3500 : 2900);
    w.f("L-R Drive", r.width);

    // Equalisers: shelves follow the tonal balance, the mid PEQ cleans up mud when the bass
    // is pushed, the upper one adds presence.
    w.f("SEQ Lo Freq", r.bass >= 3 ? 70 : 110);
    // The shelves repeat part of the band trims, signs included: a bass of -2 gives a cut of 0.8
    // here.
    w.f("SEQ Lo Lift", r.bass * 0.4f);
    w.f("SEQ Hi Freq", r.air >= 2 ? 8000 : 5000);
    w.f("SEQ Hi Lift", r.air * 0.5f);
    // The equaliser is left out when both lifts written below would be 0. Comparing floats exactly
    // works because the values come unchanged from the table.
    w.b("PEQ Mstr In", r.presence != 0 || r.mid != r.bass);
    w.f("PEQ 2 Freq", 400);
    w.f("PEQ 2 BW", 1.0f);
    // Negative, and so a cut, when bass exceeds mid: "Hip Hop Deep" with bass 5 and mid -1 gets
    // -1.8.
    w.f("PEQ 2 Lift", (r.mid - r.bass) * 0.3f);
    w.f("PEQ 3 Freq", 3000);
    w.f("PEQ 3 BW", 1.5f);
    w.f("PEQ 3 Lift", r.presence * 0.5f);
    // On for each recipe, the calibration one included; that one relies on its low 20 Hz corner
    // instead of a bypass.
    w.b("HPF Enable", true);
    w.f("HPF Freq", r.hpf);

    // 31-band limiter: hard knee for the loud formats, the top bands freer when the preset
    // wants air, the bottom tighter when it wants punch.
    w.b("MB Lim In", !bypass);
    w.f("MB Lim Drive", r.limit);
    w.i("MB Lim Knee", r.limit >= 4 ? 1 : 0);
    // Air is tested first, so a preset that is both airy and dense gets 3. "Rock Heavy" has air
    // 1.5 and density 85 and gets 1.
    w.i("MB Lim Couple", r.air >= 3 ? 3 : (r.density >= 80 ? 1 : 0));
    for (int n = 1; n <= 31; n++) {
        const float low = n <= 8 ? 1.0f : 0.0f;
        const float high = n >= 24 ? 1.0f : 0.0f;
        // Bands 1 to 8 are lowered by punch and bands 24 to 31 raised by air. "Rock Heavy" gives
        // -1.9 at the bottom, -1 in the middle and -0.55 at the top.
        const float thr = -r.limit * 0.25f - low * r.punch * 0.1f + high * r.air * 0.3f;
        // Doubling, rounding and halving moves the threshold to steps of 0.5: -1.9 becomes -2.0
        // and -0.55 becomes -0.5. The last argument asks for two-digit band numbers.
        w.fn("MB ", n, " Lim Thr", std::clamp(std::round(thr * 2) / 2, -12.0f, 12.0f), 2);
        // The time constants change at bands 9 and 20, not at 24 as the threshold does. With s =
        // 0.7 the base is 3.1, giving 7.75, 3.72 and 2.48 from bottom to top.
        w.fn("MB ", n, " Atk", lerp(8, 1, s) * (n <= 8 ? 2.5f : (n < 20 ? 1.2f : 0.8f)), 2);
        w.fn("MB ", n, " Rls", lerp(300, 50, s) * (n <= 8 ? 2.0f : (n < 20 ? 1.0f : 0.7f)), 2);
        w.bn("MB ", n, " Timbral", r.air >= 2 && n >= 22, 2);
    }

    // Bass management.
    w.f("TBMS Freq", std::clamp(std::round((100 - r.punch * 4) / 5) * 5, 40.0f, 200.0f));
    // The lower limit matters for negative punch, which would otherwise give a negative texture.
    w.f("TBMS Texture", std::clamp(r.punch * 2.5f, 0.0f, 50.0f));
    // The low-end switches come on in two stages: punch 9 enables only this one, and 10 adds "BC80
    // Hard" and "LFE Enable".
    w.b("TBMS Sub In", r.punch >= 9);
    w.f("BC80 Drv", r.punch);
    // The threshold falls as the drive rises: punch 9 gives -8.7.
    w.f("BC80 Thr", std::clamp(-6 - r.punch * 0.3f, -24.0f, 0.0f));
    w.b("BC80 Hard", r.punch >= 10);
    // The wider the range a bass clipper covers, the smaller its share of the drive: 1, 0.6 and
    // 0.3 of punch.
    w.f("BC250 Drv", r.punch * 0.6f);
    w.f("BCALL Drv", r.punch * 0.3f);
    w.b("LFE Enable", r.punch >= 10);

    // Final limiting: the FM clipper takes the drive, the HD path stays gentler because its
    // codec does not like clipped edges.
    w.f("FM Lim Clip Drv", r.clip);
    w.f("MPX Drive", r.clip * 0.3f);
    w.f("FM PEQ 1 Lift", r.bass * 0.25f);
    w.f("FM PEQ 4 Lift", r.air * 0.25f);
    // Strictly above 1, so a width of exactly 1.0 leaves the limiter setting at 0.
    w.i("FM St W Limiter", r.width > 1 ? 6 : 0);
    // Half the FM drive less 1: a clip of 2.5 gives 0.25 here, and 0 gives -1.
    w.f("HD Lim Clip Drv", std::clamp(r.clip * 0.5f - 1, -6.0f, 6.0f));
    w.f("HD Lim Atk", lerp(5, 1, s));
    w.f("HD Lim Release", lerp(300, 80, s));
    // Only the top band is eased by air: limit 4 gives -0.8 in bands 1 to 4, and air 1.5 raises
    // band 5 to -0.5.
    for (int n = 1; n <= 5; n++)
        w.fn("5Band Lim ", n, " Thr", -r.limit * 0.2f + (n == 5 ? r.air * 0.2f : 0));
}

} // namespace

const std::vector<tsFactoryPresetInfo>& sim_factory_preset_list() {
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid. The order is that of k_recipes, so a position in this list can be passed to
    // sim_apply_factory_preset.
    static const std::vector<tsFactoryPresetInfo> list = [] {
        std::vector<tsFactoryPresetInfo> v;
        for (const tsRecipe& r : k_recipes)
            v.push_back(r.info);
        return v;
    }();
    return list;
}

void sim_apply_factory_preset(int index, tcSettings& rec) {
    tcSettings defaults;
    // Start from the defaults, because the recipe writes only some of the parameters; without
    // this, the others would carry over from the previous preset.
    rec.assign(defaults);
    // An index outside the table is not an error: rec is simply left at the defaults. The sign is
    // checked before the cast to size_t.
    if (index >= 0 && size_t(index) < std::size(k_recipes))
        write_recipe(k_recipes[index], rec);
}

// One rec serves for all the slots, which works because sim_apply_factory_preset resets it on each
// pass.
std::vector<tsSimSlot> sim_factory_slots() {
    std::vector<tsSimSlot> slots(tsPresetSummary::NUM_SLOTS);
    tcSettings rec;
    // Must be taken before the loop, while rec is still freshly constructed; afterwards it holds
    // the last recipe.
    const std::vector<uint32_t> defaults = sim_values_of(rec);
    for (size_t i = 0; i < slots.size(); i++) {
        tsSimSlot& slot = slots[i];
        // Slots past the recipes are empty, but still carry a full set of default values, so that
        // the length of values is the same for each slot.
        if (i >= std::size(k_recipes)) {
            slot.summary.clear_slot();
            slot.values = defaults;
            continue;
        }
        sim_apply_factory_preset(int(i), rec);
        slot.values = sim_values_of(rec);
        // The summary is reset before its fields are filled in, not after, so that no filled field
        // is lost.
        slot.summary.reset();
        slot.summary.set_name(k_recipes[i].info.name);
        slot.summary.lock = k_recipes[i].info.lock;
        slot.summary.map_flag = k_recipes[i].info.map_flag;
        // rec still holds exactly what was copied to slot.values, so the checksums and the values
        // describe the same settings.
        sim_fill_crcs(&slot.summary, rec);
    }
    return slots;
}

// One raw 32-bit value per parameter, in table row order. The ids are not stored, so the list
// makes sense only with the same table; sim_load_values reads it back by position.
std::vector<uint32_t> sim_values_of(const tcSettings& rec) {
    std::vector<uint32_t> v;
    const tcParamTable& table = rec.table();
    v.reserve(table.count());
    for (const PARAM_DEF& row : table)
        v.push_back(rec.current(row.id));
    return v;
}

void sim_load_values(tcSettings& rec, const std::vector<uint32_t>& values) {
    const tcParamTable& table = rec.table();
    // Stops at the shorter of the two: a short list leaves the remaining parameters as they were,
    // and surplus values are ignored.
    for (uint32_t i = 0; i < table.count() && i < values.size(); i++)
        rec.set(table.row(i).id, values[i], SRC_QUIET);
}

void sim_fill_crcs(tsPresetSummary* s, const tcSettings& rec) {
    // Computed once, so that the three checksums and their counts belong to the same state of rec.
    const tsSettingsCrcs c = rec.crcs();
    s->normal_crc = c.normal.crc;
    s->normal_count = uint16_t(c.normal.count);
    s->follow_crc = c.follow.crc;
    s->follow_count = int16_t(c.follow.count);
    s->secret_crc = c.secret.crc;
    s->secret_count = int16_t(c.secret.count);
}
