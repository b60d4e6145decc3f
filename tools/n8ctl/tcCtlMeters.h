#pragma once
// watch --meters: one meter reading as a line of NAME=VALUE fields or as a JSON object.
//
// Text fields, in this order: the processor clock, input_peak, input_vu, fm, hd, analog_out,
// loop_send, loop_return (each "LEFT,RIGHT" with every bar as "LEVEL/HOLD" in dBFS), agc
// (wideband, bands 1 to 5 as "GR/HOLD", the limiter average) and final (limiter, clipper, bass,
// HD, MPX, width) in dB of gain reduction, lamps (31 band lamps, lowest first: 0 dark,
// 1 limiting, 2 heavy), the inputs analog, digital and insert (on, off or unknown, "(active)"
// for the one on air), aoip, temp, temp_alarm and clock_sync.

#include "tcMeterDecoder.h"

#include <QByteArray>
#include <QJsonObject>

class tcCtlMeters {
public:
    static QByteArray text(const tsMeterReading& r);
    static QJsonObject json(const tsMeterReading& r);
};
