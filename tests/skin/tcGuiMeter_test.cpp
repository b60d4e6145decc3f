/*
 * Checks how two kinds of level meter turn bytes into pixels, store levels, repaint and label
 * their scales. Most tests load a small skin, feed arrays with one byte per channel, and compare
 * offsets, repainted regions, pixels or read-outs. On the decibel scales a byte step is a quarter
 * of a decibel and 255 is the top, so 195 is 15 dB down. The second kind also holds peaks and
 * averages levels over several calls, with its hold time measured on a fake clock. Channel limits
 * and the tick source are static settings, so they carry over between tests.
 */
#include "skin_fixture.h"
#include "tcBenchAllObjects.h"
#include "tcGuiMeter.h"
#include "tcGuiMeterDynRange.h"
#include "tcTick.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace skintest;

namespace {
uint32_t s_ms = 0;
uint32_t fake_tick() {
    return s_ms;
}

// A skin with one meter named M; the bar image has lit (red) and unlit (blue) sections.
std::unique_ptr<tcTestBench>
meter_skin(const tsSkinDir& dir, const QByteArray& meter_children,
           const QByteArray& pos = "<pos x=\"10\" y=\"10\" w=\"20\" h=\"201\"/>") {
    // Section 0 is the lit look and section 1 the unlit one, which is why the paint test looks for
    // red and blue. 8 × 50 is the size of one section.
    dir.image("bar.png", QSize(8, 50), 2, true, {Qt::red, Qt::blue});
    int rc = -1;
    auto b = load(dir,
                  "<image id=\"BAR\" file=\"bar.png\" sections=\"2\"/>"
                  "<meter id=\"M\">" +
                      pos + "<bitmap bar=\"BAR\"/>" + meter_children + "</meter>",
                  &rc, QSize(300, 260));
    EXPECT_EQ(rc, 0);
    return b;
}
} // namespace

// The scale spans one pixel less than the meter's size. For VU30, byte 135 is 120 steps or 30 dB
// down, the whole 200 px, and byte 0 gives 255 × 200 / 120 = 425, below the bar. Horizontal GR20
// runs the other way: 101 - 255 × 100 / 80 = -217.75, rounded to -218. Vertical MOD150 reaches 0
// at byte 192 and stays there.
TEST(Meter, LevelTables) {
    tsSkinDir dir;
    struct {
        const char* style;
        bool vertical;
        int w, h;
        std::vector<std::pair<int, int>> want; // byte, offset
    } rows[] = {
        {"VU30", true, 15, 201, {{255, 0}, {135, 200}, {0, 425}}},
        {"MOD150", true, 15, 151, {{127, 51}, {0, 151}, {191, 1}, {192, 0}, {255, 0}}},
        {"GR20", false, 101, 15, {{255, 101}, {175, 1}, {0, -218}}},
        {"PROG256", true, 15, 257, {{0, 257}, {128, 129}}},
        {"MOD150", false, 151, 15, {{0, 0}, {127, 100}, {255, 150}}},
    };
    for (const auto& r : rows) {
        const QByteArray type = QStringLiteral("<type style=\"%1\" vertical=\"%2\"/>")
                                    .arg(r.style)
                                    .arg(r.vertical ? 1 : 0)
                                    .toUtf8();
        const QByteArray pos =
            QStringLiteral("<pos w=\"%1\" h=\"%2\"/>").arg(r.w).arg(r.h).toUtf8();
        auto b = meter_skin(dir, type, pos);
        auto* m = static_cast<tcGuiMeter*>(b->find_object("M"));
        for (const auto& bo : r.want)
            EXPECT_EQ(m->offset(uint8_t(bo.first)), bo.second) << r.style << " byte " << bo.first;
    }
}

