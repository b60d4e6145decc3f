/*
 * Turns the simulator's command line into a filled-in tsSimOptions and supplies the matching help
 * text. sim_parse_options walks the arguments once, splits "--name=value", and handles flags,
 * lists and specially shaped values in a chain of if blocks; names that match none of them go to
 * two tables, one for decimal and one for whole numbers, whose rows carry the range and a small
 * function that stores the value. Values are written into the caller's struct as they are read, so
 * its defaults must already be in place. A failure stops the walk with a message for the user. The
 * remaining method, on tsSimOptions, answers from the parsed settings which clients get meters
 * over TCP.
 */
#include "tcSimOptions.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// Whole decimal number in [lo, hi]; false for anything else.
bool parse_number(const std::string& text, long lo, long hi, long* out) {
    // strtol reports no error for an empty text: it returns 0 with end at the terminating null,
    // which would pass the checks below as the number 0.
    if (text.empty())
        return false;
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so a value left by an earlier call would
    // make a good number fail.
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    // end stops at the first character that is not part of the number, so "12x" fails because *end
    // is 'x'. *out is written only after all checks pass.
    if (errno != 0 || *end != '\0' || v < lo || v > hi)
        return false;
    *out = v;
    return true;
}

// Decimal number in [lo, hi] ("2", "0.5"); false for anything else.
bool parse_decimal(const std::string& text, double lo, double hi, double* out) {
    // strtod would skip leading white space, so that is refused here. The cast matters because
    // isspace is undefined for negative char values, which bytes above 127 can be.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])))
        return false;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    // The range test is written as a negated "inside" rather than "v < lo || v > hi" so that it
    // also refuses NaN. strtod accepts the text "nan", and each comparison with NaN is false.
    if (errno != 0 || *end != '\0' || !(v >= lo && v <= hi))
        return false;
    *out = v;
    return true;
}

// One option that takes a decimal number. The parser checks the value against lo and hi, both
// inclusive, before it calls store, so store can convert without checking again.
struct tsDecimalOption {
    const char* name;
    double lo, hi;
    const char* what; // the value it needs, for the error
    // A plain function pointer: the lambdas in the table must stay free of captures to convert to
    // it, which is why the options struct is passed in.
    void (*store)(tsSimOptions& o, double v);
};

// Names here must differ from those in k_numbers and from those handled in the if chain, because
// the parser searches this table and then the other one without stopping at a match.
const tsDecimalOption k_decimals[] = {
    {"--silence-after", 0, 1e6, "a number of seconds",
     [](tsSimOptions& o, double v) { o.silence_after_s = v; }},
    {"--silence-for", 0.001, 1e6, "a number of seconds above 0",
     [](tsSimOptions& o, double v) {
         o.silence_for_s = v;
         // A negative silence_after_s means the silence never starts, so a duration given alone
         // starts it at 0 s. An explicit start survives in either order: after "--silence-after 10
         // --silence-for 5" the value is already 10 and is kept, and the other way round the 0 is
         // overwritten with 10.
         if (o.silence_after_s < 0)
             o.silence_after_s = 0;
     }},
    {"--temperature", -50, 150, "degrees Celsius from -50 to 150",
     [](tsSimOptions& o, double v) {
         // The flag is needed because no value of temperature_c stands for "not set": its default,
         // 40.0, is also a temperature the user may ask for.
         o.temperature_set = true;
         o.temperature_c = float(v);
     }},
};

// One option that takes a whole number, with inclusive limits. The limits are also printed in the
// error message, so they have no separate description as the decimal options do.
struct tsNumberOption {
    const char* name;
    long lo, hi;
    void (*store)(tsSimOptions& o, long v);
};

