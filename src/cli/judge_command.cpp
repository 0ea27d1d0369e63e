/*
 * Judges a recorded performance against a score from the command line. The options name the score
 * and exactly one performance, either an event text file or a MIDI file. The performance bytes are
 * read through a local document source and parsed into timed notes. The score is loaded and
 * engraved as the window would do it, the run options are set from the flags, and RunJudge plays
 * the events through a headless host. The judgement JSON is then extended with the figures from
 * RateLastRun and printed as one line; a PNG of the timing views is written first when asked for.
 */
#include "cli/judge_command.h"

#include "app/engrave_score.h"
#include "app/headless_host.h"
#include "app/judge_runner.h"
#include "app/time_accuracy.h"
#include "cli/engrave_commands.h"
#include "cli/notes_command.h"
#include "cli/output_file.h"
#include "model/document_source.h"
#include "state/form1.h"
#include "ui/time_pictures.h"

#include <charconv>
#include <cmath>
#include <iostream>
#include <optional>
#include <type_traits>

namespace scorvia {

namespace {

int Usage(const std::string& why = {}) {
    if (!why.empty()) {
        std::cerr << "scorvia-cli judge: " << why << "\n";
    }
    std::cerr
        << "usage: scorvia-cli judge FILE (--events EVENTS | --midi PERF.mid) [--mode learn|play|guide]\n"
           "                          [--hands both|left|right] [--repeats] [--ornaments]\n"
           "                          [--measures FIRST-LAST] [--tempo BPM] [--stats-png OUT.png]\n"
           "                          [--server BASE]\n";
    return 2;
}

// The dash is searched from index 1, so a leading minus on FIRST is not taken as the separator;
// "-2-5" then fails the check first >= 0. "3-8" gives 3 and 8, while "8-3" fails last >= first.
// The cap of 32767 keeps both values within the int16 casts used when the range is set.
bool ParseMeasures(const std::string& text, int& first, int& last) {
    const auto dash = text.find('-', 1);
    if (dash == std::string::npos) {
        return false;
    }
    auto a = std::from_chars(text.data(), text.data() + dash, first);
    auto b = std::from_chars(text.data() + dash + 1, text.data() + text.size(), last);
    return a.ec == std::errc{} && a.ptr == text.data() + dash && b.ec == std::errc{} &&
           b.ptr == text.data() + text.size() && first >= 0 && last >= first && last <= 32767;
}

bool ParseTempo(const std::string& text, int& tempo) {
    auto r = std::from_chars(text.data(), text.data() + text.size(), tempo);
    // The whole text must be the number. "90bpm" and "0" are both refused.
    return r.ec == std::errc{} && r.ptr == text.data() + text.size() && tempo >= 1 && tempo <= 32767;
}

std::string Number(double value) {
    return FigureText(value);
}

// An absent value prints as JSON null. Integers are printed in full, and other types go through
// FigureText.
template <typename T> std::string Number(const std::optional<T>& value) {
    if (!value) {
        return "null";
    }
    if constexpr (std::is_integral_v<T>) {
        return std::to_string(*value);
    } else {
        return FigureText(*value);
    }
}

/// The figures of the time accuracy window and the main window's labels after the rating.
std::string TimingJson(const Form1& f, const TimingFigures& t) {
    std::string out = "{\"pulse\":" + std::to_string(t.pulse);
    out += ",\"rhythmAccuracy\":" + Number(t.rhythmAccuracy);
    // The note-value accuracy is truncated, not rounded, to two decimals before it is formatted:
    // 0.8765 becomes 0.87.
    out += ",\"noteValueAccuracy\":" + Number(std::floor(t.noteValues.accuracy * 100.0) / 100.0);
    out += ",\"staccatoHits\":" + std::to_string(t.noteValues.staccatoHits);
    out += ",\"staccatoMisses\":" + std::to_string(t.noteValues.staccatoMisses);
    out += ",\"staccatoHitRate\":" + Number(t.noteValues.staccatoHitRate);
    out += ",\"goalTempo\":" + std::to_string(t.tempo.goalTempo);
    out += ",\"tempoPlayed\":" + Number(t.tempo.tempoPlayed);
    out += ",\"tempoDifference\":" + Number(t.tempo.tempoDifference);
    out += ",\"tempoAccuracy\":" + Number(t.tempo.tempoAccuracy);
    // The three label texts go into the JSON as they stand, with no quoting.
    out += ",\"lblRhythm\":" + f.lblRhythm.text;
    out += ",\"lblNotes\":" + f.lblNotes.text;
    out += ",\"lblScore\":" + f.lblScore.text;
    return out + "}";
}

/// Both views of the time accuracy window at the window's size, one above the other.
bool WriteStatsPicture(const Form1& f, const TimingFigures& t, const std::string& path) {
    constexpr int kViewWidth = 881, kViewHeight = 369, kMaxWidth = 32000;
    // The application object only has to outlive the image drawing and the write. It is null when
    // the program already has one.
    auto app = cli::MakeApp();
    const QImage image =
        TimeViewsImage(TimeViewData{LastRunTiming(f), &f.score, t.pulse}, kViewWidth, kViewHeight, kMaxWidth);
    std::string error;
    if (!cli::WriteOutputPng(path, image, error)) {
        std::cerr << "scorvia-cli judge: cannot write " << path << ": " << error << "\n";
        return false;
    }
    return true;
}

/// The performance file, refused like a score when it is not a regular file or is too large (a
/// device or /dev/zero would never end).
bool ReadPerformance(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& why) {
    LocalDocumentSource source;
    const FetchResult fetched = source.Fetch(path);
    // The fetch's reason becomes the caller's error text. The bytes are copied out only on
    // success.
    if (fetched.status != FetchStatus::Ok) {
        why = fetched.reason;
        return false;
    }
    bytes.assign(fetched.bytes.begin(), fetched.bytes.end());
    return true;
}

struct Options {
    std::string file, events, midi, server, statsPng;
    int tempo = 0; ///< 0: the tempo box as loading leaves it
    Mode mode = Mode::Learn;
    Hand hands = Hand::Both;
    bool repeats = false, ornaments = false, hasMeasures = false;
    int firstMeasure = 0, lastMeasure = 0;
};

/// Reads the options; an empty string means they are fine.
std::string ParseOptions(const std::vector<std::string>& args, Options& o) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // The lambda takes the next argument by advancing i, so the loop does not see it again. It
        // returns false when the option is the last word.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--events") {
            if (!value(o.events))
                return "--events needs a file";
        } else if (a == "--midi") {
            if (!value(o.midi))
                return "--midi needs a file";
        } else if (a == "--server") {
            if (!value(o.server))
                return "--server needs a folder or address";
        } else if (a == "--mode") {
            if (!value(v))
                return "--mode needs learn, play or guide";
            if (v == "learn")
                o.mode = Mode::Learn;
            else if (v == "play")
                o.mode = Mode::Play;
            else if (v == "guide")
                o.mode = Mode::Guide;
            else
                return "unknown mode '" + v + "'";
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
        } else if (a == "--tempo") {
            if (!value(v) || !ParseTempo(v, o.tempo))
                return "--tempo needs beats per minute, 1 to 32767";
        } else if (a == "--stats-png") {
            if (!value(o.statsPng))
                return "--stats-png needs a file";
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
    if (o.file.empty())
        return "no score given";
    // This check fails both when neither performance option is given and when both are.
    if (o.events.empty() == o.midi.empty())
        return "give exactly one of --events and --midi";
    return {};
}

} // namespace