// Ten divisions share the 200 px, so label 5 sits at 100. A horizontal decibel scale has its top
// at the right: 0 at x = 101 and -60 at x = 1.
TEST(Meter, LabelsAndPositions) {
    tsSkinDir dir;
    auto b = meter_skin(dir, "<type style=\"GR15\"/><text x=\"-12\" color=\"FFFFFF\"/>");
    auto* m = static_cast<tcGuiMeter*>(b->find_object("M"));
    EXPECT_TRUE(m->labels_on());
    EXPECT_EQ(m->label(0), QStringLiteral("0"));
    EXPECT_EQ(m->label(1), QString());
    EXPECT_EQ(m->label(10), QStringLiteral("-15"));
    EXPECT_EQ(m->label_pos(10), QPoint(0, 200));
    EXPECT_EQ(m->label_pos(5), QPoint(0, 100));
    auto h =
        meter_skin(dir, "<type style=\"VUFS60\" vertical=\"0\"/>", "<pos w=\"101\" h=\"10\"/>");
    auto* hm = static_cast<tcGuiMeter*>(h->find_object("M"));
    EXPECT_EQ(hm->label_pos(0), QPoint(101, 0));
    EXPECT_EQ(hm->label_pos(10), QPoint(1, 0));
    EXPECT_EQ(hm->label(10), QStringLiteral("-60"));
}

TEST(Meter, ChannelCapacity) {
    tsSkinDir dir;
    // The limit is set before the skin is loaded. Asking for 5 channels logs an error, yet the
    // load succeeds with 3. The last valid index is then 2, so the barpos for channel 3 adds no
    // channel.
    tcGuiMeter::set_max_chans(3);
    auto b = meter_skin(dir, "<type channels=\"5\"/><barpos ch=\"2\" x=\"40\" w=\"-1\" h=\"-1\"/>"
                             "<barpos ch=\"3\" x=\"99\"/>");
    auto* m = static_cast<tcGuiMeter*>(b->find_object("M"));
    EXPECT_TRUE(b->messages().contains(
        "ERROR: Maximimum meter channels exceeded, use tcGuiMeter::set_max_chans()"));
    EXPECT_EQ(m->capacity(), 3);
    EXPECT_EQ(m->count(), 3);
    EXPECT_EQ(m->bar_rect(2), QRect(40, 0, 8, 50)); // negative sizes take the section's
    tcGuiMeter::set_max_chans(2);
    tcGuiMeter later(nullptr);
    EXPECT_EQ(later.capacity(), 2);
}

TEST(Meter, SetLevelsRepaintsOnlyWhatChangesWhileVisible) {
    tsSkinDir dir;
    // Two vertical VU30 bars of 201 rows at (10, 10) and (20, 10); peak segments of 5 rows.
    auto b = meter_skin(dir, "<barpos ch=\"1\" x=\"10\"/>");
    auto* m = static_cast<tcGuiMeter*>(b->find_object("M"));
    m->slot_coproc_connect(true);
    // These bytes lie 60 and 20 steps below 255: 60 × 200 / 120 = 100 and 20 × 200 / 120 = 33.
    // Byte 196 further down is 59 steps, giving 98. The overload of 7 is stored as 1.
    const uint8_t lv[2] = {195, 255}, pk[2] = {235, 255}, ov[2] = {0, 7};
    b->invalidations = 0;
    m->set_levels(lv, pk, ov); // hidden: nothing stored, nothing repainted
    EXPECT_EQ(b->invalidations, 0);
    EXPECT_EQ(m->level(0), 0);
    m->show(true);
    b->invalidations = 0;
    m->set_levels(lv, pk, ov);
    m->set_levels(lv, pk, ov);
    // The second, identical call adds no repaint.
    EXPECT_EQ(b->invalidations, 1);
    EXPECT_EQ(m->overload(1), 1);
    // The bars are 200 rows (the default bar rectangle). Channel 0: the lit part grows from
    // nothing (byte 0 lies below the bar) up to row 100, the peak segment moves to rows 33..37;
    // channel 1 lights the whole bar.
    QRegion want =
        QRegion(10, 10 + 100, 8, 100) + QRegion(10, 10 + 33, 8, 5) + QRegion(20, 10, 8, 200);
    EXPECT_EQ(b->last_region, want);
    // A small move repaints only the rows between the old and the new level.
    const uint8_t lv2[2] = {196, 255};
    m->set_levels(lv2, pk, ov);
    EXPECT_EQ(b->last_region, QRegion(10, 10 + 98, 8, 2)); // offset 100 -> 98
    // While scaled the whole meter is repainted.
    b->set_scale(1.5, 1.5);
    m->set_levels(lv, pk, ov);
    EXPECT_TRUE(b->last_invalid.contains(m->rect()));
}

