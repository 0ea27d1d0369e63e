#pragma once

#include "app/control.h"
#include "model/practice_range.h"
#include "model/run_tables.h"
#include "model/score_tables.h"

#include <array>
#include <cstdint>
#include <string>

namespace scorvia {

/// Practice modes and hand choices as the toolbar stores them.
enum : std::int16_t {
    kModeLearn = 23,
    kModePlay = 24,
    kModeGuide = 46,
    kHandsTogether = 17,
    kLeftHand = 18,
    kRightHand = 19,
    kKeysAndPlayed = 53,
    kKeysOnly = 31,
    kPlayedOnly = 32,
    kKeysNeither = 33,
};

/// The main window's state: every value the window keeps and a model of every control its
/// behaviour touches. Procedures change it; the widget layer paints it. Start values are those the
/// window has after Load.
struct Form1 {
    // --- program-wide values -------------------------------------------------------------
    std::int16_t TwipsPerPixel = 15;
    bool ScoreLoaded = false;
    bool UpdateAsked = false;
    std::string NewLine = "\r\n";
    std::string FilePath;        ///< address of the score to load
    std::string CommandLine;     ///< the program's command line (a level number or a file)
    std::string AppPath;         ///< the application folder
    std::string ServerBase;      ///< folder or http(s) URL above "/xml/"

    // --- score model ---------------------------------------------------------------------
    ScoreTables score;
    PracticeRange range;
    RunTables run;

    // --- window variables ----------------------------------------------------------------
    bool Activated = false;
    bool CanQuit = true;
    std::int16_t QuitAttempts = 0;
    bool TraceEnabled = false;
    bool ScoreShown = false;
    bool ApplyScoreTempo = false;
    bool RunActive = false;
    bool Stopped = false;
    bool EndOfMusic = false;
    bool RunFinished = false;
    bool Silenced = true;
    bool PanelWanted = true;
    bool ChordClean = true;
    bool ChordInError = false;
    bool SecondPass = false;
    std::int16_t LevelNumber = 0;

    // options
    std::int16_t Mode = kModeLearn;
    bool GuideMode = false;
    std::int16_t HandMode = kHandsTogether;
    bool PlayOrnaments = false;
    bool PlayRepeats = false;
    bool ShowKeys = true;
    bool ShowPlayed = true;
    std::int16_t KeysMode = kKeysAndPlayed;
    std::int16_t BuzzVelocity = 127;
    std::int16_t BuzzLevel = 39;
    bool PianoShown = false;
    bool MetronomeOn = false;
    bool PlaybackActive = false;
    bool OpenDevicesOnStart = true;
    bool NoStatsAfterRun = false;
    std::int32_t BaseTickInterval = 150;
    std::array<std::int16_t, 4> MetronomeImages{12, 13, 12, 11};

    // measure range and pointing
    bool RangeSet = true;
    bool ArmStart = false;
    bool ArmEnd = false;
    bool MeasureBoxesReady = false;
    std::int32_t VSliderMargin = 30;
    std::int32_t LoadWidth = 14865;

    // --- controls ------------------------------------------------------------------------
    std::string Caption = "Scorvia 4.0";
    std::int32_t Width = 14865, Height = 8040; ///< twips
    std::uint32_t BackColour = 0;              ///< the window's background (the buzzer flashes it red)
    TimerState Timer1, Timer2, Timer3;
};

} // namespace scorvia
