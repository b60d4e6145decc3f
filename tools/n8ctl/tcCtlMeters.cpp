/*
 * Turns one meter reading into either a single text line or a JSON object, keeping no state
 * between calls. Both forms slice the same bar arrays by offset, with left and right adjacent, so
 * a change in the array layout must be made in both. Small helpers format the single bars, inputs
 * and clock, and the two public functions only arrange the results.
 */
#include "tcCtlMeters.h"

#include <QJsonArray>
#include <QString>

namespace {

// Meter steps are quarter decibels: the shortest exact text ("-12", "-2.25").
QString db(float v) {
    // The default format keeps six significant digits and drops trailing zeros, enough for quarter
    // steps such as -100.25.
    return QString::number(double(v));
}

// A level of -12 with a hold of -9.5 gives "-12/-9.5"; without a hold the slash is left out too.
QString bar_text(const tsMeterBar& b) {
    return b.has_peak ? db(b.level_db) + '/' + db(b.peak_db) : db(b.level_db);
}

QString bars_text(const tsMeterBar* bars, int count) {
    QStringList parts;
    for (int i = 0; i < count; ++i)
        parts << bar_text(bars[i]);
    return parts.join(',');
}

// Lamp values other than 0 and 1 read as "unknown"; an active input with lamp 1 gives
// "on(active)".
QString input_text(const tsMeterInput& in) {
    const char* lamp = in.lamp == 1 ? "on" : in.lamp == 0 ? "off" : "unknown";
    return in.active ? QString("%1(active)").arg(lamp) : QString(lamp);
}

QString clock_text(const tsMeterReading& r, char between) {
    return QString::asprintf("%04d-%02d-%02d%c%02d:%02d:%02d", r.year, r.month, r.day, between,
                             r.hour, r.minute, r.second);
}

// The hold key is absent, not null, when the bar has no peak, so readers must test for it.
QJsonObject bar_json(const tsMeterBar& b, const char* level_key) {
    QJsonObject o{{level_key, double(b.level_db)}};
    if (b.has_peak)
        o["hold"] = double(b.peak_db);
    return o;
}

QJsonArray bars_json(const tsMeterBar* bars, int count, const char* level_key = "level") {
    QJsonArray a;
    for (int i = 0; i < count; ++i)
        a.append(bar_json(bars[i], level_key));
    return a;
}

// Unlike the text form, this passes the lamp on as its number and adds the input's code.
QJsonObject input_json(const tsMeterInput& in) {
    return QJsonObject{{"state", int(in.code)}, {"active", in.active}, {"lamp", in.lamp}};
}

} // namespace

QByteArray tcCtlMeters::text(const tsMeterReading& r) {
    QString lamps;
    // One character per lamp, so states 0, 1, 2 become "012"; this works only while a state is a
    // single digit.
    for (uint8_t l : r.band_lamp)
        lamps += QChar('0' + l);
    QStringList f;
    // Fields are joined by spaces and the clock holds one itself, so a reader splitting on spaces
    // gets date and time as separate fields.
    f << "meters" << clock_text(r, ' ') << "input_peak=" + bars_text(r.input, 2)
      << "input_vu=" + bars_text(r.input + 2, 2) << "fm=" + bars_text(r.output, 2)
      << "hd=" + bars_text(r.output + 2, 2) << "analog_out=" + bars_text(r.output + 4, 2)
      << "loop_send=" + bars_text(r.loop, 2) << "loop_return=" + bars_text(r.loop + 2, 2)
      << "agc=" + bars_text(r.agc, tsMeterReading::AGC_BARS)
      << "final=" + bars_text(r.final_gr, tsMeterReading::FINAL_BARS) << "lamps=" + lamps
      << "analog=" + input_text(r.analog) << "digital=" + input_text(r.digital)
      << "insert=" + input_text(r.insert_return)
      << QString("aoip=%1").arg(r.aoip_connected ? "connected" : "disconnected")
      << QString::asprintf("temp=%0.1fC", double(r.temperature_c))
      << QString("temp_alarm=%1").arg(r.temperature_alarm ? "yes" : "no")
      << QString("clock_sync=%1").arg(r.clock_synced ? "yes" : "no");
    return (f.join(' ') + '\n').toUtf8();
}

QJsonObject tcCtlMeters::json(const tsMeterReading& r) {
    QJsonArray lamps;
    for (uint8_t l : r.band_lamp)
        lamps.append(int(l));
    const tsMeterBar* a = r.agc;
    const tsMeterBar* f = r.final_gr;
    QJsonObject m;
    m["time"] = clock_text(r, 'T');
    m["clock_synced"] = r.clock_synced;
    // QJsonValue has no unsigned constructor; the cast selects its 64-bit integer one.
    m["clock_sync_value"] = qint64(r.clock_sync_value);
    m["input"] = QJsonObject{{"peak", bars_json(r.input, 2)}, {"vu", bars_json(r.input + 2, 2)}};
    m["output"] = QJsonObject{{"fm", bars_json(r.output, 2)},
                              {"hd", bars_json(r.output + 2, 2)},
                              {"analog", bars_json(r.output + 4, 2)}};
    m["loop"] = QJsonObject{{"send", bars_json(r.loop, 2)}, {"return", bars_json(r.loop + 2, 2)}};
    // Bar 0 is wideband, 1 to 5 are the bands and 6 is the limiter. Only the bands go through
    // bars_json(), so only they can carry a hold here.
    m["agc"] = QJsonObject{{"wideband", double(a[0].level_db)},
                           {"bands", bars_json(a + 1, 5, "gr")},
                           {"limiter", double(a[6].level_db)}};
    // Levels only: the holds of these bars appear in the text form but not here.
    m["final"] = QJsonObject{{"limiter", double(f[0].level_db)}, {"clipper", double(f[1].level_db)},
                             {"bass", double(f[2].level_db)},    {"hd", double(f[3].level_db)},
                             {"mpx", double(f[4].level_db)},     {"width", double(f[5].level_db)}};
    m["band_lamps"] = lamps;
    m["inputs"] = QJsonObject{{"analog", input_json(r.analog)},
                              {"digital", input_json(r.digital)},
                              {"insert_return", input_json(r.insert_return)}};
    m["aoip_connected"] = r.aoip_connected;
    m["temperature"] = double(r.temperature_c);
    m["temperature_alarm"] = r.temperature_alarm;
    m["status_word"] = qint64(r.status_word);
    m["dr_mode"] = int(r.dr_mode);
    m["analysis_length"] = int(r.analysis_length);
    return QJsonObject{{"meters", m}};
}