// The rest value depends on the style: gain reduction idles at 255, VU at 0. The meter has to be
// visible first, or set_levels() would store nothing and reset() would have nothing to undo.
TEST(Meter, ResetValuesByStyle) {
    tsSkinDir dir;
    for (const char* style : {"GR30", "VU30"}) {
        auto b = meter_skin(dir, QStringLiteral("<type style=\"%1\"/>").arg(style).toUtf8());
        auto* m = static_cast<tcGuiMeter*>(b->find_object("M"));
        m->show(true);
        const uint8_t lv[2] = {100, 100}, ov[2] = {1, 1};
        m->set_levels(lv, lv, ov);
        m->reset();
        const uint8_t want = QByteArray(style).startsWith("GR") ? 255 : 0;
        EXPECT_EQ(m->level(0), want) << style;
        EXPECT_EQ(m->peak(1), want) << style;
        EXPECT_EQ(m->overload(0), 0) << style;
    }
}

// x = 12 lies inside the bar, and rows are sampled on both sides of an edge: 99 and 100 for the
// level, 37 and 38 for the lower end of the peak segment.
TEST(Meter, PaintsLitPartPeakAndNothingForHorizontalGainReduction) {
    tsSkinDir dir;
    const QColor lit(Qt::red), unlit(Qt::blue);
    // Vertical VU30 bar of 201 rows at (10,10): level 135 lights rows 200.. (none), 255 all.
    auto b = meter_skin(dir, "<type style=\"VU30\" peakh=\"5\"/>");
    auto* m = static_cast<tcGuiMeter*>(b->find_object("M"));
    tcBenchAllObjects all(*b);
    m->slot_coproc_connect(true);
    const uint8_t lv[2] = {195, 195}, pk[2] = {235, 235}, ov[2] = {0, 0};
    m->set_levels(lv, pk, ov); // 15 dB down: offset 100; peak 5 dB down: offset 33
    QImage img = render(*b);
    EXPECT_EQ(img.pixelColor(12, 10 + 99), unlit);
    EXPECT_EQ(img.pixelColor(12, 10 + 100), lit);
    EXPECT_EQ(img.pixelColor(12, 10 + 33), lit); // peak rows 33..37
    EXPECT_EQ(img.pixelColor(12, 10 + 37), lit);
    EXPECT_EQ(img.pixelColor(12, 10 + 38), unlit);
    // Link down: only the unlit bar.
    m->slot_coproc_connect(false);
    img = render(*b);
    // Row 150 lies in the part that the stored level lights, so blue here shows that the link
    // state overrides the level.
    EXPECT_EQ(img.pixelColor(12, 10 + 150), unlit);

    // Horizontal GR20: only the section-1 background, whatever the level.
    auto h =
        meter_skin(dir, "<type style=\"GR20\" vertical=\"0\"/><barpos ch=\"0\" w=\"100\" h=\"8\"/>",
                   "<pos x=\"10\" y=\"10\" w=\"100\" h=\"8\"/>");
    auto* hm = static_cast<tcGuiMeter*>(h->find_object("M"));
    hm->set_gr_peak(true);
    tcBenchAllObjects hall(*h);
    hm->slot_coproc_connect(true);
    // Both ends and the middle of the byte range are tried with the gain reduction peak switched
    // on, and no sampled pixel is lit.
    for (uint8_t v : {uint8_t(0), uint8_t(128), uint8_t(255)}) {
        const uint8_t l[2] = {v, v}, o[2] = {0, 0};
        hm->set_levels(l, l, o);
        img = render(*h);
        for (int x = 10; x < 110; x += 9)
            EXPECT_EQ(img.pixelColor(x, 14), unlit) << int(v) << " at " << x;
    }
}