// The limits keep the narrowing casts in the store functions lossless: 65535 is the largest
// uint16_t and 0x7FFFFFFF still fits a 32-bit long. Widening a range means checking the type of
// its field too. Only --port admits 0 among the port options, since 0 asks for a free port there.
const tsNumberOption k_numbers[] = {
    {"--port", 0, 65535, [](tsSimOptions& o, long v) { o.port = uint16_t(v); }},
    {"--meter-port", 1, 65535, [](tsSimOptions& o, long v) { o.meter_port = uint16_t(v); }},
    {"--meter-rate", 0, 100, [](tsSimOptions& o, long v) { o.meter_rate = int(v); }},
    {"--drop-after", 0, 1000000, [](tsSimOptions& o, long v) { o.drop_after = int(v); }},
    {"--ping-ms", 100, 60000, [](tsSimOptions& o, long v) { o.ping_ms = int(v); }},
    {"--flash-ms", 0, 600000, [](tsSimOptions& o, long v) { o.flash_ms = int(v); }},
    {"--firmware-fail-block", 1, 65535,
     [](tsSimOptions& o, long v) { o.firmware_fail_block = int(v); }},
    {"--reboot-ms", 0, 600000, [](tsSimOptions& o, long v) { o.reboot_ms = int(v); }},
    {"--max-clients", 1, 64, [](tsSimOptions& o, long v) { o.max_clients = int(v); }},
    {"--g2g-port", 1, 65535, [](tsSimOptions& o, long v) { o.g2g_port = uint16_t(v); }},
    {"--locator-port", 1, 65535, [](tsSimOptions& o, long v) { o.locator_port = uint16_t(v); }},
    {"--locator-step-ms", 0, 60000, [](tsSimOptions& o, long v) { o.locator_step_ms = int(v); }},
    {"--meter-test-level", -63, 0,
     [](tsSimOptions& o, long v) {
         // Giving a level is what turns the test tone on; there is no separate switch for it. The
         // level is at most 0 because it is in dBFS.
         o.meter_test = true;
         o.meter_test_db = int(v);
     }},
    {"--seed", 0, 0x7FFFFFFF, [](tsSimOptions& o, long v) { o.seed = uint32_t(v); }},
};

} // namespace

// The bytes are collected in a local array and copied at the end, so mac is unchanged when the
// text is refused, even if the fault is in the last pair. Each separator is checked by itself, so
// ':' and '-' may be mixed.
bool sim_parse_mac(const std::string& text, uint8_t mac[6]) {
    // Six pairs of two digits and five separators make 17 characters. Checking this first keeps
    // each index below inside the text.
    if (text.size() != 17)
        return false;
    uint8_t out[6];
    for (int i = 0; i < 6; ++i) {
        // Each pair and its separator take 3 characters, so pair i starts at 3 * i: pair 2 is at
        // offset 6, with its separator at offset 5, which is p[-1].
        const char* p = text.c_str() + 3 * i;
        // The test of i must come first, since p[-1] for the first pair would lie before the start
        // of the text.
        if (i > 0 && p[-1] != ':' && p[-1] != '-')
            return false;
        // Both characters must be checked here because strtol is more lenient: it would take a
        // sign or a space in front of a single digit.
        if (!std::isxdigit(static_cast<unsigned char>(p[0])) ||
            !std::isxdigit(static_cast<unsigned char>(p[1])))
            return false;
        // The two characters are copied out so that strtol cannot read on into the rest of the
        // text. "4E" gives 0x4E, or 78.
        out[i] = uint8_t(std::strtol(std::string(p, 2).c_str(), nullptr, 16));
    }
    std::copy(out, out + 6, mac);
    return true;
}

