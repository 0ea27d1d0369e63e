#pragma once

#include "state/control.h"
#include "state/engraving.h"
#include "state/midi_session.h"
#include "state/run_options.h"
#include "state/run_state.h"
#include "state/score.h"
#include "state/score_view.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace scorvia {

/// What is painted over the score picture and not recorded in the display list: the note a click
/// points at, the measure box it hit, and an ornament's close-up. Boxes are Picture2 pixels
/// {left, top, right, bottom}. Releasing the button clears it.
struct ScoreOverlay {
    bool noteShown = false;
    std::array<std::int32_t, 4> noteBox{};
    std::string noteName; ///< step and alteration, "F#", "Bb", "C##"
    bool measureShown = false;
    std::array<std::int32_t, 4> measureBox{};
    std::int32_t closeUpInsert = -1;         ///< index into the insert table, -1 = no close-up
    std::int32_t closeUpX = 0, closeUpY = 0; ///< the close-up's origin in Picture2 pixels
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
    std::string FilePath;    ///< address of the score to load
    std::string CommandLine; ///< the program's command line (a level number or a file)
    std::string AppPath;     ///< the application folder
    std::string ServerBase;  ///< folder or http(s) URL above "/xml/"

    // --- owned sub-states: the loaded score, the practice run and its options -------------
    Score score;
    RunState run;
    RunOptions options;

    // --- score view and engraving results -------------------------------------------------
    ScoreView view;
    Engraving engraving;

    // --- window variables ----------------------------------------------------------------
    bool Activated = false;
    bool CanQuit = true;
    std::int16_t QuitAttempts = 0;
    bool TraceEnabled = false;
    bool ScoreShown = false;
    /// Set by every load: the next engraving of the whole score takes the score's tempo.
    bool ApplyScoreTempo = false;
    bool PanelWanted = true;
    bool DragInProgress = false; ///< the score is being dragged: the run timer does not replay
    std::int16_t LevelNumber = 0;

    // options
    KeyDisplay KeysMode = KeyDisplay::KeysAndPlayed;
    std::int16_t BuzzVelocity = 127;
    std::int16_t BuzzLevel = 3; ///< 0 silent .. 3 loudest
    bool PianoShown = false;
    bool MetronomeOn = false;
    bool PlaybackActive = false;
    std::int16_t CountIn = 0; ///< half-beat ticks of the count-in still to come
    bool ClickPhase = false;  ///< the next metronome tick strikes the click
    std::int16_t MetronomeFrame = 0;
    std::int64_t Timer1Ticks = 0; ///< half-beat ticks since the tempo was set, for exact intervals
    bool OpenDevicesOnStart = true;
    bool NoStatsAfterRun = false;
    std::int32_t BaseTickInterval = 150;
    std::array<ImageId, 4> MetronomeImages{ImageId::MetronomeCentre, ImageId::MetronomeRight,
                                           ImageId::MetronomeCentre, ImageId::MetronomeLeft};

    // measure range and pointing
    bool RangeSet = true;
    std::array<std::int32_t, 4>
        SavedRange{}; ///< start/end measure, start/end ordinal while the whole score shows
    bool ArmStart = false;
    bool ArmEnd = false;
    bool MeasureBoxesReady = false;
    std::int32_t VSliderMargin = 30;
    std::int32_t LoadWidth = 14865;
    std::int16_t PointedMeasure = 0; ///< measure box last clicked, 0 = none
    float LastDragY = 0;             ///< last mouse y of a drag, 0 = none
    std::int16_t PointedKey = -1;    ///< key sounded by a click on a note, -1 = none
    bool HandPointer = false;        ///< the pointer over the score is the hand
    ScoreOverlay overlay;
    /// Picture1's size in pixels at the last engraving: the hit boxes are in its pixels.
    std::array<std::int32_t, 2> EngravedPictureSize{0, 0};

    /// The MIDI note of the computer keyboard's Z key (the octave its rows play).
    std::int32_t KeyboardBase = 48;
    /// The help page is on show over the score.
    bool HelpShown = false;

    // --- controls ------------------------------------------------------------------------
    std::string Caption = "Scorvia 4.0";
    std::int32_t Width = 14865, Height = 8040; ///< twips
    std::uint32_t BackColour = 0;              ///< the window's background (the buzzer flashes it red)
    bool KeyPreview = true;
    bool Enabled = true;      ///< the reader disables the window while it runs
    bool BusyPointer = false; ///< the hourglass
    TimerState Timer1{250, false}, Timer2{50, true}, Timer3{10, false};

    /// The vertical toolbar, positions 1..19 at indexes 0..18.
    std::array<ToolbarButton, 19> ToolbarMus{};

    // images and labels of the control panel; `picture` is the image-list number
    Control imgStart, imgStop, imgPlayMusic, imgOptions, imgMode, imgSession, imgHand, imgOrnament, imgRepeat,
        imgMeasReset, imgBuzzVol, imgStat, imgPiano, imgPianoClose, Image6, Image7, Image8, imgMetronome,
        imgOpenTotals, imgCloseTotals, imgTitle;
    Control lblScore, lblRhythm, lblNotes, lblCorrect, lblWrong, lblNotesInMusic, lblNotesPlayed,
        lblNotesDiff, lblQuit, lblPage, lblStartMeas, lblEndMeas, lblMeasStart, lblMeasEnd;
    Control VScroll1, txtTempo;
    // frames and pictures placed by Resize
    Control Picture1, Picture2, fraVSlide, PictureSlide, imgVSlide, fraPanel, fraPianoBase, fraPiano,
        ProgressBar1, fraTitle, fraScores, fraOptions, fraTotals;
    std::int32_t VSliderPos = 0;
    std::int32_t ProgressValue = 0, ProgressMax = 0;

    // --- MIDI devices and the on-screen piano ---------------------------------------------
    MidiSession midi;
    PianoState piano;
};

} // namespace scorvia
