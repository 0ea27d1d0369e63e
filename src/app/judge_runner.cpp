/*
 * Replays a list of timed notes against a practice run on a simulated millisecond clock, then
 * writes the result as JSON. RunJudge starts the run through the start button's procedure. It
 * interleaves run-timer ticks with the note events in time order, then lets the timer run on past
 * the last event. JudgeJson reads the marks, counters and timing arrays that the run left in the
 * form, so it describes a run only after RunJudge.
 */
#include "app/judge_runner.h"

#include "app/run_control.h"
#include "app/run_view.h"
#include "model/json_text.h"
#include "perform/chord_advance.h"

#include <algorithm>
#include <sstream>

namespace scorvia {

namespace {

// Simulated milliseconds of ticks after the last event, giving the run time to end by itself.
constexpr std::int32_t kTailMs = 10000;

// Writes at most count values as a JSON array; a shorter vector just closes the array early.
template <typename T>
void AppendArray(std::ostringstream& out, const std::vector<T>& values, std::size_t count) {
    out << '[';
    for (std::size_t i = 0; i < count && i < values.size(); ++i) {
        out << (i ? "," : "") << values[i];
    }
    out << ']';
}

} // namespace

JudgeOutcome RunJudge(Form1& f, WindowHost& host, std::vector<TimedNote> events) {
    // A stable sort keeps notes with equal times in their given order, so a chord's notes at 500
    // ms reach ProcessNotes as listed.
    std::stable_sort(events.begin(), events.end(),
                     [](const TimedNote& a, const TimedNote& b) { return a.timeMs < b.timeMs; });
    JudgeOutcome outcome;
    imgStart_Click(f, host);
    // A refused start returns the default outcome: not finished, end time 0.
    if (!f.run.RunActive) {
        return outcome;
    }
    std::int64_t now = 0;
    // The interval is read again after every tick because Timer2_Timer changes it, for example to
    // 50 ms while buzzing. The max(1, …) keeps an interval of 0 from stalling the clock.
    std::int64_t nextTick = std::max(1, f.Timer2.interval);
    // Fires every tick due at or before until, and stops early once the run is stopped.
    auto tickUntil = [&](std::int64_t until) {
        while (nextTick <= until && !f.run.Stopped) {
            now = nextTick;
            Timer2_Timer(f, host);
            nextTick = now + std::max(1, f.Timer2.interval);
        }
    };
    for (const TimedNote& e : events) {
        tickUntil(e.timeMs);
        if (f.run.Stopped) {
            break;
        }
        // now follows the event, so the tail counts from the later of the last tick and the last
        // event.
        now = e.timeMs;
        ProcessNotes(f, host, e.note, e.velocity, e.timeMs);
    }
    const std::int64_t lastEvent = events.empty() ? 0 : events.back().timeMs;
    tickUntil(std::max(now, lastEvent) + kTailMs);
    // This is computed before the forced stop below, so only a run that ended inside the
    // simulation counts as finished.
    outcome.runFinished = f.run.Stopped && !f.run.RunActive;
    outcome.endMs = static_cast<std::int32_t>(std::min<std::int64_t>(now, INT32_MAX));
    if (f.run.RunActive) {
        imgStop_Click(f, host); // the player walked away: the run is stopped as the stop button would
    }
    return outcome;
}

std::string JudgeJson(const Form1& f, const JudgeOutcome& outcome) {
    const MarkCounts c = CountMarks(f.score);
    std::ostringstream out;
    out << "{\"correct\":" << c.correct << ",\"wrong\":" << c.wrong << ",\"played\":" << f.run.NotesPlayed
        << ",\"difference\":" << ExtraNotes(f.run, f.options, c)
        << ",\"score\":" << JsonString(f.lblScore.text) << ",\"notes\":" << JsonString(f.lblNotes.text)
        << ",\"runFinished\":" << (outcome.runFinished ? "true" : "false") << ",\"marks\":[";
    for (std::int32_t i = 0; i < f.score.NoteCount; ++i) {
        const NoteRecord& r = f.score.Notes[i];
        out << (i ? "," : "") << '[' << r.MarkPass1 << ',' << r.MarkPass2 << ']';
    }
    out << "],\"HeldRatioPass1\":[";
    for (std::int32_t i = 0; i < f.score.NoteCount; ++i) {
        out << (i ? "," : "") << f.score.Notes[i].HeldRatioPass1;
    }
    out << "],\"TimeIntervals\":";
    // Only the first ChordsDone entries of the timing arrays belong to the run; a negative count
    // writes empty arrays.
    const auto done = static_cast<std::size_t>(std::max(0, f.run.ChordsDone));
    AppendArray(out, f.run.TimeIntervals, done);
    out << ",\"TimePositions\":";
    AppendArray(out, f.run.TimePositions, done);
    out << '}';
    return out.str();
}

} // namespace scorvia
