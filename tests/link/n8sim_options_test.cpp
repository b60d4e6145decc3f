// The simulator's command line.
#include "tcSimOptions.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Runs the parser on one argument list and passes its result straight back: the tests below expect
// 0 for a usable line, -1 for a refused one and 1 when help was asked for. The list is taken by
// value, so adding the program name leaves the caller's table row unchanged.
int parse(std::vector<const char*> args, tsSimOptions* o, std::string* error) {
    // The parser gets its arguments as main() would, with the program name in slot 0. Without it
    // the first option would sit in that slot, and an empty row would give a count of 0 instead of
    // 1.
    args.insert(args.begin(), "n8sim");
    // The vector has no null pointer after its last element, unlike the argv of main(), so the
    // parser has to go by the count. A row such as "--port" with no value depends on that.
    return sim_parse_options(int(args.size()), args.data(), o, error);
}

} // namespace

// Both forms are "--name value" and "--name=value". They are spread over the rows, and some rows
// mix them, so that a value taken from the next argument is followed by an option that carries its
// own.
TEST(N8SimOptions, ParsesEveryOptionInBothForms) {
    struct tsCase {
        std::vector<const char*> args;
        // Looks only at the fields its row is about; the first row, with no arguments, is the one
        // that pins the defaults together.
        std::function<bool(const tsSimOptions&)> check;
    };
    const tsCase cases[] = {
        {{},
         [](const tsSimOptions& o) {
             // Negative means "not asked for" in drop_after, stall_mid_frame and silence_after_s,
             // because 0 is a real value for the last two: a bare --stall-mid-frame gives 0, and
             // so does --silence-after=0.
             return o.port == 55907 && o.bind == "127.0.0.1" && o.meter_port == 60001 &&
                    o.meter_rate == 20 && !o.meters_over_tcp && o.drop_after < 0 && !o.silent &&
                    o.stall_mid_frame < 0 && !o.firmware_fail && !o.has_access_password &&
                    o.product == "solvanen8" && o.gui_peers && o.nic == "127.0.0.1" &&
                    o.g2g_port == 52002 && !o.netconfig_notice && o.rds_edit_ms == 0 &&
                    !o.meter_test && o.silence_after_s < 0 && o.silence_outputs == 7 &&
                    !o.temperature_set && !o.temperature_alarm;
         }},
        {{"--silence-after", "2.5", "--silence-for=3", "--silence-on", "fm,input"},
         [](const tsSimOptions& o) {
             // The outputs are a bit mask. The rows give hd = 2 and fm with input = 9, which is
             // bits 1 and 8; the default 7 is bits 1, 2 and 4, so it leaves bit 8 out.
             return o.silence_after_s == 2.5 && o.silence_for_s == 3 && o.silence_outputs == 9;
         }},
        {{"--silence-for", "4"},
         [](const tsSimOptions& o) { return o.silence_after_s == 0 && o.silence_for_s == 4; }},
        {{"--silence-after=0", "--silence-on=hd"},
         [](const tsSimOptions& o) {
             // With no --silence-for the length stays negative, which keeps "no length given"
             // apart from a number. The reverse differs: --silence-for alone, in the row above,
             // moves the start from its negative default to 0.
             return o.silence_after_s == 0 && o.silence_for_s < 0 && o.silence_outputs == 2;
         }},
        {{"--temperature", "85.5", "--temperature-alarm"},
         [](const tsSimOptions& o) {
             // Comparing floats with == works here because 85.5 has an exact binary form; a value
             // such as 85.1 would depend on how the parser rounds.
             return o.temperature_set && o.temperature_c == 85.5f && o.temperature_alarm;
         }},
        {{"--nic", "10.0.0.9", "--g2g-port=52010", "--netconfig-notice"},
         [](const tsSimOptions& o) {
             return o.nic == "10.0.0.9" && o.g2g_port == 52010 && o.netconfig_notice;
         }},
        {{"--no-gui-peers"}, [](const tsSimOptions& o) { return !o.gui_peers; }},
        {{"--mac", "02:4e:38:53:EE:01"},
         [](const tsSimOptions& o) {
             // The argument mixes lower and upper case hex digits, and both must give the same
             // bytes. The next row covers dashes as separators.
             const uint8_t want[6] = {0x02, 0x4E, 0x38, 0x53, 0xEE, 0x01};
             return std::equal(want, want + 6, o.mac);
         }},
        {{"--mac=02-4E-38-53-00-0A"}, [](const tsSimOptions& o) { return o.mac[5] == 0x0A; }},
        {{"--rds-edits"}, [](const tsSimOptions& o) { return o.rds_edit_ms == 3000; }},
        {{"--port", "55908"}, [](const tsSimOptions& o) { return o.port == 55908; }},
        {{"--port=0"}, [](const tsSimOptions& o) { return o.port == 0; }},
        {{"--bind", "0.0.0.0"}, [](const tsSimOptions& o) { return o.bind == "0.0.0.0"; }},
        {{"--access-password", "Studio 4"},
         [](const tsSimOptions& o) {
             // The flag is separate from the text so that an empty password, as in the next row,
             // still differs from no password at all.
             return o.has_access_password && o.access_password == "Studio 4";
         }},
        {{"--access-password="},
         [](const tsSimOptions& o) { return o.has_access_password && o.access_password.empty(); }},
        {{"--product", "solvanen6"},
         [](const tsSimOptions& o) { return o.product == "solvanen6"; }},
        {{"--meter-port=60005"}, [](const tsSimOptions& o) { return o.meter_port == 60005; }},
        {{"--meter-rate", "0"}, [](const tsSimOptions& o) { return o.meter_rate == 0; }},
        {{"--meters-over-tcp"}, [](const tsSimOptions& o) { return o.meters_over_tcp; }},
        {{"--meters-over-tcp=127.0.0.2,10.0.0.1"},
         [](const tsSimOptions& o) {
             // A list of addresses leaves the general flag off and selects by client. Addresses
             // are compared as 32-bit numbers with the first octet in the top byte, so one that
             // starts with 10 becomes 0x0A000001.
             return !o.meters_over_tcp && !o.meters_over_tcp_for(0x7F000001) &&
                    o.meters_over_tcp_for(0x7F000002) && o.meters_over_tcp_for(0x0A000001);
         }},
        {{"--meter-test-level", "-12"},
         [](const tsSimOptions& o) { return o.meter_test && o.meter_test_db == -12; }},
        {{"--drop-after", "3"}, [](const tsSimOptions& o) { return o.drop_after == 3; }},
        {{"--silent"}, [](const tsSimOptions& o) { return o.silent; }},
        {{"--stall-mid-frame"}, [](const tsSimOptions& o) { return o.stall_mid_frame == 0; }},
        {{"--stall-mid-frame=4"}, [](const tsSimOptions& o) { return o.stall_mid_frame == 4; }},
        {{"--firmware-fail"}, [](const tsSimOptions& o) { return o.firmware_fail; }},
        {{"--firmware-fail-block", "2", "--reboot-ms", "0"},
         [](const tsSimOptions& o) { return o.firmware_fail_block == 2 && o.reboot_ms == 0; }},
        {{"--burst", "incorrect:500"},
         [](const tsSimOptions& o) {
             // The argument is split at the colon into a kind and a count. The refusal test holds
             // the edges: a missing count, a count of 0 and one of 100001 are all turned down.
             return o.burst_kind == tsSimOptions::BURST_INCORRECT && o.burst_count == 500;
         }},
        {{"--burst=refused:50"},
         [](const tsSimOptions& o) {
             return o.burst_kind == tsSimOptions::BURST_REFUSED && o.burst_count == 50;
         }},
        {{"--burst", "netinfo:1"},
         [](const tsSimOptions& o) {
             return o.burst_kind == tsSimOptions::BURST_NETINFO && o.burst_count == 1;
         }},
        {{"--ping-ms", "250", "--flash-ms", "0", "--max-clients", "3", "--seed", "9", "-v", "-q"},
         [](const tsSimOptions& o) {
             // -v and -q are both kept; neither clears the other.
             return o.ping_ms == 250 && o.flash_ms == 0 && o.max_clients == 3 && o.seed == 9 &&
                    o.verbose && o.quiet;
         }},
    };
    for (const tsCase& tc : cases) {
        // Fresh options for each row, so nothing carries over: the bare --meters-over-tcp row sets
        // the flag that the list row after it expects to be false.
        tsSimOptions o;
        std::string error;
        // front() on an empty vector is undefined, and the defaults row is empty, so it gets a
        // label of its own.
        const std::string line = tc.args.empty() ? "(none)" : tc.args.front();
        EXPECT_EQ(parse(tc.args, &o, &error), 0) << line << ": " << error;
        EXPECT_TRUE(tc.check(o)) << line;
    }
}

