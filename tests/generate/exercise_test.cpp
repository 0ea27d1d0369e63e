// Every grade over many seeds: the rules of the music on the composed exercise, then the written
// document loaded, engraved and played back exactly through a judged practice run.
#include "app/engrave_score.h"
#include "app/judge_runner.h"
#include "app/playback_control.h"
#include "app/score_loader.h"
#include "fake_host.h"
#include "generate/generate.h"
#include "layout/layout_render_checks.h"
#include "midi/smf_writer.h"
#include "model/score_document.h"
#include "perform/chord_advance.h"
#include "state/form1.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace scorvia::generate {
namespace {

/// Seeds per grade. Fifty keep the whole check well under a minute under the sanitizers.
constexpr int kSeeds = 50;

// Generation failures are reported with their error text, but the test goes on with the exercise
// that was returned.
GeneratedExercise Make(int grade, std::uint64_t seed) {
    GenerateOptions o;
    o.grade = grade;
    o.seed = seed;
    GeneratedExercise ex;
    std::string error;
    EXPECT_TRUE(GenerateExercise(BuiltInGrades(), o, ex, error)) << error;
    return ex;
}

// Returns the highest MIDI pitch, or -1 when the event has no pitches.
int Top(const MusicEvent& e) {
    int top = -1;
    for (const auto& p : e.pitches) {
        top = std::max(top, p.Midi());
    }
    return top;
}

// Returns the lowest MIDI pitch, or 999 when the event has no pitches.
int Bottom(const MusicEvent& e) {
    int bottom = 999;
    for (const auto& p : e.pitches) {
        bottom = std::min(bottom, p.Midi());
    }
    return bottom;
}

// Returns the first event whose half-open span from start to End() holds t, or null when none
// does.
const MusicEvent* At(const std::vector<MusicEvent>& events, int t) {
    for (const auto& e : events) {
        if (e.start <= t && t < e.End()) {
            return &e;
        }
    }
    return nullptr;
}

/// Consecutive octaves or fifths between the right hand's top and the left hand's bottom, over
/// every moment either hand strikes.
int ParallelPerfects(const Exercise& ex) {
    int found = 0;
    // The previous pair is declared outside the measure loop, so motion across a barline is
    // compared too.
    int topBefore = -1, bottomBefore = -1;
    for (const auto& m : ex.measures) {
        std::set<int> onsets;
        for (const auto& hand : m.hands) {
            for (const auto& e : hand) {
                onsets.insert(e.start);
            }
        }
        for (int t : onsets) {
            const MusicEvent* top = At(m.hands[0], t);
            const MusicEvent* bottom = At(m.hands[1], t);
            // A missing event or a rest in either hand breaks the chain, so intervals on either
            // side of it are never compared.
            if (!top || !bottom || top->IsRest() || bottom->IsRest()) {
                topBefore = bottomBefore = -1;
                continue;
            }
            const int a = Top(*top), b = Bottom(*bottom);
            // Only moves in both voices count; a held pitch in either voice is not parallel
            // motion.
            if (topBefore >= 0 && a != topBefore && b != bottomBefore) {
                const int before = (topBefore - bottomBefore) % 12, now = (a - b) % 12;
                // Intervals compare modulo 12. 72 over 60 then 74 over 62 are both 0, octaves, and
                // count once; 67 over 60 then 69 over 62 are both 7, fifths.
                found += before == now && (now == 0 || now == 7);
            }
            topBefore = a;
            bottomBefore = b;
        }
    }
    return found;
}

void CheckMusic(const GradeRow& gradeRow, const Exercise& ex) {
    EXPECT_NE(std::find(gradeRow.keys.begin(), gradeRow.keys.end(), ex.key), gradeRow.keys.end());
    EXPECT_NE(std::find(gradeRow.times.begin(), gradeRow.times.end(), ex.time), gradeRow.times.end());
    // kDivisions is units per quarter, so 3/4 gives 3 * 4 * kDivisions / 4, three quarters' worth.
    EXPECT_EQ(ex.measureUnits, ex.time.beats * 4 * kDivisions / ex.time.beatType);
    const int low[2] = {gradeRow.rhLow, gradeRow.lhLow};
    const int high[2] = {gradeRow.rhHigh, gradeRow.lhHigh};
    int outsideKey = 0;
    for (std::size_t m = 0; m < ex.measures.size(); ++m) {
        SCOPED_TRACE("measure " + std::to_string(m + 1));
        for (int h = 0; h < 2; ++h) {
            const auto& events = ex.measures[m].hands[h];
            int at = 0;
            for (std::size_t i = 0; i < events.size(); ++i) {
                const MusicEvent& e = events[i];
                // Events of a hand follow each other with no gap or overlap from unit 0.
                EXPECT_EQ(e.start, at) << "hand " << h;
                at = e.End();
                // A measure rest must stand alone in its hand; its length is checked only by the
                // measure total.
                if (e.measureRest) {
                    EXPECT_EQ(events.size(), 1u);
                    continue;
                }
                // A triplet takes two thirds of its written value, so a 12-unit value counts 8.
                EXPECT_EQ(e.units, e.triplet ? e.value.Units() * 2 / 3 : e.value.Units());
                EXPECT_TRUE(e.IsRest() ? gradeRow.AllowsRest(e.value) : gradeRow.AllowsNote(e.value))
                    << "hand " << h << " value " << e.value.type << (e.value.dotted ? "." : "");
                EXPECT_TRUE(!e.triplet || gradeRow.tripletPercent > 0);
                if (e.tieStart) {
                    ASSERT_LT(i + 1 < events.size() ? i + 1 : 0, events.size() + 1);
                    const MusicEvent& next =
                        i + 1 < events.size() ? events[i + 1] : ex.measures[m + 1].hands[h].front();
                    EXPECT_TRUE(next.tieStop);
                    EXPECT_EQ(next.pitches, e.pitches);
                    EXPECT_GT(gradeRow.tiePercent, 0);
                }
                for (const auto& p : e.pitches) {
                    EXPECT_GE(p.Midi(), low[h]);
                    EXPECT_LE(p.Midi(), high[h]);
                    // Out-of-key pitches are only counted; they fail the check just for grades
                    // whose accidentalPercent is 0.
                    outsideKey += !InKey(ex.key, p.Midi());
                }
            }
            EXPECT_EQ(at, ex.measureUnits) << "hand " << h; // every measure exactly full
        }
    }
    if (gradeRow.accidentalPercent == 0) {
        EXPECT_EQ(outsideKey, 0);
    }
    // The close: V to I, the tune and the bass on the tonic.
    const auto& last = ex.measures.back();
    EXPECT_EQ(last.harmony.back().root, 0);
    if (ex.measures.size() >= 2) {
        EXPECT_EQ(ex.measures[ex.measures.size() - 2].harmony.back().root, 4);
    }
    // The melody ends on degree 0. Unless the other hand has a measure rest, that hand's last
    // event must also have degree 0 as its first pitch.
    const auto& tune = last.hands[static_cast<int>(last.melodyHand)];
    ASSERT_FALSE(tune.empty());
    EXPECT_EQ(Degree(ex.key, tune.back().pitches.back().step), 0);
    const auto& other = last.hands[1 - static_cast<int>(last.melodyHand)];
    if (!other.front().measureRest) {
        EXPECT_EQ(Degree(ex.key, other.back().pitches.front().step), 0);
    }
    EXPECT_EQ(ParallelPerfects(ex), 0);
}

TEST(Exercise, EveryGradeKeepsItsRulesAndSeedsGiveDifferentMusic) {
    for (int grade = 1; grade <= 8; ++grade) {
        const GradeRow& gradeRow = BuiltInGrades()[static_cast<std::size_t>(grade - 1)];
        std::set<std::vector<int>> tunes;
        for (int seed = 1; seed <= kSeeds; ++seed) {
            SCOPED_TRACE("grade " + std::to_string(grade) + " seed " + std::to_string(seed));
            const GeneratedExercise ex = Make(grade, static_cast<std::uint64_t>(seed));
            CheckMusic(gradeRow, ex.exercise);
            std::vector<int> notes;
            for (const auto& m : ex.exercise.measures) {
                for (const auto& hand : m.hands) {
                    for (const auto& e : hand) {
                        // Rests count as their negative length and notes as top pitch times 1000
                        // plus length, so a top of 60 lasting 12 units gives 60012.
                        notes.push_back(e.IsRest() ? -e.units : Top(e) * 1000 + e.units);
                    }
                }
            }
            tunes.insert(notes);
            if (::testing::Test::HasFailure()) {
                return; // one broken exercise says enough
            }
        }
        // Every seed of a grade must produce a different list, so fifty seeds give fifty distinct
        // tunes.
        EXPECT_EQ(tunes.size(), static_cast<std::size_t>(kSeeds)) << "grade " << grade;
    }
}

/// Loads the document as the window does and runs the engraving pass.
bool Load(Form1& form, const std::string& xml) {
    // The parsed document is stored and the score flagged loaded before ReadLoadedScore runs, and
    // EngraveScore runs after it on the same form.
    LoadedDocument loaded = ParseMusicXml(xml, true);
    if (!loaded) {
        ADD_FAILURE() << loaded.error.reason;
        return false;
    }
    form.score.Document = loaded.document;
    form.ScoreLoaded = true;
    LocalDocumentSource source;
    ReadLoadedScore(form, source, nullptr);
    EngraveScore(form, true);
    return true;
}

/// The exercise's own playback, as `play --smf` writes it and `judge --midi` reads it back.
std::vector<TimedNote> ExactRendition(const Form1& form) {
    // The queue built at the form's tempo is written as a Standard MIDI File and parsed back. The
    // judge therefore receives the notes after that file round trip, and a parse failure is
    // reported.
    const double tempo = TempoOfForm(form);
    const PlaybackQueue queue = BuildQueueForForm(form, tempo);
    const std::vector<std::uint8_t> smf =
        WriteStandardMidiFile(ToQueuedMessages(queue.messages), ClockOfForm(form, tempo).quartersPerMinute);
    std::vector<TimedNote> events;
    std::string error;
    EXPECT_TRUE(ParseMidiFile(smf, events, error)) << error;
    return events;
}

TEST(Exercise, EveryGradeLoadsEngravesAndAnExactRunIsJudgedAllCorrect) {
    for (int grade = 1; grade <= 8; ++grade) {
        for (int seed = 1; seed <= kSeeds; ++seed) {
            SCOPED_TRACE("grade " + std::to_string(grade) + " seed " + std::to_string(seed));
            const GeneratedExercise ex = Make(grade, static_cast<std::uint64_t>(seed));
            // Each mode gets a fresh form, so marks from one run cannot reach the other.
            for (Mode mode : {Mode::Learn, Mode::Play}) {
                Form1 form;
                ASSERT_TRUE(Load(form, ex.xml));
                // The reader sees what was composed: every pitch at its onset.
                std::multiset<std::pair<std::int32_t, int>> composed, read;
                for (std::size_t m = 0; m < ex.exercise.measures.size(); ++m) {
                    for (const auto& hand : ex.exercise.measures[m].hands) {
                        for (const auto& e : hand) {
                            for (const auto& p : e.pitches) {
                                // Composed onsets convert to 48 ticks per quarter. In 3/4, measure
                                // index 1 at unit 0 gives 3 * kDivisions * 48 / kDivisions = 144.
                                const auto ticks = static_cast<std::int32_t>(
                                    (static_cast<int>(m) * ex.exercise.measureUnits + e.start) * 48 /
                                    kDivisions);
                                composed.insert({ticks, p.Midi()});
                            }
                        }
                    }
                }
                for (std::int32_t i = 0; i < form.score.NoteCount; ++i) {
                    // Adding 21 to KeyIndex gives back the MIDI pitch. Both sides are multisets,
                    // so doubled pitches must match in number.
                    read.insert({form.score.Notes[i].StartTime, form.score.Notes[i].KeyIndex + 21});
                }
                ASSERT_EQ(read, composed);

                if (mode == Mode::Learn) {
                    // What the layout pass placed reads well: heads on their staves, onsets in
                    // order and apart, systems filled. Thirteen measures of 3/8 fit on a line.
                    scorvia::testing::CheckReadable(*scorvia::testing::Render(form.score.Document), 16);
                }

                // The run starts stopped, with no devices opened on start, and window requests go
                // to the FakeHost.
                form.run.Stopped = true;
                form.options.Mode = mode;
                form.OpenDevicesOnStart = false;
                testing::FakeHost host;
                const JudgeOutcome outcome = RunJudge(form, host, ExactRendition(form));
                EXPECT_TRUE(outcome.runFinished) << "mode " << static_cast<int>(mode);
                // An exact rendition must leave no extra notes counted against the run.
                EXPECT_EQ(ExtraNotes(form.run, form.options, CountMarks(form.score)), 0)
                    << "mode " << static_cast<int>(mode);
                int judged = 0;
                for (std::int32_t i = 0; i < form.score.NoteCount; ++i) {
                    const NoteRecord& n = form.score.Notes[i];
                    // No note may be marked 2. Every note except a tie stop must be marked 1; tie
                    // stops may stay unmarked.
                    EXPECT_NE(n.MarkPass1, 2) << "note " << i << " mode " << static_cast<int>(mode);
                    judged += n.MarkPass1 == 1;
                    if (!n.IsTieStop) {
                        EXPECT_EQ(n.MarkPass1, 1) << "note " << i << " mode " << static_cast<int>(mode);
                    }
                }
                // At least one note must have been judged, so a run that judged nothing fails.
                EXPECT_GT(judged, 0);
            }
            if (::testing::Test::HasFailure()) {
                return;
            }
        }
    }
}

} // namespace
} // namespace scorvia::generate
