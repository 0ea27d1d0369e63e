/*
 * Tests the on-screen piano keys and the note messages they and the direct output send.
 * InitPianoKeys lays out 88 keys with fixed white and black sizes and a dot hidden in the key
 * colour. The mouse handlers press and release a key through the window's MIDI system. A
 * parameterised table checks the single short message StartMIDINote and StopMIDINote send on the
 * direct output for each velocity, note and channel, including out-of-range inputs that send
 * nothing.
 */
#include "midi_test_support.h"
#include "state/colours.h"

#include "midi/sounding_notes.h"

#include <gtest/gtest.h>

namespace scorvia {

using namespace colours;
namespace {

using test::MidiWindow;

// A black key must overlap the border of its white neighbours: it starts right of the left key's
// start and before the right key's start, and ends past the left key's end. Keys 0 and 87 are
// white, so k - 1 and k + 1 stay in range.
TEST(PianoKeys, StartUpGivesWhiteAndBlackKeysTheirSizesAndAHiddenDot) {
    Form1 form;
    InitPianoKeys(form);
    const auto& keys = form.piano.key;
    int white = 0, black = 0;
    for (std::size_t k = 0; k < keys.size(); ++k) {
        const PianoKey& key = keys[k];
        EXPECT_EQ(key.foreColour, key.backColour) << "the dot starts hidden on key " << k;
        EXPECT_EQ(key.FontName, "Times New Roman");
        EXPECT_EQ(key.FontSize, 24);
        EXPECT_TRUE(key.enabled);
        EXPECT_EQ(key.Value, 0);
        if (key.IsBlack) {
            ++black;
            EXPECT_EQ(key.backColour, kBlackKeyColour);
            EXPECT_EQ(key.text, "\r\n\u2022");
            EXPECT_EQ(key.width, 255);
            EXPECT_EQ(key.height, 795);
            // In front of the border between its white neighbours.
            const PianoKey& left = keys[k - 1];
            const PianoKey& right = keys[k + 1];
            EXPECT_GT(key.left, left.left);
            EXPECT_LT(key.left + key.width, right.left + right.width);
            EXPECT_LT(key.left, right.left);
            EXPECT_GT(key.left + key.width, left.left + left.width);
        } else {
            ++white;
            EXPECT_EQ(key.backColour, kWhiteKeyColour);
            EXPECT_EQ(key.text, "\r\n\r\n\u2022");
            EXPECT_EQ(key.width, 330);
            EXPECT_EQ(key.height, 1335);
        }
    }
    EXPECT_EQ(white, 52);
    EXPECT_EQ(black, 36);
    EXPECT_FALSE(keys[0].IsBlack);  // A0
    EXPECT_TRUE(keys[1].IsBlack);   // A#0
    EXPECT_FALSE(keys[39].IsBlack); // middle C
    EXPECT_FALSE(keys[87].IsBlack); // C8
    EXPECT_LE(keys[87].left + keys[87].width, 16635) << "inside the piano frame";
}

// Key 0 sounds note 21 (hex 15) and key 87 note 108 (hex 6C), so key index plus 21 is the note;
// presses send 90 with velocity 45 hex, releases 80 with 0.
TEST(PianoKeys, MouseDownSoundsTheKeyAndMouseUpReleasesIt) {
    MidiWindow window;
    InitPianoKeys(window.form);
    window.OpenDevices();
    window.driver->ClearSent();
    key_MouseDown(window.form, 0);
    EXPECT_EQ(window.form.piano.key[0].Value, 1);
    key_MouseUp(window.form, 0);
    EXPECT_EQ(window.form.piano.key[0].Value, 0) << "drawn unpressed after the release";
    key_MouseDown(window.form, 87);
    key_MouseUp(window.form, 87);
    EXPECT_EQ(window.Sent(), (std::vector<std::string>{"90 15 45", "80 15 00", "90 6C 45", "80 6C 00"}));
}

// Disabling held key 39 still lets mouse-up send its note-off but makes the next press send
// nothing. Indices -1 and 88 lie outside the 88 keys; nothing is checked after them, so they only
// have to return.
TEST(PianoKeys, DisabledKeyIgnoresThePressButAHeldKeyIsAlwaysReleased) {
    MidiWindow window;
    InitPianoKeys(window.form);
    window.OpenDevices();
    window.driver->ClearSent();
    key_MouseDown(window.form, 39);
    window.form.piano.key[39].enabled = false;
    key_MouseUp(window.form, 39);
    key_MouseDown(window.form, 39);
    EXPECT_EQ(window.Sent(), (std::vector<std::string>{"90 3C 45", "80 3C 00"}));
    key_MouseDown(window.form, -1);
    key_MouseUp(window.form, 88);
}

// No devices are opened here, so neither call sends anything.
TEST(SoundingNotes, PianoNotesNeedAnOpenOutputControl) {
    MidiWindow window;
    StartNoteEX(window.form, 39);
    StopNoteEX(window.form, 39);
    EXPECT_TRUE(window.Sent().empty());
}

// velocity goes into BuzzVelocity, start chooses StartMIDINote or StopMIDINote, and expected is
// the hex text of everything the outputs received.
struct DirectCase {
    const char* name;
    std::int16_t velocity;
    bool start;
    std::int32_t index, channel;
    std::vector<std::string> expected;
};

void PrintTo(const DirectCase& c, std::ostream* os) {
    *os << c.name;
}

class DirectNotes : public testing::TestWithParam<DirectCase> {};

// device_Click at position 0 sets up the direct output that the note is sent on.
TEST_P(DirectNotes, SendOneShortMessageOnTheDirectOutput) {
    const DirectCase& c = GetParam();
    MidiWindow window;
    device_Click(window.form, window.prompter, 0);
    window.form.BuzzVelocity = c.velocity;
    if (c.start) {
        StartMIDINote(window.form, c.index, c.channel);
    } else {
        StopMIDINote(window.form, c.index, c.channel);
    }
    EXPECT_EQ(window.Sent(), c.expected);
}

// The channel lands in the status's low four bits: channel 1 makes 91 and 81, channel 2 makes 82,
// and the click sends "99 4C 7F". Velocity 0 still sends a note-on. Note -1, note 200 and channel
// 16 fall outside MIDI's 0 to 127 notes and 0 to 15 channels, so nothing is sent.
INSTANTIATE_TEST_SUITE_P(
    Cases, DirectNotes,
    testing::Values(DirectCase{"buzzer_on", 127, true, 60, 1, {"91 3C 7F"}},
                    DirectCase{"buzzer_off", 127, false, 60, 1, {"81 3C 00"}},
                    DirectCase{"second_release_channel", 96, false, 60, 2, {"82 3C 00"}},
                    DirectCase{"silent_buzzer_volume", 0, true, 60, 1, {"91 3C 00"}},
                    DirectCase{"lower_volume", 32, true, 60, 1, {"91 3C 20"}},
                    DirectCase{"click", 127, true, kClickNote, kClickChannel, {"99 4C 7F"}},
                    DirectCase{"no_note", 127, true, -1, 9, {}},
                    DirectCase{"no_note_release", 127, false, -1, 9, {}},
                    DirectCase{"note_beyond_midi", 127, true, 200, 1, {}},
                    DirectCase{"channel_beyond_midi", 127, true, 60, 16, {}}),
    [](const testing::TestParamInfo<DirectCase>& param) { return std::string(param.param.name); });

} // namespace
} // namespace scorvia