TEST(N8SimOptions, RefusesWhatItCannotUse) {
    // Many rows sit just past a limit: 65536 is one more than 16 bits hold, the product name has
    // 32 characters and the password 41. Others give a value to a plain switch, leave one out, or
    // end a list or address with a stray separator.
    const std::vector<std::vector<const char*>> cases = {
        {"--port", "65536"},
        {"--port"},
        {"--port", "12ab"},
        {"--bind", "localhost"},
        {"--bind", "300.1.1.1"},
        {"--meter-port", "0"},
        {"--meter-rate", "101"},
        {"--meters-over-tcp=studio-pc"},
        {"--meters-over-tcp=127.0.0.1,"},
        {"--meter-test-level", "1"},
        {"--meter-test-level=-64"},
        {"--drop-after", "-1"},
        {"--product", ""},
        {"--product", "a-product-name-longer-than-31-ch"},
        {"--access-password", "0123456789012345678901234567890123456789X"},
        {"--silent=yes"},
        {"--stall-mid-frame=x"},
        {"--burst", "incorrect"},
        {"--burst", "incorrectx:5"},
        {"--burst", "netinfo:0"},
        {"--burst", "refused:100001"},
        {"--burst"},
        {"--nic", "eth0"},
        {"--mac", "02:4E:38:53:EE"},
        {"--mac", "02:4E:38:53:EE:0G"},
        {"--mac", "02:4E:38:53:EE:01:"},
        {"--mac", "02:4E:38:53:EE+01"},
        {"--g2g-port", "0"},
        {"--firmware-fail-block", "0"},
        {"--no-gui-peers=1"},
        {"--silence-after", "-1"},
        {"--silence-after", "soon"},
        {"--silence-after"},
        {"--silence-for", "0"},
        {"--silence-for", "3s"},
        {"--silence-on", "tv"},
        {"--silence-on", "fm,"},
        {"--silence-on="},
        {"--temperature", "151"},
        {"--temperature", "nan"},
        {"--temperature-alarm=1"},
        {"--frobnicate"},
        {"55907"},
    };
    for (const auto& args : cases) {
        tsSimOptions o;
        // Empty at the start of each row, so the text found below must come from this parse and
        // not from an earlier refusal.
        std::string error;
        EXPECT_EQ(parse(args, &o, &error), -1) << args.front();
        EXPECT_FALSE(error.empty()) << args.front();
    }
}

