/*
 * Table-driven tests of MidiParser: each case feeds its packets one at a time, ending each with
 * EndPacket, and compares the messages handed to the callback, written as hex text, with the
 * expected list. The cases cover running status within and across packets, truncated messages,
 * real-time bytes inside a message, undefined and system-common statuses, and sysex whole, split
 * or cut short. A separate test feeds a sysex longer than kMaxSysexBytes and checks that it is
 * dropped whole, counted once, and that parsing resumes at the next status.
 */
#include "midi/midi_parser.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace scorvia {
namespace {

// Writes a message as its wire bytes in hex. For a sysex it writes the stored bytes after the word
// sysex. Otherwise it writes the status and as many data bytes as MidiMessageLength gives, so a
// two-byte program change shows as "C1 05" with no data2.
std::string Describe(const MidiMessage& message) {
    // Each snprintf writes at most a space, two hex digits and the terminator, well inside 16
    // bytes.
    char text[16];
    if (message.status == kSysexStart) {
        std::string bytes = "sysex";
        for (char c : message.sysex) {
            std::snprintf(text, sizeof text, " %02X", static_cast<unsigned char>(c));
            bytes += text;
        }
        return bytes;
    }
    const int length = MidiMessageLength(message.status);
    std::snprintf(text, sizeof text, "%02X", message.status);
    std::string bytes = text;
    if (length > 1) {
        std::snprintf(text, sizeof text, " %02X", message.data1);
        bytes += text;
    }
    if (length > 2) {
        std::snprintf(text, sizeof text, " %02X", message.data2);
        bytes += text;
    }
    return bytes;
}

struct ParserCase {
    const char* name;
    std::vector<std::vector<std::uint8_t>> packets;
    std::vector<std::string> expected;
};

void PrintTo(const ParserCase& c, std::ostream* os) {
    *os << c.name;
}

class MidiParserTest : public testing::TestWithParam<ParserCase> {};

// Calling EndPacket after each packet lets cases test what crosses a boundary: by the cases below,
// running status carries into the next packet while a truncated message is discarded and its
// leftover data completes nothing.
TEST_P(MidiParserTest, ParsesPacketsIntoWholeMessages) {
    const ParserCase& c = GetParam();
    MidiParser parser;
    std::vector<std::string> got;
    for (const auto& packet : c.packets) {
        parser.Feed(packet.data(), packet.size(), [&](MidiMessage&& m) { got.push_back(Describe(m)); });
        parser.EndPacket();
    }
    EXPECT_EQ(got, c.expected);
}

// The last argument names each instantiated test after its case, so a failure reports e.g.
// sysex_split_over_packets.
INSTANTIATE_TEST_SUITE_P(
    Cases, MidiParserTest,
    testing::Values(
        ParserCase{"plain_note_on", {{0x90, 60, 100}}, {"90 3C 64"}},
        ParserCase{"running_status_in_one_packet",
                   {{0x90, 60, 100, 62, 0, 64, 90}},
                   {"90 3C 64", "90 3E 00", "90 40 5A"}},
        ParserCase{"running_status_across_packets", {{0x90, 60, 100}, {60, 0}}, {"90 3C 64", "90 3C 00"}},
        ParserCase{"two_byte_messages_run_too", {{0xC1, 5, 6}}, {"C1 05", "C1 06"}},
        ParserCase{"truncated_message_dropped_once", {{0x90, 60}, {0x80, 60, 0}}, {"80 3C 00"}},
        ParserCase{"truncated_then_data_completes_nothing", {{0x90, 60}, {100}}, {}},
        ParserCase{"data_without_status_dropped", {{60, 100}, {0x90, 61, 1}}, {"90 3D 01"}},
        ParserCase{"real_time_inside_a_message", {{0x90, 0xF8, 60, 0xFE, 100}}, {"F8", "FE", "90 3C 64"}},
        ParserCase{
            "undefined_statuses_dropped", {{0xF4}, {0xF5, 1}, {0xF9}, {0xFD}, {0x80, 1, 2}}, {"80 01 02"}},
        ParserCase{
            "system_common_cancels_running_status", {{0x90, 60, 1}, {0xF6}, {61, 1}}, {"90 3C 01", "F6"}},
        ParserCase{"song_position_and_select", {{0xF2, 1, 2}, {0xF3, 7}}, {"F2 01 02", "F3 07"}},
        ParserCase{"sysex_whole", {{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}}, {"sysex F0 7E 7F 06 01 F7"}},
        ParserCase{"sysex_split_over_packets", {{0xF0, 0x43}, {0x10, 0xF7}}, {"sysex F0 43 10 F7"}},
        ParserCase{"sysex_cut_by_a_status_is_dropped", {{0xF0, 1, 2, 0x90, 60, 100}}, {"90 3C 64"}},
        ParserCase{"stray_sysex_end_dropped", {{0xF7}, {0xB0, 7, 100}}, {"B0 07 64"}},
        ParserCase{"status_cuts_pending_message", {{0x90, 60, 0x80, 61, 0}}, {"80 3D 00"}}),
    [](const testing::TestParamInfo<ParserCase>& param) { return std::string(param.param.name); });

// Puts kMaxSysexBytes + 10 data bytes between F0 and F7; the whole sysex is discarded, Dropped
// counts it as one, and the following 90 3C 64 still comes out.
TEST(MidiParserLimits, OverlongSysexIsDroppedWholeAndParsingGoesOn) {
    MidiParser parser;
    std::vector<std::uint8_t> bytes{0xF0};
    bytes.insert(bytes.end(), MidiParser::kMaxSysexBytes + 10, 0x11);
    bytes.push_back(0xF7);
    bytes.insert(bytes.end(), {0x90, 60, 100});
    std::vector<MidiMessage> got;
    parser.Feed(bytes.data(), bytes.size(), [&](MidiMessage&& m) { got.push_back(std::move(m)); });
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].status, 0x90);
    EXPECT_EQ(parser.Dropped(), 1u);
}

} // namespace
} // namespace scorvia
