// Fuzzes the table-driven XML loader. The first input byte picks the chunk size the loader
// reads (so chunk ends fall anywhere); the rest is the document. Every input is loaded twice:
// as plain text, and RC4-enciphered with a key set on the loader. Both loads must build the
// same thing and agree on success, which checks the keystream across chunks.
// An external entity's content is its own system id, so entities are fuzzed as well.

#include "tcPrintHooks.h"
#include "tcRc4.h"
#include "tcXmlData2.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

class tcFuzzLoader : public tcXmlData2 {
public:
    explicit tcFuzzLoader(int step) : tcXmlData2("fuzz.xml"), m_step(step) {}

    std::string trace; // what the handlers saw, in order

    void check_level() const {
        if (depth() < 1 || depth() >= MAX_DEPTH)
            std::abort(); // handlers only run for levels 1..9
    }
    void on_node(const char* name, const char**) {
        check_level();
        trace += '<';
        trace += name;
        set_state(depth() % 2 ? 2 : 3);
        level().word[0] = depth();
    }
    void on_skip(const char*, const char**) { set_state(-1); }
    void on_attr(const char* value, int tag) {
        check_level();
        trace += char('0' + tag);
        trace += value;
        if (value[0] == '!')
            set_state(-1);
    }
    void on_end() {
        check_level();
        if (level().word[0] != depth())
            std::abort(); // a level's words belong to that level only
        trace += '>';
    }

    int read_chunk(char* dest, int max) override {
        return tcXmlData2::read_chunk(dest, m_step > 0 && m_step < max ? m_step : max);
    }
    bool external_entity_text(const char* system_id, tcGString& out) override {
        out = system_id;
        return true;
    }
    const tsXmlStateRow* state_table() const override;

private:
    int m_step;
};

using L = tcFuzzLoader;
using X = tcXmlData2;

const tsXmlAttrRow k_attrs[] = {{"a", 1, X::xml_attr<&L::on_attr>},
                                {"b", 2, X::xml_attr<&L::on_attr>},
                                {"a", 3, X::xml_attr<&L::on_attr>},
                                {nullptr, 0, nullptr}};
const tsXmlElemRow k_children[] = {{"n", k_attrs, X::xml_start<&L::on_node>},
                                   {"m", k_attrs, nullptr},
                                   {"s", k_attrs, X::xml_start<&L::on_skip>},
                                   {nullptr, nullptr, nullptr}};
const tsXmlStateRow k_states[] = {{0, k_children, nullptr},
                                  {1, k_children, nullptr},
                                  {2, k_children, X::xml_end<&L::on_end>},
                                  {3, k_children, X::xml_end<&L::on_end>},
                                  {-1, nullptr, nullptr}};

const tsXmlStateRow* tcFuzzLoader::state_table() const {
    return k_states;
}

void silent(const char*, char*) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 100000)
        return 0;
    tc_print_hooks_install(silent);
    const int step = data[0] >> 2; // 0: whole chunks
    const QByteArray plain(reinterpret_cast<const char*>(data + 1), int(size - 1));

    tcFuzzLoader unkeyed(step);
    const int rc_plain = unkeyed.load(plain);

    static const uint8_t key[] = {0x5A, 0x01, 0xC3, 0x7E, 0x00, 0x99, 0x42};
    QByteArray cipher = plain;
    tcRc4(key, sizeof key).transform(reinterpret_cast<uint8_t*>(cipher.data()), cipher.size());
    tcFuzzLoader keyed(step);
    keyed.set_key(key, sizeof key);
    const int rc_keyed = keyed.load(cipher);

    if (rc_plain != rc_keyed || unkeyed.trace != keyed.trace ||
        !(unkeyed.last_error() == keyed.last_error()))
        std::abort();
    if ((rc_plain == 0) != unkeyed.last_error().empty())
        std::abort(); // a failure always says why, a success never carries an error
    return 0;
}