// Options take effect in the order given, so for a repeated single value the last one wins, while
// --meters-over-tcp lists add up. On -1 the options before the faulty one have already been
// stored, so the caller should not go on to use *options as a complete set. *error is written only
// when the result is -1.
int sim_parse_options(int argc, const char* const* argv, tsSimOptions* options,
                      std::string* error) {
    tsSimOptions& o = *options;
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        std::string value;
        bool has_value = false;
        const size_t eq = arg.find('=');
        // Only names with two dashes are split, at the first '='. "--product=a=b" therefore gives
        // the value "a=b", while "-v=1" stays whole and ends up as an unknown option.
        if (arg.compare(0, 2, "--") == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg.resize(eq);
            // Kept apart from the value itself, so that "--name=" (an empty value) can be told
            // from "--name" (none at all).
            has_value = true;
        }
        // The value of an option that needs one: after '=' or the next argument.
        auto take_value = [&](std::string* out) {
            if (has_value) {
                *out = value;
                return true;
            }
            // Without '=', the next argument is taken whatever it looks like, leading dash
            // included; this is what lets "--meter-test-level -12" work. Advancing i, which is
            // captured by reference, keeps the outer loop from reading the value again as an
            // option.
            if (i + 1 >= argc)
                return false;
            *out = argv[++i];
            return true;
        };
        // Shared by the options that are either present or not. It fills *error itself when a
        // value was attached, so callers only have to return -1.
        auto flag = [&](bool* target) {
            if (has_value) {
                *error = arg + " takes no value";
                return false;
            }
            *target = true;
            return true;
        };

        // Help ends the parsing at once: arguments after it are not looked at, so a mistake there
        // goes unreported.
        if (arg == "-h" || arg == "--help")
            return 1;
        if (arg == "--meters-over-tcp") {
            // The list is accepted only after '='. As the bare form is valid too, a following
            // argument could not be told from the next option, so take_value is not used here.
            if (!has_value) {
                o.meters_over_tcp = true;
                continue;
            }
            // A list of client addresses: only their meters take the connection.
            size_t from = 0;
            // The loop runs at least once and checks each piece, so an empty list, a doubled comma
            // or a trailing comma gives an empty piece, which inet_pton refuses.
            do {
                const size_t comma = value.find(',', from);
                // For the last piece comma is npos; the count is then far too large, and substr
                // cuts it to the end of the text.
                const std::string one = value.substr(from, comma - from);
                in_addr a{};
                if (inet_pton(AF_INET, one.c_str(), &a) != 1) {
                    *error = "--meters-over-tcp: not an IPv4 address: " + one;
                    return -1;
                }
                o.meters_over_tcp_clients.push_back(ntohl(a.s_addr));
                // npos doubles as the end mark for the loop, so it must be passed on unchanged;
                // adding 1 to it would wrap to 0 and start the list again.
                from = comma == std::string::npos ? comma : comma + 1;
            } while (from != std::string::npos);
            continue;
        }
        if (arg == "--silent") {
            if (!flag(&o.silent))
                return -1;
            continue;
        }
        if (arg == "--versions-only") {
            if (!flag(&o.versions_only))
                return -1;
            continue;
        }
        if (arg == "--firmware-fail") {
            if (!flag(&o.firmware_fail))
                return -1;
            continue;
        }
        if (arg == "--test-tone") {
            if (!flag(&o.test_tone))
                return -1;
            continue;
        }
        if (arg == "--temperature-alarm") {
            if (!flag(&o.temperature_alarm))
                return -1;
            continue;
        }
        if (arg == "--silence-on") {
            // A list of fm, hd, analog, input.
            static const struct {
                const char* name;
                // The bits must agree with tcSimProgramme::teSilent, which reads silence_outputs.
                // The field's default of 7 is fm, hd and analog together, 1 + 2 + 4.
                unsigned bit;
            } outputs[] = {{"fm", 1}, {"hd", 2}, {"analog", 4}, {"input", 8}};
            std::string text;
            unsigned bits = 0;
            bool ok = take_value(&text) && !text.empty();
            size_t from = 0;
            // The "<=" gives an empty name after a trailing comma one more pass, where it is
            // refused. For "fm,hd" (size 5) the passes start at 0 and 3; then from becomes 6 and
            // the loop ends with bits 1 | 2 = 3.
            while (ok && from <= text.size()) {
                const size_t comma = std::min(text.find(',', from), text.size());
                const std::string one = text.substr(from, comma - from);
                unsigned bit = 0;
                for (const auto& out : outputs)
                    if (one == out.name)
                        bit = out.bit;
                // An unknown or empty name leaves bit at 0, which ends the loop and refuses the
                // whole list. A repeated name does no harm, since the bits are ORed.
                ok = bit != 0;
                bits |= bit;
                from = comma + 1;
            }
            if (!ok) {
                *error = "--silence-on needs a list of fm, hd, analog and input, such as fm,hd";
                return -1;
            }
            // The list replaces the default set instead of adding to it. It does not start a
            // silence: that takes --silence-after or --silence-for.
            o.silence_outputs = bits;
            continue;
        }
        if (arg == "-v" || arg == "--verbose") {
            if (!flag(&o.verbose))
                return -1;
            continue;
        }
        if (arg == "-q" || arg == "--quiet") {
            if (!flag(&o.quiet))
                return -1;
            continue;
        }
        if (arg == "--rds-edits") {
            // The setting is an interval, not a bool, so this local serves only to let flag()
            // refuse an attached value.
            bool on = false;
            if (!flag(&on))
                return -1;
            // In milliseconds. The help text promises an edit every 3 s, so the two must change
            // together.
            o.rds_edit_ms = 3000;
            continue;
        }
        if (arg == "--netconfig-notice") {
            if (!flag(&o.netconfig_notice))
                return -1;
            continue;
        }
        if (arg == "--rec-refuse") {
            if (!flag(&o.rec_refuse))
                return -1;
            continue;
        }
        if (arg == "--locator" || arg == "--locator-garbage") {
            // Each of the two names sets only its own field; unlike --locator-script,
            // --locator-garbage does not turn the locator on.
            if (!flag(arg == "--locator" ? &o.locator : &o.locator_garbage))
                return -1;
            continue;
        }
        if (arg == "--locator-script") {
            // The steps are stored as text and are not checked here, so a misspelt step causes no
            // error at this point. Only a missing value does.
            if (!take_value(&o.locator_script)) {
                *error = "--locator-script needs steps such as rename=NAME,remove";
                return -1;
            }
            o.locator = true;
            continue;
        }
        if (arg == "--no-gui-peers") {
            // An inverted switch: flag() can only set a bool to true, so it gets a throwaway local
            // and the real field is cleared afterwards.
            bool off = false;
            if (!flag(&off))
                return -1;
            o.gui_peers = false;
            continue;
        }
        if (arg == "--nic") {
            std::string text;
            in_addr addr{};
            // The conversion serves only as a check that this is a dotted IPv4 address and not a
            // host name; the text is what gets stored, and addr is dropped.
            if (!take_value(&text) || inet_pton(AF_INET, text.c_str(), &addr) != 1) {
                *error = "--nic needs an IPv4 address such as 127.0.0.1";
                return -1;
            }
            o.nic = text;
            continue;
        }
        if (arg == "--mac") {
            std::string text;
            // Parsing straight into o.mac is fine because sim_parse_mac does not touch its output
            // when it refuses the text.
            if (!take_value(&text) || !sim_parse_mac(text, o.mac)) {
                *error = "--mac needs a MAC address such as 02:4E:38:53:00:01";
                return -1;
            }
            continue;
        }
        if (arg == "--stall-mid-frame") {
            // Bare: stall in the first frame; "=N": after N whole frames.
            long n = 0;
            // Only the '=' form carries a number. In "--stall-mid-frame 3" the 3 is left for the
            // next pass and refused there as an unknown option. The bare form stores 0, which
            // differs from the default of -1, meaning no stall.
            if (has_value && !parse_number(value, 0, 1000000, &n)) {
                *error = "--stall-mid-frame=N needs a whole number of frames";
                return -1;
            }
            o.stall_mid_frame = int(n);
            continue;
        }
        if (arg == "--bind") {
            std::string text;
            in_addr addr{};
            if (!take_value(&text) || inet_pton(AF_INET, text.c_str(), &addr) != 1) {
                *error = "--bind needs an IPv4 address such as 127.0.0.1";
                return -1;
            }
            o.bind = text;
            continue;
        }
        if (arg == "--product") {
            std::string text;
            // The product text travels in 32 bytes, the last always 0.
            if (!take_value(&text) || text.empty() || text.size() > 31) {
                *error = "--product needs a text of 1 to 31 characters";
                return -1;
            }
            o.product = text;
            continue;
        }
        if (arg == "--burst") {
            // KIND:N, e.g. "incorrect:500".
            static const struct {
                const char* name;
                int kind;
            } kinds[] = {{"incorrect", tsSimOptions::BURST_INCORRECT},
                         {"refused", tsSimOptions::BURST_REFUSED},
                         {"netinfo", tsSimOptions::BURST_NETINFO}};
            std::string text;
            const bool got = take_value(&text);
            const size_t colon = text.find(':');
            long n = 0;
            int kind = tsSimOptions::BURST_NONE;
            for (const auto& k : kinds) {
                // The kind is the part before the colon and must match a name in full.
                // "incorrect:500" has its colon at 9, and the first 9 characters equal
                // "incorrect". Without a value or a colon, kind stays BURST_NONE.
                if (got && colon != std::string::npos && text.compare(0, colon, k.name) == 0 &&
                    colon == std::strlen(k.name))
                    kind = k.kind;
            }
            // The order matters: when there is no colon, kind is still BURST_NONE and the substr
            // is not reached. Otherwise colon + 1 would wrap to 0 and the whole text would be read
            // as the number.
            if (kind == tsSimOptions::BURST_NONE ||
                !parse_number(text.substr(colon + 1), 1, 100000, &n)) {
                *error = "--burst needs KIND:N with KIND incorrect, refused or netinfo and N "
                         "from 1 to 100000";
                return -1;
            }
            o.burst_kind = kind;
            o.burst_count = int(n);
            continue;
        }
        if (arg == "--access-password") {
            std::string text;
            if (!take_value(&text) || text.size() > 40) {
                *error = "--access-password needs a text of at most 40 characters";
                return -1;
            }
            o.access_password = text;
            // An empty password is accepted as a value, so an empty string cannot mean "no
            // password set"; this flag tells the two apart.
            o.has_access_password = true;
            continue;
        }
        // Tells an argument that matched a table row from one that matched nothing, since both
        // loops run to their end either way.
        bool known = false;
        for (const tsDecimalOption& d : k_decimals) {
            if (arg != d.name)
                continue;
            known = true;
            std::string text;
            double v = 0;
            if (!take_value(&text) || !parse_decimal(text, d.lo, d.hi, &v)) {
                *error = arg + " needs " + d.what;
                return -1;
            }
            d.store(o, v);
        }
        for (const tsNumberOption& n : k_numbers) {
            if (arg != n.name)
                continue;
            known = true;
            std::string text;
            long v = 0;
            if (!take_value(&text) || !parse_number(text, n.lo, n.hi, &v)) {
                *error = arg + " needs a whole number from " + std::to_string(n.lo) + " to " +
                         std::to_string(n.hi);
                return -1;
            }
            n.store(o, v);
        }
        // Stray words without dashes land here too, since the simulator takes no positional
        // arguments.
        if (!known) {
            *error = "unknown option " + arg + " (see --help)";
            return -1;
        }
    }
    return 0;
}