// Values beyond a limit are pulled back to it: range to 15..60, hold to 30000 ms, averaging to at
// least one sample. An unknown mode name ends up as DR instead of failing the load.
TEST(DrMeter, SkinValuesAreClamped) {
    tsSkinDir dir;
    struct {
        const char* attrs;
        std::function<void(const tcGuiMeterDynRange&)> check;
    } rows[] = {
        {"range=\"10\"", [](const tcGuiMeterDynRange& m) { EXPECT_EQ(m.range(), 15.0); }},
        {"range=\"99.5\" vurange=\"16.5\"",
         [](const tcGuiMeterDynRange& m) {
             EXPECT_EQ(m.range(), 60.0);
             EXPECT_EQ(m.vurange(), 16.5);
         }},
        {"hold=\"40000\"", [](const tcGuiMeterDynRange& m) { EXPECT_EQ(m.hold_ms(), 30000); }},
        {"avgsize=\"0\"", [](const tcGuiMeterDynRange& m) { EXPECT_EQ(m.avgsize(), 1); }},
        {"bleed=\"3000\"", [](const tcGuiMeterDynRange& m) { EXPECT_EQ(m.coeff(0), 0x0888); }},
        {"bleed=\"0\"", [](const tcGuiMeterDynRange& m) { EXPECT_EQ(m.coeff(1), 0xFFFF); }},
        {"inpmode=\"StaticVU\" outmode=\"bogus\"",
         [](const tcGuiMeterDynRange& m) {
             EXPECT_EQ(m.mode(0), tcGuiMeterDynRange::STATICVU);
             EXPECT_EQ(m.mode(1), tcGuiMeterDynRange::DR);
         }},
        {"channels=\"3\"", [](const tcGuiMeterDynRange& m) { EXPECT_EQ(m.count(), 2); }},
    };
    for (const auto& r : rows) {
        int rc = -1;
        auto b = load(dir, QByteArray("<drmeter id=\"D\"><type ") + r.attrs + "/></drmeter>", &rc);
        ASSERT_EQ(rc, 0);
        r.check(*static_cast<tcGuiMeterDynRange*>(b->find_object("D")));
    }
    // The results match 65536 × 100 / ms, rounded down: 6553600 / 3000 = 2184 = 0x0888. At 100 ms
    // that would be 65536, one more than 16 bits can hold.
    EXPECT_EQ(tcGuiMeterDynRange::bleed_coeff(3000), 0x0888);
    EXPECT_EQ(tcGuiMeterDynRange::bleed_coeff(101), 64887);  // 253.47 steps per call
    EXPECT_EQ(tcGuiMeterDynRange::bleed_coeff(100), 0xFFFF); // would wrap: held at the most
    EXPECT_EQ(tcGuiMeterDynRange::bleed_coeff(30000), 218);
}

