// The play command end to end: the printed queue of small scores, the standard MIDI file read back
// by the judge's reader, and the rendered audio.

#include "app/judge_runner.h"
#include "midi/synth/offline_render.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace scorvia {
namespace {

using Row = std::array<int, 5>; // ms, status, data1, data2, flag

const std::string kFixtures = SCORVIA_SOURCE_DIR "/tests/cli/fixtures/";

/// Runs scorvia-cli play with the arguments and reads the printed queue.
std::vector<Row> Play(const std::string& args, int* exitCode = nullptr) {
    const std::string command = std::string(SCORVIA_CLI) + " play " + args + " 2>/dev/null";
    std::vector<Row> rows;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return rows;
    }
    std::array<char, 256> line{};
    while (std::fgets(line.data(), static_cast<int>(line.size()), pipe) != nullptr) {
        Row r{};
        if (std::sscanf(line.data(),
                        "{\"ms\": %d, \"status\": %d, \"data1\": %d, \"data2\": %d, \"flag\": %d}", &r[0],
                        &r[1], &r[2], &r[3], &r[4]) == 5) {
            rows.push_back(r);
        } else {
            ADD_FAILURE() << "unexpected line: " << line.data();
        }
    }
    const int status = pclose(pipe);
    if (exitCode != nullptr) {
        *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return rows;
}

/// (ms, MIDI note) of every note-on.
std::vector<std::pair<int, int>> Onsets(const std::vector<Row>& rows) {
    std::vector<std::pair<int, int>> out;
    for (const Row& r : rows) {
        if ((r[1] & 0xF0) == 0x90) {
            out.push_back({r[0], r[2]});
        }
    }
    return out;
}

TEST(PlayCommand, ChordsOverBothStavesTiesStaccatoAccentsRestsAndDynamics) {
    // 120 quarters a minute; the right hand's G5 is tied into the second measure, rests sound nothing.
    const std::vector<Row> expected = {
        {0, 255, 9, 0, 0},        {0, 255, 3, 0, 0},      {0, 0xC5, 0, 0, 0}, // set-up
        {0, 0x95, 72, 100, 0},    {250, 0x85, 72, 0, 0},  // C5 staccato, first chord: no flag
        {0, 0x95, 48, 100, 0},    {1000, 0x85, 48, 0, 0}, // C3 + E3 in the same chord
        {0, 0x95, 52, 100, 0},    {1000, 0x85, 52, 0, 0}, //
        {500, 0x95, 76, 120, 1},  {1000, 0x85, 76, 0, 0}, // E5 accented
        {1000, 0x95, 79, 100, 1}, {2500, 0x85, 79, 0, 0}, // G5 held through its tie
        {1500, 0x95, 43, 100, 1}, {2000, 0x85, 43, 0, 0}, // G2 after the left hand's rest
        {2000, 0x95, 48, 60, 1},  {4000, 0x85, 48, 0, 0}, // the tie's end strikes nothing
        {3000, 0x95, 74, 60, 1},  {4000, 0x85, 74, 0, 0}, // D5 piano
        {3000, 255, 0, 0, 1},                             // the end of the score
    };
    EXPECT_EQ(Play(kFixtures + "play_grand.musicxml --tempo 120"), expected);
}

TEST(PlayCommand, EachHandAlone) {
    struct Case {
        const char* hands;
        std::vector<std::pair<int, int>> onsets;
        std::vector<int> flagged;
    };
    const Case cases[] = {
        {"left", {{0, 48}, {0, 52}, {1500, 43}, {2000, 48}}, {1500, 2000, 2000}},
        {"right", {{0, 72}, {500, 76}, {1000, 79}, {3000, 74}}, {500, 1000, 3000, 3000}},
        {"both",
         {{0, 72}, {0, 48}, {0, 52}, {500, 76}, {1000, 79}, {1500, 43}, {2000, 48}, {3000, 74}},
         {500, 1000, 1500, 2000, 3000, 3000}},
    };
    for (const Case& c : cases) {
        const auto rows = Play(kFixtures + "play_grand.musicxml --hands " + c.hands);
        EXPECT_EQ(Onsets(rows), c.onsets) << c.hands;
        std::vector<int> flagged;
        for (const Row& r : rows) {
            if (r[4] != 0) {
                flagged.push_back(r[0]);
            }
        }
        EXPECT_EQ(flagged, c.flagged) << c.hands;
    }
}

TEST(PlayCommand, RepeatsEndingsAndRanges) {
    struct Case {
        const char* args;
        std::vector<std::pair<int, int>> onsets;
    };
    // Whole notes: 2000 ms each at 120.
    const Case cases[] = {
        {"play_endings.musicxml", {{0, 72}, {2000, 76}, {4000, 77}}},
        {"play_endings.musicxml --repeats", {{0, 72}, {2000, 74}, {4000, 72}, {6000, 76}, {8000, 77}}},
        {"play_end_repeat.musicxml", {{0, 72}, {2000, 74}, {3000, 76}, {4000, 77}}},
        {"play_end_repeat.musicxml --repeats",
         {{0, 72}, {2000, 74}, {3000, 76}, {4000, 77}, {6000, 74}, {7000, 76}, {8000, 77}}},
        {"play_end_repeat.musicxml --measures 2-2", {{0, 74}, {1000, 76}}},
        {"play_end_repeat.musicxml --tempo 60 --measures 2-3", {{0, 74}, {2000, 76}, {4000, 77}}},
        {"play_grand.musicxml --measures 2-2", {{0, 48}, {1000, 74}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Onsets(Play(kFixtures + c.args)), c.onsets) << c.args;
    }
}

TEST(PlayCommand, BadArgumentsAndFiles) {
    const std::pair<const char*, int> cases[] = {
        {"", 2},
        {"play_grand.musicxml --tempo 0", 2},
        {"play_grand.musicxml --tempo fast", 2},
        {"play_grand.musicxml --hands three", 2},
        {"play_grand.musicxml --measures 3-1", 2},
        {"none.musicxml", 1},
    };
    for (const auto& [args, code] : cases) {
        int exitCode = -1;
        const std::string path = args[0] == '\0' ? "" : kFixtures + args;
        EXPECT_TRUE(Play(path, &exitCode).empty()) << args;
        EXPECT_EQ(exitCode, code) << args;
    }
}

std::filesystem::path TempPath(const std::string& name) {
    return std::filesystem::temp_directory_path() /
           ("scorvia_play_test_" + std::to_string(::getpid()) + name);
}

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(PlayCommand, StandardMidiFileReadsBackAtTheQueueTimes) {
    const auto smf = TempPath(".mid");
    // An odd tempo, so that milliseconds and file ticks do not line up.
    for (const char* args : {" --tempo 97 --repeats", " --tempo 240"}) {
        const auto rows = Play(kFixtures + "play_end_repeat.musicxml --smf " + smf.string() + args);
        std::vector<TimedNote> notes;
        std::string error;
        ASSERT_TRUE(ParseMidiFile(ReadBytes(smf), notes, error)) << error;
        std::vector<std::pair<int, int>> read;
        for (const TimedNote& n : notes) {
            if (n.velocity > 0) {
                read.push_back({n.timeMs, n.note});
            }
        }
        const auto queued = Onsets(rows);
        ASSERT_EQ(read.size(), queued.size()) << args;
        for (std::size_t i = 0; i < read.size(); ++i) {
            EXPECT_EQ(read[i].second, queued[i].second) << args << " note " << i;
            EXPECT_NEAR(read[i].first, queued[i].first, 1) << args << " note " << i;
        }
    }
    std::filesystem::remove(smf);
}

/// Times (ms) where the sound's level jumps: a 2 ms window louder than four times the 20 ms before
/// it, at least 100 ms after the previous onset.
std::vector<int> FindOnsets(const std::vector<float>& stereo, int rate) {
    const int window = rate / 500;
    std::vector<double> level;
    for (std::size_t i = 0; i + static_cast<std::size_t>(window) * 2 <= stereo.size(); i += window * 2) {
        double sum = 0;
        for (int k = 0; k < window; ++k) {
            const double mono = (stereo[i + k * 2] + stereo[i + k * 2 + 1]) / 2;
            sum += mono * mono;
        }
        level.push_back(std::sqrt(sum / window));
    }
    std::vector<int> onsets;
    int last = -100000;
    for (std::size_t w = 0; w < level.size(); ++w) {
        double before = 0;
        for (std::size_t k = w >= 10 ? w - 10 : 0; k < w; ++k) {
            before += level[k];
        }
        before /= 10;
        const int ms = static_cast<int>(w * 2);
        if (level[w] > 0.002 && level[w] > 4 * before + 1e-4 && ms - last >= 100) {
            onsets.push_back(ms);
            last = ms;
        }
    }
    return onsets;
}

TEST(PlayCommand, RenderedAudioSoundsAtTheQueueTimes) {
    const auto wav = TempPath(".wav");
    const auto rows = Play(kFixtures + "play_end_repeat.musicxml --tempo 150 --wav " + wav.string());
    std::vector<float> stereo;
    int rate = 0;
    std::string error;
    ASSERT_TRUE(ReadWav(wav.string(), stereo, rate, error)) << error;
    std::filesystem::remove(wav);
    EXPECT_EQ(rate, 44100);
    double peak = 0;
    for (float s : stereo) {
        peak = std::max(peak, static_cast<double>(std::abs(s)));
    }
    EXPECT_GT(peak, 0.01) << "not silent";
    const auto found = FindOnsets(stereo, rate);
    const auto queued = Onsets(rows);
    ASSERT_EQ(found.size(), queued.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        EXPECT_NEAR(found[i], queued[i].first, 15) << "note " << i;
    }
}

// A write that fails (here: a file size limit of 0) leaves the file that was there as it was, and no
// partial file beside it.
TEST(CliOutputs, AFailedWriteKeepsTheFileThatWasThere) {
    const std::string score = kFixtures + "play_end_repeat.musicxml";
    const struct {
        const char* name;
        std::string args; ///< the command with `OUT` for the output file
    } cases[] = {
        {"play --smf", "play " + score + " --smf OUT"},
        {"render -o", "render " + score + " -o OUT"},
        {"generate -o", "generate --grade 1 --seed 3 -o OUT"},
    };
    const auto dir = TempPath("_outputs");
    std::filesystem::create_directories(dir);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto out = dir / "kept";
        std::ofstream(out) << "a good file\n";
        std::string args = c.args;
        args.replace(args.find("OUT"), 3, out.string());
        // The shell ignores the signal the limit raises, so the write fails with an error instead.
        const std::string command =
            "trap '' XFSZ; ulimit -f 0; " + std::string(SCORVIA_CLI) + " " + args + " >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
        const auto bytes = ReadBytes(out);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "a good file\n");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1) << "a partial file is left";
        // Without the limit the same command replaces it.
        ASSERT_EQ(std::system((std::string(SCORVIA_CLI) + " " + args + " >/dev/null 2>&1").c_str()), 0);
        const auto written = ReadBytes(out);
        EXPECT_GT(written.size(), 40u);
        EXPECT_NE(std::string(written.begin(), written.end()), "a good file\n");
    }
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace scorvia
