/*
 * RunFixture loads a score, sets the mode and clicks Start in its constructor, so each test begins
 * inside a running run; guide mode is set exactly when the mode is Mode::Guide. On and Off feed
 * ProcessNotes with one shared clock that advances 100 ms per call, and Off sends velocity 0.
 * Expected reads back the keys of the chord the run awaits, and Marks reads a note's two pass
 * marks.
 */
#pragma once

#include "app/run_control.h"
#include "app/run_view.h"
#include "fake_host.h"

#include <gtest/gtest.h>

namespace scorvia::testing {

/// A window with a hand-made score and a started run.
struct RunFixture {
    Form1 f;
    FakeHost host;
    std::int32_t clock = 0;

    explicit RunFixture(const std::vector<TestNote>& notes, Mode mode = Mode::Learn) {
        LoadTestScore(f, notes);
        f.options.Mode = mode;
        f.options.GuideMode = mode == Mode::Guide;
        imgStart_Click(f, host);
    }
    void On(int note) { ProcessNotes(f, host, note, 80, clock += 100); }
    void Off(int note) { ProcessNotes(f, host, note, 0, clock += 100); }
    void Tap(int note) {
        On(note);
        Off(note);
    }
    std::pair<int, int> Marks(int note) const {
        return {f.score.Notes[note].MarkPass1, f.score.Notes[note].MarkPass2};
    }
    std::vector<int> Expected() const {
        std::vector<int> keys;
        for (const auto& s : f.run.ExpectedNotes) {
            if (s[0] >= 0) {
                keys.push_back(s[0] + 21);
            }
        }
        return keys;
    }
};

} // namespace scorvia::testing
