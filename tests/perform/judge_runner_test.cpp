/*
 * Tests the judge runner's inputs and runs. ParseEventText and ParseMidiFile both turn a recording
 * into time-sorted note events, where velocity 0 is a release; on a bad input each returns false
 * with a message. RunJudge feeds those events to a loaded score on a simulated clock and returns
 * whether the run finished. JudgeJson then reports the counts, marks and timings as JSON text.
 */
#include "app/judge_runner.h"
#include "run_helpers.h"

namespace scorvia::testing {
namespace {

// Lines read "<ms> on <note> <velocity>" or "<ms> off <note>", with # comments and blank lines
// skipped. The bad lines are a missing velocity, a non-numeric time, an unknown word, note 300, a
// negative time and an off line with a velocity.
TEST(JudgeRunner, EventTextIsParsedAndBadLinesNamed) {
    std::vector<TimedNote> events;
    std::string error;
    ASSERT_TRUE(
        ParseEventText("# warm-up\n500 on 60 90\n\n900 off 60  # lift\n100 on 62 1\n", events, error));
    ASSERT_EQ(events.size(), 3u);
    // The 100 ms line comes last in the text, yet it is first after parsing, because events are
    // sorted by time.
    EXPECT_EQ(events[0].timeMs, 100); // in time order
    EXPECT_EQ(events[2].velocity, 0);
    for (const char* bad :
         {"10 on 60", "x on 60 5", "10 up 60 5", "10 on 300 5", "-5 off 60", "10 off 60 7"}) {
        events.clear();
        EXPECT_FALSE(ParseEventText(bad, events, error)) << bad;
        EXPECT_NE(error.find("line 1"), std::string::npos) << bad;
    }
}

// Wraps one track in a single-track file whose header carries the given division. The track length
// goes out as four bytes, most significant first, so a 24-byte track is written 0, 0, 0, 24.
std::vector<std::uint8_t> Smf(std::vector<std::uint8_t> track, std::uint16_t division = 480) {
    std::vector<std::uint8_t> b = {'M',
                                   'T',
                                   'h',
                                   'd',
                                   0,
                                   0,
                                   0,
                                   6,
                                   0,
                                   0,
                                   0,
                                   1,
                                   static_cast<std::uint8_t>(division >> 8),
                                   static_cast<std::uint8_t>(division)};
    const auto n = static_cast<std::uint32_t>(track.size());
    for (std::uint8_t c : {'M', 'T', 'r', 'k'}) {
        b.push_back(c);
    }
    for (int s = 24; s >= 0; s -= 8) {
        b.push_back(static_cast<std::uint8_t>(n >> s));
    }
    b.insert(b.end(), track.begin(), track.end());
    return b;
}

// The third event comes at 1500 ms: 500 ms for the first quarter at 120 bpm, plus 1000 ms for the
// second quarter after the change to 60 bpm.
TEST(JudgeRunner, MidiFileFollowsTheTempoMapAndRunningStatus) {
    // 120 bpm, note 60 on at 0, off after a quarter (running status), tempo to 60 bpm, note 62 a quarter
    // later.
    std::vector<std::uint8_t> track = {0x00, 0x90, 60,   100,  0x83, 0x60, 60,   0, // running status off
                                       0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40,    // 1,000,000 us/quarter
                                       0x83, 0x60, 0x90, 62,   80,   0x00, 0xFF, 0x2F, 0x00};
    std::vector<TimedNote> events;
    std::string error;
    ASSERT_TRUE(ParseMidiFile(Smf(track), events, error)) << error;
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].timeMs, 0);
    EXPECT_EQ(events[1].timeMs, 500);
    EXPECT_EQ(events[1].velocity, 0);
    EXPECT_EQ(events[2].timeMs, 1500);
}

TEST(JudgeRunner, MalformedMidiFilesAreRefused) {
    std::vector<std::vector<std::uint8_t>> bad = {
        {},
        {'M', 'T', 'h', 'd'},
        Smf({0x00, 0x90, 60}),               // truncated event
        Smf({0x00, 60, 100}),                // data byte without a status
        Smf({0xFF, 0xFF, 0xFF, 0xFF, 0x7F}), // time longer than four bytes
        Smf({0x00, 0xFF, 0x01, 0x7F, 'a'}),  // meta event longer than the track
        Smf({0x00, 0x90, 60, 100}, 0xE728),  // SMPTE timing
    };
    // Every malformed file must both fail and leave a non-empty message.
    for (const auto& bytes : bad) {
        std::vector<TimedNote> events;
        std::string error;
        EXPECT_FALSE(ParseMidiFile(bytes, events, error));
        EXPECT_FALSE(error.empty());
    }
}

// C and D are played cleanly. F is struck before E, then E is played, and E's mark of 2 is the
// wrong one. The intervals are milliseconds per tick between chord starts: (500 − 100) / 48 = 8
// and (1000 − 500) / 48 = 10, in integer division.
TEST(JudgeRunner, WholeRunOnASimulatedClock) {
    Form1 f;
    FakeHost host;
    LoadTestScore(f, {{0, 60}, {48, 62}, {96, 64}});
    std::vector<TimedNote> events = {{100, 60, 90}, {400, 60, 0}, {500, 62, 90},  {800, 62, 0},
                                     {900, 65, 90}, {950, 65, 0}, {1000, 64, 90}, {1300, 64, 0}};
    JudgeOutcome o = RunJudge(f, host, events);
    EXPECT_TRUE(o.runFinished);
    EXPECT_EQ(host.Count("ShowTimeAccuracy"), 1);
    std::string json = JudgeJson(f, o);
    // The wrong note before E's release makes E wrong; it is then played and the run ends. E
    // played again after the wrong note is no extra note.
    EXPECT_NE(json.find("\"correct\":2,\"wrong\":1,\"played\":4,\"difference\":0"), std::string::npos)
        << json;
    EXPECT_NE(json.find("\"marks\":[[1,0],[1,0],[2,0]]"), std::string::npos) << json;
    EXPECT_NE(json.find("\"TimeIntervals\":[0,8,10],\"TimePositions\":[1,2,"), std::string::npos) << json;
    EXPECT_NE(json.find("\"runFinished\":true"), std::string::npos);
}

// Only the first of two notes is played, so the run never finishes. The runner gives up at or
// after 10 s and leaves the run stopped.
TEST(JudgeRunner, ARunNobodyFinishesStopsAfterTenSeconds) {
    Form1 f;
    FakeHost host;
    LoadTestScore(f, {{0, 60}, {48, 62}});
    JudgeOutcome o = RunJudge(f, host, {{100, 60, 90}, {200, 60, 0}});
    EXPECT_FALSE(o.runFinished);
    EXPECT_GE(o.endMs, 10000);
    EXPECT_TRUE(f.run.Stopped);
}

} // namespace
} // namespace scorvia::testing
