/*
 * Stands in for the window in tests. Each logged WindowHost request becomes a string in calls,
 * MIDI note starts and stops go to two (note, channel) lists, and message boxes are logged and
 * answered from a queue. LoadTestScore fills a Score's note and position tables from TestNote
 * values. Its Form1 overload adds an 88-key piano at rest and marks a score loaded with no run in
 * progress.
 */
#pragma once

#include "state/form1.h"
#include "state/window_host.h"

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

namespace scorvia::testing {

/// A window host that records what the procedures ask for and answers message boxes from a script.
class FakeHost : public WindowHost, public Prompter {
public:
    std::vector<std::string> calls;
    std::vector<std::string> messages;                  ///< texts of message boxes shown
    std::deque<PromptAnswer> answers;                   ///< scripted answers; Yes/Ok when empty
    std::vector<std::pair<int, int>> notesOn, notesOff; ///< (note, channel) on the direct output

    // The host is its own Prompter, so message boxes asked of prompter() reach MessageBox below.
    Prompter& prompter() override { return *this; }
    PromptAnswer MessageBox(const std::string& text, const std::string&, PromptButtons buttons,
                            PromptIcon) override {
        messages.push_back(text);
        // Scripted answers are used first in, first out. Once they run out, a Yes/No box gets Yes
        // and any other box gets Ok.
        if (!answers.empty()) {
            PromptAnswer a = answers.front();
            answers.pop_front();
            return a;
        }
        return buttons == PromptButtons::YesNo ? PromptAnswer::Yes : PromptAnswer::Ok;
    }
    void DrawMusic(bool whole) override { calls.push_back(whole ? "DrawMusic(true)" : "DrawMusic(false)"); }
    void ReplayDisplayList(bool, bool) override { calls.push_back("Replay"); }
    // Marked-note redraws, picture copies and range display updates are accepted but leave no
    // entry in calls.
    void RedrawMarkedNote(std::int32_t, std::uint32_t) override {}
    void CopyPicture() override {}
    void ClearPicture(std::uint32_t) override { calls.push_back("ClearPicture"); }
    void PaintTitle() override { calls.push_back("PaintTitle"); }
    void DrawSliderTrack() override { calls.push_back("DrawSliderTrack"); }
    void OpenDirectOutput() override { calls.push_back("OpenDirectOutput"); }
    void CloseDirectOutput() override { calls.push_back("CloseDirectOutput"); }
    void SendBuzzerVoice() override { calls.push_back("SendBuzzerVoice"); }
    void StartMIDINote(std::int32_t i, std::int32_t c) override { notesOn.emplace_back(i, c); }
    void StopMIDINote(std::int32_t i, std::int32_t c) override { notesOff.emplace_back(i, c); }
    void OpenMidiIn() override { calls.push_back("OpenMidiIn"); }
    void CloseMidiIn() override { calls.push_back("CloseMidiIn"); }
    void OpenMidiOut() override { calls.push_back("OpenMidiOut"); }
    void CloseMidiOut() override { calls.push_back("CloseMidiOut"); }
    void SetInputEvents(bool on) override { calls.push_back(on ? "InputEvents(on)" : "InputEvents(off)"); }
    void ShowSplash() override { calls.push_back("ShowSplash"); }
    void ShowMidiDialog() override { calls.push_back("ShowMidiDialog"); }
    void ShowTimeAccuracy() override { calls.push_back("ShowTimeAccuracy"); }
    void ShowDirectory() override { calls.push_back("ShowDirectory"); }
    void StartPlayback() override { calls.push_back("StartPlayback"); }
    void UpdateRangeDisplay() override {}
    void CloseWindow() override { calls.push_back("CloseWindow"); }
    void ShowProgress() override { calls.push_back("ShowProgress"); }
    void HoldOffScreenSaver() override { calls.push_back("HoldOffScreenSaver"); }