// The text is written by hand, so the defaults in it repeat those in tsSimOptions and the ranges
// repeat the tables above; a change to either has to be made here as well. The seed shows how they
// can look different: 20024 here is 0x4E38 in the struct.
std::string sim_help_text() {
    return "Usage: n8sim [OPTION]...\n"
           "Simulates the co-processor of a Solvane N8: the TCP service the Remote App\n"
           "connects to (several clients at once), 160 preset slots with factory presets,\n"
           "the meter stream, the event list, the clock and firmware upgrades.\n"
           "\n"
           "Service:\n"
           "  --port N              TCP port to listen on (default 55907; 0 picks a free\n"
           "                        port and prints it)\n"
           "  --bind ADDRESS        IPv4 address to listen on (default 127.0.0.1)\n"
           "  --max-clients N       connections served at once, 1-64 (default 8)\n"
           "  --access-password TEXT\n"
           "                        refuse access until the client's access request carries\n"
           "                        the CRC-32 of TEXT\n"
           "  --product TEXT        product text of this processor (default solvanen8); any\n"
           "                        other text makes it answer \"incorrect device\" to the app\n"
           "\n"
           "Meters:\n"
           "  --meter-port N        UDP port on the client's host that receives the meter\n"
           "                        messages (default 60001)\n"
           "  --meter-rate N        meter messages per second per client, 0-100 (default 20;\n"
           "                        0 sends none)\n"
           "  --meters-over-tcp[=ADDR,...]\n"
           "                        send the meters inside frames on the connection instead\n"
           "                        of UDP datagrams, to every client or to the clients at\n"
           "                        these addresses; a client whose host reports its meter\n"
           "                        port closed gets them that way anyway\n"
           "  --meter-test-level DB\n"
           "                        a steady test tone instead of the programme: every level\n"
           "                        and peak reads DB dBFS (-63 to 0), every gain reduction\n"
           "                        the same number of dB, the temperature 40.0 C\n"
           "  --seed N              seed of the simulated programme audio (default 20024)\n"
           "  --temperature C       report a steady temperature of C degrees Celsius (else\n"
           "                        it drifts around 42 C)\n"
           "  --temperature-alarm   report the over-temperature flag set\n"
           "\n"
           "Front-panel GUIs (multicast group 238.38.38.41):\n"
           "  --nic ADDRESS         IPv4 address of the network card to join the group on\n"
           "                        (default 127.0.0.1: the group stays on this machine)\n"
           "  --g2g-port N          UDP port of the group (default 52002)\n"
           "  --no-gui-peers        do not play the front-panel GUIs\n"
           "  --netconfig-notice    answer an application's hello with a network-change\n"
           "                        notice, as if the box's network settings had changed\n"
           "  --rds-edits           the right panel edits an RDS data set every 3 s, as an\n"
           "                        engineer at the box would\n"
           "  --rec-refuse          refuse receiver recordings (else the left panel records\n"
           "                        a 1 kHz left / 400 Hz right test tone at 48 kHz)\n"
           "\n"
           "Corvonet-IP devices (locator, UDP):\n"
           "  --locator             answer the locator's queries as a processor at --bind,\n"
           "                        a Modlet, a surface and another vendor's unit\n"
           "  --locator-port N      UDP port of the locator (default 55555)\n"
           "  --locator-script STEPS\n"
           "                        after the first query, one step every --locator-step-ms\n"
           "                        (default 500): rename=NAME renames the processor,\n"
           "                        remove takes the Modlet off the network; both are\n"
           "                        announced to every application that queried (implies\n"
           "                        --locator)\n"
           "  --locator-garbage     answers also carry noise, a header with a bad checksum\n"
           "                        and two messages in one datagram\n"
           "\n"
           "Timing:\n"
           "  --ping-ms N           ping a client that has been sent nothing for N ms\n"
           "                        (default 4000)\n"
           "  --flash-ms N          length of the flash-writing phase after the last\n"
           "                        firmware block (default 6000)\n"
           "\n"
           "Faults, for tests:\n"
           "  --drop-after N        close each connection after sending it N frames (0:\n"
           "                        as soon as it is accepted)\n"
           "  --silent              accept connections, read everything, never send\n"
           "  --versions-only       answer version requests and nothing else: no reports,\n"
           "                        no presets, no pings\n"
           "  --stall-mid-frame[=N] send N whole frames (default 0), then the first half of\n"
           "                        the next one, then nothing more on that connection\n"
           "  --firmware-fail       end every firmware upgrade with an error (status 3)\n"
           "  --firmware-fail-block N\n"
           "                        refuse block N of every firmware upgrade (status 3)\n"
           "  --reboot-ms N         after an upgrade, drop every client and refuse new ones\n"
           "                        for N ms, then come back with the image's versions\n"
           "                        (default 3000)\n"
           "  --test-tone           start with the test tone on air (global \"FM TEST \")\n"
           "  --silence-after S     dead air: the outputs fall silent S seconds (decimals\n"
           "                        allowed) into the meter stream, counted from the first\n"
           "                        client's meters request\n"
           "  --silence-for S       ... for S seconds, then the programme comes back\n"
           "                        (default: silent for good; alone, silent from the start)\n"
           "  --silence-on LIST     what falls silent, comma-separated: fm, hd, analog,\n"
           "                        input (default fm,hd,analog; input silences everything\n"
           "                        after it too)\n"
           "  --mac ADDR            the co-processor's MAC address (default: one made from\n"
           "                        the port): another box behind the same address\n"
           "  --burst KIND:N        flood: send N replies of a kind where one is normal;\n"
           "                        KIND incorrect (incorrect device) or refused (access\n"
           "                        refused) answers the application's identification,\n"
           "                        netinfo repeats the network data among the reports\n"
           "\n"
           "Other:\n"
           "  -v, --verbose         print every frame received and sent\n"
           "  -q, --quiet           print errors only\n"
           "  -h, --help            print this help and exit\n"
           "\n"
           "Options take their value as the next argument or after '=' (--port=55908).\n"
           "Stop the simulator with Ctrl+C (SIGINT) or SIGTERM.\n";
}

// client_addr must be in host byte order, like the list it is compared with. The bare form of the
// option wins over any list, and with neither given the answer is false for each address.
bool tsSimOptions::meters_over_tcp_for(uint32_t client_addr) const {
    if (meters_over_tcp)
        return true;
    for (uint32_t a : meters_over_tcp_clients) {
        if (a == client_addr)
            return true;
    }
    return false;
}
