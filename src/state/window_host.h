#pragma once

#include "state/prompter.h"

#include <cstdint>
#include <vector>

namespace scorvia {

// Only passed through here; the MIDI layer defines it.
struct QueuedMidiMessage;

/// What the window's procedures ask of the world beyond the window state: the engraving and its
/// view, the MIDI devices, the dialogs. The program implements it over the real subsystems; tests
/// use a recording fake. Called on the window thread only.
class WindowHost {
public:
    virtual ~WindowHost() = default;

    virtual Prompter& prompter() = 0;

    // engraving and view
    virtual void DrawMusic(bool fWholeScore) = 0;
    virtual void ReplayDisplayList(bool skipMarked, bool force) = 0;
    virtual void RedrawMarkedNote(std::int32_t note, std::uint32_t colour) = 0;
    virtual void CopyPicture() = 0;                      ///< Picture2 shows Picture1's image
    virtual void ClearPicture(std::uint32_t colour) = 0; ///< Picture1 cleared to a background colour
    virtual void PaintTitle() = 0;                       ///< the title picture onto Picture1, shown
    virtual void DrawSliderTrack() = 0;

    // MIDI
    virtual void OpenDirectOutput() = 0; ///< `device` Click
    virtual void CloseDirectOutput() = 0;
    virtual void SendBuzzerVoice() = 0;
    virtual void StartMIDINote(std::int32_t index, std::int32_t channel) = 0;
    virtual void StopMIDINote(std::int32_t index, std::int32_t channel) = 0;
    virtual void OpenMidiIn() = 0;
    virtual void CloseMidiIn() = 0;
    virtual void OpenMidiOut() = 0;
    virtual void CloseMidiOut() = 0;
    virtual void SetInputEvents(bool on) = 0;
    /// Adds timed messages to the output control's queue / plays the queue from now.
    virtual void QueueOutput(const std::vector<QueuedMidiMessage>& /*messages*/) {}
    virtual void StartOutputQueue() {}

    // dialogs and other windows
    virtual void ShowSplash() = 0;
    virtual void ShowMidiDialog() = 0;   ///< `Image6` Click: the device dialog, then both devices opened
    virtual void ShowTimeAccuracy() = 0; ///< `frmTime`, modal
    virtual void ShowDirectory() = 0;    ///< `Image8` Click
    virtual void StartPlayback() = 0;    ///< `imgPlayMusic` Click
    virtual void UpdateRangeDisplay() = 0;
    virtual void CloseWindow() = 0; ///< ask the window to close (its Unload decides)
    /// The reader has moved the progress bar: show it now. No window event runs here, so no click
    /// can land inside the procedure that is loading.
    virtual void ShowProgress() {}
    /// No screen saver while the program runs; the user's own setting comes back when it ends.
    virtual void HoldOffScreenSaver() = 0;
    /// A run ended by itself and its score stands (after the timing window); nothing by default.
    virtual void RunFinished() {}
};

} // namespace scorvia
