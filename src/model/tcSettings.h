#pragma once
// Settings records of the 502 preset parameters. The application keeps one live record (the
// mirror of what the processor runs, see tcLiveSettings) and any number of working copies
// (a preset read from a file, one being grabbed, the two sides of a comparison).
// Thread contract: all records share one process-wide lock (tcSettings::settings_lock());
// every per-id and record-level operation takes it, and the change callback runs under it, so
// the callback must not wait for anything that waits for this lock.

#include "tcParamRecord.h"

#include <cstdint>

// CRC and count of one class of parameters.
struct tsSettingsCrc {
    uint32_t crc;
    int count;
};

// The three CRCs of a record, as a preset summary stores them.
struct tsSettingsCrcs {
    tsSettingsCrc normal;
    tsSettingsCrc follow;
    tsSettingsCrc secret;
};

class tcSettings : public tcParamRecord {
public:
    // Called after a write changed a value: (context, id, slot, source). The return value is
    // the handler's own status; the record ignores it.
    using tfSettingsChange = int (*)(void* context, uint16_t id, uint16_t slot, uint8_t source);

    // A working record: no callback, slot 0. Every value starts at its default.
    tcSettings();
    tcSettings(tfSettingsChange callback, void* context, uint16_t slot);

    static tcMutex& settings_lock();

    tfSettingsChange change_callback() const { return m_callback; }
    void* callback_context() const { return m_context; }
    uint16_t slot() const { return m_slot; }

    // This record <- other: every value in table order, floats by value, without notifying.
    void assign(const tcSettings& other);
    // dst <- src with source SRC_BULK (so a live destination notifies each change), in table
    // order, floats by value. mode COPY_FOLLOW skips parameters whose follow groups intersect
    // follow_mask (the current "FOLLOW FLAGS"). Returns the number of values that changed, or
    // -1 for mode COPY_REFUSE or a null record.
    static int copy(tcSettings* dst, const tcSettings* src, int mode, uint32_t follow_mask);
    // Sets the even Tweekers ("Tweeker 00", "Tweeker 02" ... "Tweeker 48") to their defaults
    // and notifies each of them with the given source, changed or not.
    void reset_tweekers(uint8_t source);

    // CRC-32 over the current values (steps for floats) of one class of parameters, each fed
    // as four bytes most significant first, in table order. Follow: parameters in a follow
    // group other than "Insert Point" and not secret; secret: the secret ones; normal: all
    // others. count receives the number covered (may be null).
    virtual uint32_t follow_crc(int* count) const;
    virtual uint32_t secret_crc(int* count) const;
    virtual uint32_t normal_crc(int* count) const;
    // All three in one pass.
    tsSettingsCrcs crcs() const;

protected:
    void changed(uint16_t id, uint8_t source) override;

private:
    tfSettingsChange m_callback = nullptr;
    void* m_context = nullptr;
    uint16_t m_slot = 0;
};

// The preset record with the display rules of the product on top of the maps' own texts:
// "OFF     " at the floor of the output levels, injection levels and fills.
class SETTINGS : public tcSettings {
public:
    using tcSettings::tcSettings;

    // At the min step of "AGC Frz Thr", "FM SCA1", "FM SCA2", "FM TX1", "FM TX2",
    // "FM AES Gain", "Analog L/R Gain" and "HD Out Gain": "OFF     ".
    tcGString value_text(uint16_t id, uint32_t v) const override;
    // At the min step of "Comp Mstr Fill", "FM SCA1", "FM SCA2" and "5Band Lim Band0":
    // "OFF     "; otherwise the text of the current step as above.
    tcGString current_text(uint16_t id) const override;
};