TEST(N8SimOptions, HelpDocumentsEveryOption) {
    tsSimOptions o;
    std::string error;
    EXPECT_EQ(parse({"--help"}, &o, &error), 1);
    // Help wins even after a valid option, and it has its own result, 1, so that a caller can tell
    // it from both success and refusal.
    EXPECT_EQ(parse({"--port", "1", "-h"}, &o, &error), 1);
    const std::string help = sim_help_text();
    // The list is kept by hand, so a new option needs its own entry. find() is a plain substring
    // search: an entry that begins a longer name, as --firmware-fail begins --firmware-fail-block,
    // matches there too.
    for (const char* opt : {"--port",
                            "--mac",
                            "--bind",
                            "--access-password",
                            "--product",
                            "--meter-port",
                            "--meter-rate",
                            "--meters-over-tcp",
                            "--drop-after",
                            "--silent",
                            "--stall-mid-frame",
                            "--firmware-fail",
                            "--firmware-fail-block",
                            "--reboot-ms",
                            "--burst",
                            "--max-clients",
                            "--seed",
                            "--ping-ms",
                            "--flash-ms",
                            "--verbose",
                            "--quiet",
                            "--help",
                            "--nic",
                            "--g2g-port",
                            "--no-gui-peers",
                            "--netconfig-notice",
                            "--silence-after",
                            "--silence-for",
                            "--silence-on",
                            "--temperature",
                            "--temperature-alarm"})
        EXPECT_NE(help.find(opt), std::string::npos) << opt;
}