TEST(DrMeter, HoldBleedAverageCombineAndReadouts) {
    tc_tick_set_source_for_test(fake_tick);
    s_ms = 100000;
    tsSkinDir dir;
    auto b = load(dir, "<drmeter id=\"D\"><pos h=\"201\"/><type range=\"20\" hold=\"500\" "
                       "bleed=\"3000\" avgsize=\"4\"/></drmeter>");
    auto* m = static_cast<tcGuiMeterDynRange*>(b->find_object("D"));
    m->show(true);
    const uint8_t z[2] = {0, 0};
    const uint8_t lv[2] = {100, 0}, pk[2] = {200, 0};
    // Marker 1 is accepted repeatedly below, so a call does not replace the stored marker with its
    // own.
    m->set_meter_level(0, lv, pk, z, z); // marker equal to the stored 0: ignored
    EXPECT_EQ(m->call_count(), 0);
    EXPECT_EQ(m->held_peak(0, 0), 0);

    m->set_meter_level(1, lv, pk, z, z);
    // Held peaks and averages carry 8 fraction bits, so byte 200 is kept as 200 × 256.
    EXPECT_EQ(m->held_peak(0, 0), 200 * 256);
    EXPECT_EQ(m->average(0, 0), 100 * 256);
    const uint8_t lv2[2] = {50, 0};
    m->set_meter_level(1, lv2, z, z, z);
    // (100 + 50) / 2 = 75: only samples received so far count, not the four slots.
    EXPECT_EQ(m->average(0, 0), 75 * 256);
    EXPECT_EQ(m->held_peak(0, 0), 200 * 256); // within the hold time
    // This passes the hold time of 500 ms, so the next call, whose peak byte is 0, lets the held
    // peak sink by one bleed coefficient instead of dropping it to 0.
    s_ms += 501;
    m->set_meter_level(1, lv2, z, z, z);
    EXPECT_EQ(m->held_peak(0, 0), 200 * 256 - 0x0888);
    // Four samples kept: 100, 50, 50, 50 then 50 replaces 100.
    m->set_meter_level(1, lv2, z, z, z);
    m->set_meter_level(1, lv2, z, z, z);
    EXPECT_EQ(m->average(0, 0), 50 * 256);

    // Read-outs: "---" while the link is down, and at 0 and at the range.
    EXPECT_EQ(m->readout(0), QStringLiteral("---"));
    m->slot_coproc_connect(true);
    EXPECT_EQ(m->readout(0), QStringLiteral("---")); // 35.25 dB lies beyond the 20 dB range
    const uint8_t lv3[2] = {150, 0}, pk3[2] = {190, 0};
    // Four calls replace the whole average with 150, and (190 - 150) / 4 = 10.0 dB.
    for (int i = 0; i < 4; ++i)
        m->set_meter_level(1, lv3, pk3, z, z);
    EXPECT_EQ(m->readout(0), QStringLiteral("10.0"));
    m->reset();
    EXPECT_EQ(m->held_peak(0, 0), 0);
    EXPECT_EQ(m->readout(0), QStringLiteral("---"));
    const uint8_t v80[2] = {80, 80}, p160[2] = {160, 160}, p120[2] = {120, 120};
    tcGuiMeterDynRange::set_max_chans(2);
    auto vu =
        load(dir, "<drmeter id=\"D\"><type range=\"20\" inpmode=\"vu\" outmode=\"vu\"/></drmeter>");
    auto* v = static_cast<tcGuiMeterDynRange*>(vu->find_object("D"));
    v->slot_coproc_connect(true);
    v->set_meter_level(1, v80, p160, v80, p120); // input diff 80 steps = 20 dB: the range
    EXPECT_EQ(v->readout(0), QStringLiteral("---"));
    // On the output side 120 - 80 = 40 steps, or 10 dB, which is inside the range and so is shown.
    EXPECT_EQ(v->readout(1), QStringLiteral("10.0"));

    // combine: both channels take the larger byte of each pair.
    auto cb = load(dir, "<drmeter id=\"D\"><type inpmode=\"vu\" combine=\"1\"/></drmeter>");
    auto* c = static_cast<tcGuiMeterDynRange*>(cb->find_object("D"));
    const uint8_t l[2] = {10, 90}, p[2] = {200, 20};
    // The larger level, 90, and the larger peak, 200, come from different channels, yet both
    // channels end up with both. No show or link call was made on this meter, and it stores the
    // levels all the same.
    c->set_meter_level(3, l, p, z, z);
    for (int ch = 0; ch < 2; ++ch) {
        EXPECT_EQ(c->average(0, ch), 90 * 256);
        EXPECT_EQ(c->held_peak(0, ch), 200 * 256);
    }
    // Removes the fake clock, which would stand still for the tests that follow.
    tc_tick_set_source_for_test(nullptr);
}

// Byte 175 is 80 steps or 20 dB down: the whole 200 px on the 20 dB scale, but only half of them
// on the 40 dB VU scale. The inverted meter counts its labels from 25 down to 0.
TEST(DrMeter, TablesAndLabels) {
    tsSkinDir dir;
    auto b =
        load(dir, "<drmeter id=\"D\"><pos h=\"201\"/><type range=\"20\" vurange=\"40\"/></drmeter>"
                  "<drmeter id=\"I\"><pos h=\"201\"/><type range=\"25\" invert=\"1\"/></drmeter>");
    auto* d = static_cast<tcGuiMeterDynRange*>(b->find_object("D"));
    EXPECT_EQ(d->label(0), QStringLiteral("0"));
    EXPECT_EQ(d->label(10), QStringLiteral("-20"));
    EXPECT_EQ(d->label_y(10), 200);
    EXPECT_EQ(d->dr_offset(255 - 80), 200);
    EXPECT_EQ(d->vu_offset(255 - 80), 100);
    auto* i = static_cast<tcGuiMeterDynRange*>(b->find_object("I"));
    // -k*2.5 rounded half away from zero, plus 25.
    EXPECT_EQ(i->label(0), QStringLiteral("25"));
    EXPECT_EQ(i->label(1), QStringLiteral("22")); // -2.5 -> -3
    EXPECT_EQ(i->label(10), QStringLiteral("0"));
}
