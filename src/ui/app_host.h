#pragma once

#include "state/form1.h"
#include "state/window_host.h"
#include "ui/network_source.h"
#include "ui/qt_canvas.h"
#include "ui/qt_prompter.h"
#include "ui/screen_saver.h"

#include <QImage>

#include <functional>
#include <memory>

class QWidget;

namespace scorvia {

class MidiClock;
class MidiDriver;
class MidiEventPump;

/// What the window says when the MIDI keyboard goes away.
inline constexpr const char* kInputLostMessage =
    "The MIDI keyboard has been disconnected. The score and the results of the run are kept; the "
    "computer keyboard and the on-screen piano still play, and the keyboard can be chosen again "
    "with the MIDI devices button once it is back.";

/// What the window says when the MIDI output device goes away.
inline constexpr const char* kOutputLostMessage =
    "The MIDI output device has been disconnected. The score and the results of the run are kept; "
    "what is playing goes on without sound, and an output can be chosen again with the MIDI devices "
    "button.";

/// The program's window host: paints the score pictures, talks to the MIDI devices and shows the
/// dialogs the window's procedures ask for. Lives on the GUI thread with the window it serves.
class AppHost : public WindowHost {
public:
    /// Attaches the MIDI system on `driver` to the window state; incoming notes go to the judges.
    AppHost(Form1& form, std::shared_ptr<MidiDriver> driver, std::shared_ptr<MidiClock> clock = nullptr);
    ~AppHost() override;

    /// The window the dialogs belong to and that CloseWindow closes; not owned.
    void SetWindow(QWidget* window);
    /// Replaces the message boxes (scripted answers in tests); null restores the real ones.
    void SetPrompter(Prompter* prompter) { m_prompterOverride = prompter; }
    /// Skips the splash and the device dialog (automatic runs and screenshots).
    void SetQuietStart(bool quiet) { m_quiet = quiet; }
    /// Called whenever Picture2's image has changed.
    void SetPictureChanged(std::function<void()> changed) { m_pictureChanged = std::move(changed); }
    /// Called after the MIDI events the device threads posted have been handled (the window repaints).
    void SetAfterMidi(std::function<void()> after) { m_afterMidi = std::move(after); }
    /// Called when a run ends by itself (the graded exercises move the grade then).
    void SetRunFinished(std::function<void()> finished) { m_runFinished = std::move(finished); }

    /// Called when a procedure shows its progress midway (the window repaints its state).
    void SetBeforeEvents(std::function<void()> before) { m_beforeEvents = std::move(before); }
    /// Where scores, ornament realizations and the directory come from: files, or an http(s)
    /// server through Qt Network.
    DocumentSource& Source() { return m_source; }

    /// What Picture2 shows; the address stays valid for the host's life.
    const QImage& Picture2Image() const { return m_canvas.Picture2(); }
    /// The off-screen Picture1.
    const QImage& Picture1Image() const { return m_canvas.Picture1(); }

    Prompter& prompter() override;

    void DrawMusic(bool fWholeScore) override;
    void ReplayDisplayList(bool skipMarked, bool force) override;
    void RedrawMarkedNote(std::int32_t note, std::uint32_t colour) override;
    void CopyPicture() override;
    void ClearPicture(std::uint32_t colour) override;
    void PaintTitle() override;
    void DrawSliderTrack() override;

    void OpenDirectOutput() override;
    void CloseDirectOutput() override;
    void SendBuzzerVoice() override;
    void StartMIDINote(std::int32_t index, std::int32_t channel) override;
    void StopMIDINote(std::int32_t index, std::int32_t channel) override;
    void OpenMidiIn() override;
    void CloseMidiIn() override;
    void OpenMidiOut() override;
    void CloseMidiOut() override;
    void SetInputEvents(bool on) override;
    void QueueOutput(const std::vector<QueuedMidiMessage>& messages) override;
    void StartOutputQueue() override;
    void HoldOffScreenSaver() override { m_screenSaver.Hold(); }

    void ShowSplash() override;
    void ShowMidiDialog() override;
    void ShowTimeAccuracy() override;
    void RunFinished() override;
    void ShowDirectory() override;
    void StartPlayback() override;
    void UpdateRangeDisplay() override;
    void CloseWindow() override;
    void ShowProgress() override;

private:
    /// Gives Picture1 the size the layout last set (twips to pixels).
    void FitPicture();
    void PictureChanged();

    Form1& m_form;
    QWidget* m_window = nullptr;
    QtPrompter m_prompter{nullptr};
    Prompter* m_prompterOverride = nullptr;
    bool m_quiet = false;
    std::function<void()> m_pictureChanged;
    std::function<void()> m_beforeEvents;
    std::function<void()> m_afterMidi;
    std::function<void()> m_runFinished;
    std::shared_ptr<MidiDriver> m_driver;
    std::unique_ptr<MidiEventPump> m_pump;
    QtCanvas m_canvas;
    NetworkDocumentSource m_source;
    ScreenSaverHold m_screenSaver;
};

} // namespace scorvia
