#pragma once
// Value maps: one per parameter of a settings record. A map holds the current value (a step
// index for floats), clamps every write into its range, converts between steps and float
// values, and renders display texts.
// A map has no lock of its own: the settings record that owns it serialises access.

#include "tcGString.h"
#include "tcParamTable.h"

#include <cstdint>
#include <string>

class MAP_TYPE {
public:
    // Called after a write changed the value.
    using tfMapChange = void (*)(void* context, uint16_t id);

    // The format starts as the built-in one; subclasses set the row's through set_format.
    MAP_TYPE(uint16_t id, const char* name);
    virtual ~MAP_TYPE() = default;
    MAP_TYPE(const MAP_TYPE&) = delete;
    MAP_TYPE& operator=(const MAP_TYPE&) = delete;

    // teParamType of the map.
    virtual int get_type() const = 0;
    // Clamps v (a step for floats) into [min, max] with unsigned comparison; when that differs
    // from the current value, stores it, calls the change callback and returns true.
    virtual bool set_value(uint32_t v) = 0;
    virtual uint32_t get_value() const = 0;
    virtual uint32_t get_min() const = 0;
    virtual uint32_t get_max() const = 0;
    // set_value of the default, with the same notification.
    virtual bool set_default() = 0;
    // Display text of value v, clamped into the range first.
    virtual tcGString value_text(uint32_t v) const = 0;
    tcGString current_text() const { return value_text(get_value()); }
    // Replaces the printf format of value texts; null restores the built-in one. A format that
    // does not take exactly one value of the map's kind is refused (returns false) so that no
    // text can read past its argument.
    bool set_format(const char* format);

    uint16_t id() const { return m_id; }
    const tcGString& name() const { return m_name; }
    // The format in use, or null for the built-in one.
    const char* format() const { return m_has_format ? m_format.c_str() : nullptr; }
    void set_change_callback(tfMapChange callback, void* context);

protected:
    // Which printf conversions the map's values take.
    enum teFormatKind { FORMAT_INT, FORMAT_FLOAT };
    virtual teFormatKind format_kind() const = 0;
    void notify_change();
    // Formats one value with the map's format (or the given built-in one).
    tcGString format_int(uint32_t v, const char* builtin) const;
    tcGString format_float(float x, const char* builtin) const;

private:
    uint16_t m_id;
    tcGString m_name;
    std::string m_format;
    bool m_has_format = false;
    tfMapChange m_callback = nullptr;
    void* m_context = nullptr;
};

// True when format holds exactly one conversion and it takes an int (d i u x X o) or a double
// (f F e E g G a A), with flags, width and precision but no '*', no length modifier and no
// other conversion; "%%" is allowed anywhere.
bool value_format_is_valid(const char* format, bool float_kind);

class MAP_INT : public MAP_TYPE {
public:
    // An int row: range, default (clamped into the range), and a list, table or format.
    explicit MAP_INT(const PARAM_DEF& row);

    int get_type() const override { return PARAM_TYPE_INT; }
    bool set_value(uint32_t v) override;
    uint32_t get_value() const override { return m_value; }
    uint32_t get_min() const override { return m_min; }
    uint32_t get_max() const override { return m_max; }
    bool set_default() override { return set_value(m_default); }
    // list[v], else table[v].text, else the format ("%d" when none).
    tcGString value_text(uint32_t v) const override;

    uint32_t get_default() const { return m_default; }
    uint32_t clamp(uint32_t v) const { return v < m_min ? m_min : (v > m_max ? m_max : v); }

protected:
    teFormatKind format_kind() const override { return FORMAT_INT; }

private:
    uint32_t m_value;
    uint32_t m_default;
    uint32_t m_min;
    uint32_t m_max;
    const tsValueList* m_list;
    const tsValueTextTable* m_table;
};

class MAP_BOOL : public MAP_TYPE {
public:
    explicit MAP_BOOL(const PARAM_DEF& row);

    int get_type() const override { return PARAM_TYPE_BOOL; }
    // Stores v != 0.
    bool set_value(uint32_t v) override;
    uint32_t get_value() const override { return m_value; }
    uint32_t get_min() const override { return 0; }
    uint32_t get_max() const override { return 1; }
    bool set_default() override { return set_value(m_default); }
    // The label of 0, or the label of 1 for any other value.
    tcGString value_text(uint32_t v) const override;

    bool get_default() const { return m_default != 0; }

protected:
    teFormatKind format_kind() const override { return FORMAT_INT; }

private:
    uint8_t m_value;
    uint8_t m_default;
    tsBoolLabels m_labels;
};

// Floats are held as a step index on one of three scales: a value-text table (the step is the
// entry index), linear steps of a given size, or a given number of equal ratios.
// Conversions use single-precision arithmetic throughout, as the processor does.
class MAP_FLOAT : public MAP_TYPE {
public:
    explicit MAP_FLOAT(const PARAM_DEF& row);

    int get_type() const override { return PARAM_TYPE_FLOAT; }
    bool set_value(uint32_t step) override;
    uint32_t get_value() const override { return m_step; }
    uint32_t get_min() const override { return m_min_step; }
    uint32_t get_max() const override { return m_max_step; }
    bool set_default() override { return set_value(step_of(m_default)); }
    // table[step].text, else the format ("%+4.1f" when none) of value_of(step).
    tcGString value_text(uint32_t step) const override;

    // Float value -> step. The value is clamped into [min, max] first (a NaN reads as min).
    // Table: the nearest entry, the lower one on a tie. Linear and log: rounded half up.
    uint32_t step_of(float x) const;
    // Step -> float value; the step is clamped into [min step, max step] first.
    float value_of(uint32_t step) const;

    float get_float() const { return value_of(m_step); }
    float default_value() const { return m_default; }
    float min_value() const { return m_min; }
    float max_value() const { return m_max; }
    teScaleKind scale() const { return m_scale; }
    const tsValueTextTable* table() const { return m_table; }

protected:
    teFormatKind format_kind() const override { return FORMAT_FLOAT; }

private:
    uint32_t clamp_step(uint32_t step) const {
        return step < m_min_step ? m_min_step : (step > m_max_step ? m_max_step : step);
    }

    teScaleKind m_scale;
    uint32_t m_step = 0;
    uint32_t m_min_step = 0;
    uint32_t m_max_step = 0;
    float m_default;
    float m_min;
    float m_max;
    const tsValueTextTable* m_table = nullptr;
    uint32_t m_log_steps = 0;
};

// Builds the map of a definition row: MAP_FLOAT, MAP_INT or MAP_BOOL, at its default.
// Null for a row of unknown type. The caller owns the map.
MAP_TYPE* make_value_map(const PARAM_DEF& row);
