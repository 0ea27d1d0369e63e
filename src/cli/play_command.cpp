/*
 * Implements the play command. It parses options, loads and engraves the score as notes does,
 * applies the hand, repeat, ornament and measure-range choices to the form, and builds the
 * playback queue at the chosen tempo. Every queued message is printed as a JSON line before any
 * file is written, so stdout is complete even when writing the MIDI or WAV file fails. The queue
 * is converted once to queued MIDI messages, and that one list feeds both the standard MIDI file
 * writer and the offline renderer.
 */
#include "cli/play_command.h"

#include "app/engrave_score.h"
#include "app/playback_control.h"
#include "cli/notes_command.h"
#include "cli/output_file.h"
#include "midi/smf_writer.h"
#include "midi/synth/offline_render.h"
#include "state/form1.h"

#include <charconv>
#include <iostream>

namespace scorvia {

namespace {

// The specific complaint is printed first, then the general usage lines; the returned 2 becomes
// the exit code.
int Usage(const std::string& why) {
    std::cerr
        << "scorvia-cli play: " << why << "\n"
        << "usage: scorvia-cli play FILE [--tempo BPM] [--repeats] [--hands both|left|right] [--ornaments]\n"
           "                         [--measures FIRST-LAST] [--smf OUT.mid] [--wav OUT.wav] [--server "
           "BASE]\n";
    return 2;
}

// An empty string field means that option was not given.
struct Options {
    std::string file, server, smf, wav;
    double tempo = 0; ///< 0: the tempo box's value
    Hand hands = Hand::Both;
    bool repeats = false, ornaments = false, hasMeasures = false;
    int firstMeasure = 0, lastMeasure = 0;
};

// Accepts "FIRST-LAST" as two plain decimal numbers, so "3-8" gives first 3 and last 8. Searching
// for the dash from index 1 skips a leading sign. "-3-8" therefore splits at index 2, parses first
// as -3 and fails the first >= 0 check.
bool ParseMeasures(const std::string& text, int& first, int& last) {
    const auto dash = text.find('-', 1);
    if (dash == std::string::npos) {
        return false;
    }
    auto a = std::from_chars(text.data(), text.data() + dash, first);
    auto b = std::from_chars(text.data() + dash + 1, text.data() + text.size(), last);
    // Each parse must consume its whole part, so "3x-8" and "3-8x" fail. Since 0 <= first <= last
    // <= 32767, the int16 casts in PlayCommand keep both values exact.
    return a.ec == std::errc{} && a.ptr == text.data() + dash && b.ec == std::errc{} &&
           b.ptr == text.data() + text.size() && first >= 0 && last >= first && last <= 32767;
}

// Returns an empty string on success, or otherwise the message for the first bad argument, which
// stops parsing.
std::string ParseOptions(const std::vector<std::string>& args, Options& o) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as this option's value and advances i past it; returns false
        // when the option is the last argument.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--tempo") {
            // The scroll bar's own limits are 40..260; anything a person might type is taken.
            int bpm = 0;
            // The whole value must be digits. For an empty value, from_chars leaves ptr at the end
            // and bpm at 0, so the range check rejects it. An overflowing value such as
            // "99999999999" also leaves bpm at 0 and is rejected.
            if (!value(v) || std::from_chars(v.data(), v.data() + v.size(), bpm).ptr != v.data() + v.size() ||
                bpm < 1 || bpm > 1000) {
                return "--tempo needs beats per minute (1 to 1000)";
            }
            o.tempo = bpm;
        } else if (a == "--server") {
            if (!value(o.server))
                return "--server needs a folder or address";
        } else if (a == "--smf") {
            if (!value(o.smf))
                return "--smf needs a file";
        } else if (a == "--wav") {
            if (!value(o.wav))
                return "--wav needs a file";
        } else if (a == "--hands") {
            if (!value(v))
                return "--hands needs both, left or right";
            if (v == "both")
                o.hands = Hand::Both;
            else if (v == "left")
                o.hands = Hand::Left;
            else if (v == "right")
                o.hands = Hand::Right;
            else
                return "unknown hand choice '" + v + "'";
        } else if (a == "--repeats") {
            o.repeats = true;
        } else if (a == "--ornaments") {
            o.ornaments = true;
        } else if (a == "--measures") {
            if (!value(v) || !ParseMeasures(v, o.firstMeasure, o.lastMeasure))
                return "--measures needs FIRST-LAST";
            o.hasMeasures = true;
        } else if (o.file.empty() && !a.empty() && a.rfind("--", 0) != 0) {
            o.file = a;
        } else {
            return "unexpected argument '" + a + "'";
        }
    }
    return o.file.empty() ? "no score given" : "";
}

} // namespace

int PlayCommand(const std::vector<std::string>& args, const std::string& appFolder) {
    Options o;
    if (std::string why = ParseOptions(args, o); !why.empty()) {
        return Usage(why);
    }
    Form1 form;
    form.AppPath = appFolder;
    form.ServerBase = o.server;
    if (!LoadForNotes(form, o.file, std::cerr)) {
        return 1;
    }
    // The engraving pass gives score notes their durations, measures and the repeat table.
    EngraveScore(form, true);
    form.options.HandMode = o.hands;
    form.options.PlayRepeats = o.repeats;
    form.options.PlayOrnaments = o.ornaments;
    if (o.hasMeasures) {
        // The ordinal bounds are set to 0 and ScoreLastOrdinal, the full span the range allows, so
        // only the two measure numbers come from the option.
        form.score.range.RangeStartMeasure = static_cast<std::int16_t>(o.firstMeasure);
        form.score.range.RangeEndMeasure = static_cast<std::int16_t>(o.lastMeasure);
        form.score.range.RangeStartOrdinal = 0;
        form.score.range.RangeEndOrdinal = form.score.range.ScoreLastOrdinal;
    }
    // A tempo of 0 means --tempo was not given, so the form's own tempo is used.
    const double tempo = o.tempo > 0 ? o.tempo : TempoOfForm(form);
    const PlaybackQueue queue = BuildQueueForForm(form, tempo);

    std::ios::sync_with_stdio(false);
    for (const PlaybackMessage& m : queue.messages) {
        // The byte fields are widened to int so they print as numbers rather than as characters.
        std::cout << "{\"ms\": " << m.timeMs << ", \"status\": " << int{m.status}
                  << ", \"data1\": " << int{m.data1} << ", \"data2\": " << int{m.data2}
                  << ", \"flag\": " << m.flag << "}\n";
    }
    std::cout.flush();
    const std::vector<QueuedMidiMessage> queued = ToQueuedMessages(queue.messages);
    if (!o.smf.empty()) {
        // The MIDI file's tempo is the form clock's quarters per minute at the chosen tempo.
        const auto bytes = WriteStandardMidiFile(queued, ClockOfForm(form, tempo).quartersPerMinute);
        std::string error;
        if (!cli::WriteOutputFile(
                o.smf, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error)) {
            std::cerr << "scorvia-cli play: cannot write " << o.smf << ": " << error << "\n";
            return 1;
        }
    }
    if (!o.wav.empty()) {
        std::string error;
        const std::vector<float> samples = RenderQueue(queued, error);
        // An empty sample vector counts as a failed render, and error then holds RenderQueue's
        // message.
        if (samples.empty() || !WriteWav(o.wav, samples, kRenderRate, error)) {
            std::cerr << "scorvia-cli play: " << error << "\n";
            return 1;
        }
    }
    // Even when both files were written, the run ends with 1 if any earlier write to stdout
    // failed.
    return std::cout ? 0 : 1;
}

} // namespace scorvia