int JudgeCommand(const std::vector<std::string>& args, const std::string& appFolder) {
    Options o;
    if (std::string why = ParseOptions(args, o); !why.empty()) {
        return Usage(why);
    }
    std::vector<TimedNote> events;
    std::string error;
    std::vector<std::uint8_t> bytes;
    // ParseOptions guarantees exactly one of the two options is set, so an empty events path means
    // the MIDI file was given.
    const std::string& perf = o.events.empty() ? o.midi : o.events;
    if (!ReadPerformance(perf, bytes, error)) {
        std::cerr << "scorvia-cli judge: cannot read " << perf << ": " << error << "\n";
        return 1;
    }
    const bool parsed =
        o.events.empty()
            ? ParseMidiFile(bytes, events, error)
            : ParseEventText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                             events, error);
    if (!parsed) {
        std::cerr << "scorvia-cli judge: " << perf << ": " << error << "\n";
        return 1;
    }

    Form1 form;
    form.AppPath = appFolder;
    form.ServerBase = o.server;
    form.VScroll1.text = "120"; // the tempo box at start-up; loading may preset it from the score
    form.txtTempo.text = form.VScroll1.text;
    if (!LoadForNotes(form, o.file, std::cerr)) {
        return 1;
    }
    // The reader gave the notes their keys, durations and measures; the engraving still finds their
    // signs (staccato, accents), the repeat table, the time signature and the tempo box, as a load
    // in the window does.
    EngraveScore(form, true);
    form.run.Stopped = true;
    form.options.Mode = o.mode;
    form.options.GuideMode = o.mode == Mode::Guide;
    // No devices and no playback here: the guide mode is judged like the play mode.
    form.OpenDevicesOnStart = false;
    form.options.HandMode = o.hands;
    form.options.PlayRepeats = o.repeats;
    form.options.PlayOrnaments = o.ornaments;
    // A measure range limits the measures but still spans every ordinal, from 0 to
    // ScoreLastOrdinal.
    if (o.hasMeasures) {
        form.score.range.RangeStartMeasure = static_cast<std::int16_t>(o.firstMeasure);
        form.score.range.RangeEndMeasure = static_cast<std::int16_t>(o.lastMeasure);
        form.score.range.RangeStartOrdinal = 0;
        form.score.range.RangeEndOrdinal = form.score.range.ScoreLastOrdinal;
    }
    // The tempo flag is applied after loading and engraving, so it overrides any tempo they
    // preset. A tempo of 0 keeps that preset.
    if (o.tempo > 0) {
        form.VScroll1.text = std::to_string(o.tempo);
        form.txtTempo.text = form.VScroll1.text;
    }
    HeadlessHost host(form);
    JudgeOutcome outcome = RunJudge(form, host, std::move(events));
    // Only the first host message is printed. The run counts as never started when nothing
    // happened: it did not finish, played no notes, is not active, completed no chords and
    // recorded no intervals. Only that case exits with 1; otherwise the judgement is still
    // printed.
    if (!host.messages.empty()) {
        std::cerr << "scorvia-cli judge: " << host.messages.front() << "\n";
        if (!outcome.runFinished && form.run.NotesPlayed == 0 && !form.run.RunActive &&
            form.run.ChordsDone == 0 && form.run.TimeIntervals.empty()) {
            return 1; // the run never started
        }
    }
    // The judgement as the run left it, then what opening the time accuracy window adds.
    std::string json = JudgeJson(form, outcome);
    // The rating comes before TimingJson, which reads the labels the rating leaves behind.
    const TimingFigures timing = RateLastRun(form);
    // The last character of the judgement text is dropped and treated as its closing brace. The
    // timing object can then be added as one more member before the object is closed again.
    json.pop_back();
    json += ",\"timing\":" + TimingJson(form, timing) + "}";
    // The picture is written before anything is printed, so a failed write exits with 1 and leaves
    // standard output empty.
    if (!o.statsPng.empty() && !WriteStatsPicture(form, timing, o.statsPng)) {
        return 1;
    }
    std::cout << json << "\n";
    return std::cout ? 0 : 1;
}

} // namespace scorvia