    // Only exact matches count, so "DrawMusic(true)" and "DrawMusic(false)" are told apart.
    int Count(const std::string& call) const {
        int n = 0;
        for (const auto& c : calls) {
            n += c == call;
        }
        return n;
    }
};

/// One note of a hand-made score: onset (ticks), MIDI note, measure, staff 1 = right hand.
struct TestNote {
    std::int32_t start;
    int midi;
    int measure = 1;
    int staff = 1;
    std::int32_t duration = 48;
    bool tieStop = false;
};

/// Fills the score tables as the reader and the engraving would for these notes (note index order
/// as given), with the whole score as the practice range.
inline void LoadTestScore(Score& s, const std::vector<TestNote>& notes) {
    const auto n = static_cast<std::int32_t>(notes.size());
    s.NoteCount = n;
    // Notes keeps at least one record even for an empty list, while each position table has
    // exactly one entry per note.
    s.Notes.assign(std::max<std::size_t>(notes.size(), 1), NoteRecord{});
    s.PositionStart.assign(n, 0);
    s.PositionNote.assign(n, 0);
    s.PositionSystemTop.assign(n, 0);
    s.SkipPosition.assign(n, false);
    s.RightHandPosition.assign(n, false);
    s.ChordOnsets = {0};
    std::vector<std::int32_t> order(n);
    for (std::int32_t i = 0; i < n; ++i) {
        NoteRecord& r = s.Notes[i];
        r.StartTime = notes[i].start;
        // KeyIndex counts from MIDI 21, so MIDI 60 becomes key 39.
        r.KeyIndex = static_cast<std::int16_t>(notes[i].midi - 21);
        r.MeasureNumber = static_cast<std::int16_t>(notes[i].measure);
        r.Staff = static_cast<std::int16_t>(notes[i].staff);
        r.Duration = notes[i].duration;
        r.IsTieStop = notes[i].tieStop;
        s.PositionStart[i] = r.StartTime;
        order[i] = i;
    }
    // Positions are the notes sorted by onset. stable_sort keeps the given index order among notes
    // that share an onset.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::int32_t a, std::int32_t b) { return notes[a].start < notes[b].start; });
    for (std::int32_t p = 0; p < n; ++p) {
        const TestNote& t = notes[order[p]];
        s.PositionNote[p] = order[p];
        s.SkipPosition[p] = t.tieStop;
        s.RightHandPosition[p] = t.staff == 1;
        // ChordOnsets starts with 0 and gains each new onset once, since equal onsets sit next to
        // each other after sorting. Onsets 0, 0, 48, 96 give {0, 48, 96}; a first onset of 24
        // gives {0, 24}.
        if (t.start != s.ChordOnsets.back()) {
            s.ChordOnsets.push_back(t.start);
        }
    }
    s.range = PracticeRange{};
    s.range.RangeStartMeasure = 1;
    s.range.ScoreFirstMeasure = 1;
    // The range end grows to cover each note's measure and onset, and the score's last measure and
    // ordinal copy it.
    for (const TestNote& t : notes) {
        s.range.RangeEndMeasure =
            std::max<std::int16_t>(s.range.RangeEndMeasure, static_cast<std::int16_t>(t.measure));
        s.range.RangeEndOrdinal = std::max(s.range.RangeEndOrdinal, t.start);
    }
    s.range.ScoreLastMeasure = s.range.RangeEndMeasure;
    s.range.ScoreLastOrdinal = s.range.RangeEndOrdinal;
}

/// The same for the window: the score, an idle piano and no run.
inline void LoadTestScore(Form1& f, const std::vector<TestNote>& notes) {
    LoadTestScore(f.score, notes);
    for (int k = 0; k < 88; ++k) {
        static const bool kBlackInOctave[12] = {false, true,  false, false, true,  false,
                                                true,  false, false, true,  false, true};
        PianoKey& key = f.piano.key[k];
        // The pattern repeats every 12 keys from A0, so key 1 (A sharp 0) and key 4 (C sharp 1)
        // are black.
        key.IsBlack = kBlackInOctave[k % 12]; // key 0 is A0
        // Setting the fore colour equal to the back colour leaves every key showing its resting
        // colour.
        key.backColour = key.IsBlack ? 0x000000 : 0xFFFFFF;
        key.foreColour = key.backColour;
    }
    f.ScoreLoaded = true;
    f.run.Stopped = true;
}

} // namespace scorvia::testing
