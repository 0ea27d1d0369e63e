/*
 * Tests the software synthesizer and the WAV export. FluidSynthDevice is created with no audio
 * output, fed raw MIDI bytes through Send and rendered offline in blocks. The root mean square of
 * each block is compared with silence or an audible threshold. The tests cover note on and
 * release, the buzzer voice and click, malformed messages, mapper openings sharing one
 * synthesizer, and library logging routed to the MIDI log sink. The last test forks a child under
 * a file size limit to check that a failing WriteWav keeps the earlier file and leaves no .part
 * file.
 */
#include "midi/midi_log.h"
#include "midi/sounding_notes.h"
#include "midi/synth/fluid_synth_device.h"
#include "midi/synth/offline_render.h"
#include "midi/system_midi_driver.h"

#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace scorvia {
namespace {

// Frames per second used to turn milliseconds into frame counts; 50 ms is 44100 * 50 / 1000 = 2205
// frames.
constexpr int kRate = 44100;

// Root mean square of the next `ms` milliseconds the synthesizer renders.
double RenderRms(FluidSynthDevice& synth, int ms) {
    // Integer division: 20 ms gives 882 frames. Each call renders the following frames, so
    // successive calls move forward through the sound.
    const int frames = kRate * ms / 1000;
    std::vector<float> left(static_cast<std::size_t>(frames)), right(static_cast<std::size_t>(frames));
    synth.Render(left.data(), right.data(), frames);
    double sum = 0;
    for (int i = 0; i < frames; ++i) {
        // Both channels are averaged to mono before squaring.
        const double mono = (left[static_cast<std::size_t>(i)] + right[static_cast<std::size_t>(i)]) / 2;
        sum += mono * mono;
    }
    return std::sqrt(sum / frames);
}

void Send(FluidSynthDevice& synth, std::vector<std::uint8_t> bytes) {
    synth.Send(bytes.data(), bytes.size());
}

// With startAudio off no audio device is opened and sound exists only through Render; Create can
// return null, so each test asserts the pointer first.
std::shared_ptr<FluidSynthDevice> OfflineSynth() {
    FluidSynthDevice::Options options;
    options.startAudio = false;
    return FluidSynthDevice::Create(options);
}

// Well above the synthesizer's silence (below 1e-6 with nothing playing): about -50 dBFS.
constexpr double kAudible = 0.003;

// The returned path must already be canonical: not a symlink and equal to its canonical form.
TEST(Synth, FindsTheGeneralMidiSoundFontByItsRealPath) {
    const auto path = FindGeneralMidiSoundFont();
    ASSERT_TRUE(path.has_value()) << "scripts/setup installs timgm6mb-soundfont";
    EXPECT_FALSE(std::filesystem::is_symlink(*path));
    EXPECT_EQ(std::filesystem::canonical(*path).string(), *path);
}

// The first 20 ms after release must still exceed a tenth of the threshold, and after twenty more
// 100 ms blocks the level must be under a hundredth of that.
TEST(Synth, NoteOnSoundsAndNoteOffLetsItDecay) {
    auto synth = OfflineSynth();
    ASSERT_TRUE(synth);
    EXPECT_LT(RenderRms(*synth, 50), 1e-6) << "silent before any note";
    Send(*synth, {0x90, 60, 100});
    const double held = RenderRms(*synth, 300);
    EXPECT_GT(held, kAudible);
    Send(*synth, {0x80, 60, 0});
    const double justReleased = RenderRms(*synth, 20);
    EXPECT_GT(justReleased, kAudible / 10) << "a release fades rather than cuts";
    double later = 0;
    for (int i = 0; i < 20; ++i) {
        later = RenderRms(*synth, 100);
    }
    EXPECT_LT(later, justReleased / 100) << "two seconds after the release it has died away";
}

// After 100 ms of the note, a note-on with velocity 0 on the same key must fade to under a
// hundredth of the threshold within two seconds, as a note-off would.
TEST(Synth, NoteOnWithVelocityZeroReleasesLikeANoteOff) {
    auto synth = OfflineSynth();
    ASSERT_TRUE(synth);
    Send(*synth, {0x90, 60, 100});
    RenderRms(*synth, 100);
    Send(*synth, {0x90, 60, 0});
    double later = 0;
    for (int i = 0; i < 20; ++i) {
        later = RenderRms(*synth, 100);
    }
    EXPECT_LT(later, kAudible / 100);
}

// Each rendering loop lets the previous note die away before the next measure. Status 99 with note
// 21 stays silent while kClickNote sounds; the first velocity-0 send releases it, and after a
// second of decay a repeat must leave the block silent.
TEST(Synth, BuzzerVoiceAndClickAreAudibleButNote21OfTheKitIsNot) {
    auto synth = OfflineSynth();
    ASSERT_TRUE(synth);
    Send(*synth, {0xC1, 0x1D}); // the buzzer voice: program 29 on channel index 1
    Send(*synth, {0x91, 60, 127});
    EXPECT_GT(RenderRms(*synth, 50), kAudible);
    Send(*synth, {0x81, 60, 0});
    for (int i = 0; i < 30; ++i) {
        RenderRms(*synth, 100);
    }

    Send(*synth, {0x99, 21, 127}); // what a click on note 21 would be: no sound in the kit
    EXPECT_LT(RenderRms(*synth, 100), 1e-6);
    Send(*synth, {0x99, static_cast<std::uint8_t>(kClickNote), 127});
    EXPECT_GT(RenderRms(*synth, 100), kAudible);
    Send(*synth, {0x99, static_cast<std::uint8_t>(kClickNote), 0}); // the silent buzzer volume
    for (int i = 0; i < 10; ++i) {
        RenderRms(*synth, 100);
    }
    Send(*synth, {0x99, static_cast<std::uint8_t>(kClickNote), 0});
    EXPECT_LT(RenderRms(*synth, 100), 1e-6) << "velocity 0 is a release: silent";
}

// Nothing is asserted after the sends: malformed, truncated, undefined and empty messages need
// only be accepted and a render to follow. AudioDriver is empty because no audio was started.
TEST(Synth, AcceptsEveryKindOfMessageWithoutAnAudioDevice) {
    auto synth = OfflineSynth();
    ASSERT_TRUE(synth);
    EXPECT_EQ(synth->AudioDriver(), "");
    const std::vector<std::vector<std::uint8_t>> messages{{0xA0, 60, 10},
                                                          {0xB0, 7, 100},
                                                          {0xB0, 123, 0},
                                                          {0xC0, 200},
                                                          {0xD0, 5},
                                                          {0xE0, 0, 64},
                                                          {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7},
                                                          {0xF0, 1},
                                                          {0xFF},
                                                          {0xF8},
                                                          {0xF4},
                                                          {0x12, 0x34},
                                                          {0x90},
                                                          {0xF0, 0xF7},
                                                          {}};
    for (const auto& message : messages) {
        synth->Send(message.data(), message.size());
    }
    RenderRms(*synth, 10);
}

// A voice sent through one mapper opening and a note through the other sound together only if both
// reach the single synthesizer that driver.Synth() renders.
TEST(Synth, MapperOpeningsShareOneSynthesizer) {
    SystemMidiDriver::Options options;
    options.startAudio = false;
    options.api = SystemMidiDriver::Api::Alsa; // no system devices needed here
    SystemMidiDriver driver(options);
    EXPECT_EQ(driver.OutputName(-1), "MIDI Mapper");
    auto control = driver.OpenOutput(-1);
    auto direct = driver.OpenOutput(-1);
    ASSERT_TRUE(control.connection && direct.connection);
    const std::uint8_t voice[] = {0xC1, 0x1D};
    const std::uint8_t on[] = {0x91, 60, 100};
    direct.connection->Send(voice, 2);
    control.connection->Send(on, 3);
    EXPECT_GT(RenderRms(*driver.Synth(), 100), kAudible);
}

// A missing sound font makes Create fail; the failure must leave at least one sink line starting
// "fluidsynth: " and nothing on captured stderr. The sink is reset before checking so later tests
// log normally.
TEST(Synth, LogsThroughTheMidiLogNotStderr) {
    std::mutex mutex;
    std::vector<std::string> lines;
    SetMidiLogSink([&](MidiLogLevel, const std::string& text) {
        std::lock_guard<std::mutex> guard(mutex);
        lines.push_back(text);
    });
    testing::internal::CaptureStderr();
    FluidSynthDevice::Options options;
    options.startAudio = false;
    options.soundFont = "/nonexistent/none.sf2";
    EXPECT_EQ(FluidSynthDevice::Create(options), nullptr);
    const std::string stderrText = testing::internal::GetCapturedStderr();
    SetMidiLogSink(nullptr);
    EXPECT_EQ(stderrText, "");
    bool fromFluid = false;
    for (const auto& line : lines) {
        fromFluid = fromFluid || line.rfind("fluidsynth: ", 0) == 0;
    }
    EXPECT_TRUE(fromFluid);
}

} // namespace
} // namespace scorvia

namespace scorvia {
namespace {

// A write cut short (here by a file size limit, as a full disk would) must leave the file that was
// there before: the export replaces it only once the new one is complete.
TEST(WavExport, AWriteThatFailsHalfWayKeepsTheFileThatWasThere) {
    // A fixed folder under the system temp path, removed when the test ends.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "scorvia_wav_export_test";
    std::filesystem::create_directories(dir);
    const std::string target = (dir / "take.wav").string();
    {
        std::ofstream old(target, std::ios::binary | std::ios::trunc);
        old << "the player's earlier export";
    }
    // The write runs in a forked child so the 4096-byte size limit and ignored SIGXFSZ affect only
    // it; with the signal ignored, writing past the limit fails instead of ending the process. The
    // child exits 0 when WriteWav reports failure, 1 when it claims success.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        const std::vector<float> samples(48000 * 2, 0.25f);
        std::string error;
        _exit(WriteWav(target, samples, 48000, error) ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the cut-short write was reported as written";
    std::ifstream in(target, std::ios::binary);
    const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "the player's earlier export");
    // No .part file may remain beside the target after the failed write.
    EXPECT_FALSE(std::filesystem::exists(target + ".part"));
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace scorvia
