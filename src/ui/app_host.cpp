#include "ui/app_host.h"

#include "app/directory_button.h"
#include "app/engrave_score.h"
#include "app/playback_control.h"
#include "app/run_view.h"
#include "app/window_startup.h"
#include "engrave/replay.h"
#include "midi/midi_devices.h"
#include "midi/midi_input.h"
#include "midi/midi_output.h"
#include "midi/sounding_notes.h"
#include "ui/directory_dialog.h"
#include "ui/image_list.h"
#include "ui/midi_dialog.h"
#include "ui/midi_event_pump.h"
#include "ui/picture_box.h"
#include "ui/score_loading.h"
#include "ui/splash_dialog.h"
#include "ui/time_accuracy_dialog.h"
#include "ui/twips.h"

#include <QCoreApplication>
#include <QPainter>
#include <QWidget>

namespace scorvia {

AppHost::AppHost(Form1& form, std::shared_ptr<MidiDriver> driver, std::shared_ptr<MidiClock> clock)
    : m_form(form), m_driver(std::move(driver)) {
    m_form.view.Picture1 = &m_canvas;
    if (m_driver) {
        AttachMidiSystem(m_form, m_driver, std::move(clock));
    }
    m_form.midi.ProcessNotes = [this](std::int32_t note, std::int32_t velocity, std::int32_t timeMs) {
        ProcessNotes(m_form, *this, note, velocity, timeMs);
    };
    m_form.midi.OutputEvent10 = [this](std::int32_t flag) { MIDIOutput1_Event10(m_form, *this, flag); };
    m_form.midi.OutputEvent12 = [this] { MIDIOutput1_Event12(m_form, *this); };
    // The score and a run's counters stay as they are: only the device is gone.
    if (m_form.midi.MIDIInput1) {
        m_form.midi.MIDIInput1->SetLostListener([this] {
            prompter().MessageBox(kInputLostMessage, "Scorvia", PromptButtons::Ok, PromptIcon::Warning);
        });
    }
    if (m_form.midi.MIDIOutput1) {
        m_form.midi.MIDIOutput1->SetLostListener([this] {
            prompter().MessageBox(kOutputLostMessage, "Scorvia", PromptButtons::Ok, PromptIcon::Warning);
        });
    }
    // Device threads wake the window thread; each drain runs the handlers and repaints the window.
    m_pump = std::make_unique<MidiEventPump>(m_form);
    QObject::connect(m_pump.get(), &MidiEventPump::drained, m_pump.get(), [this] {
        if (m_afterMidi) {
            m_afterMidi();
        }
    });
}

AppHost::~AppHost() {
    m_pump.reset();
    // Devices close with the program even when the window was not closed through Unload.
    CloseMidiINDeviceEX(m_form);
    CloseMidiOutDeviceEX(m_form);
    CloseDirectMidiOut(m_form);
    m_form.midi.ProcessNotes = nullptr;
    m_form.midi.OutputEvent10 = nullptr;
    m_form.midi.OutputEvent12 = nullptr;
    if (m_form.midi.MIDIInput1) {
        m_form.midi.MIDIInput1->SetLostListener(nullptr);
    }
    if (m_form.midi.MIDIOutput1) {
        m_form.midi.MIDIOutput1->SetLostListener(nullptr);
    }
    m_form.view.Picture1 = nullptr;
}

void AppHost::SetWindow(QWidget* window) {
    m_window = window;
    m_prompter.SetOwner(window);
}

Prompter& AppHost::prompter() {
    return m_prompterOverride != nullptr ? *m_prompterOverride : m_prompter;
}

// --- pictures -----------------------------------------------------------------------------------

void AppHost::FitPicture() {
    const auto size = PictureSizePx(m_form);
    m_canvas.Resize(size[0], size[1]);
}

void AppHost::PictureChanged() {
    if (m_pictureChanged) {
        m_pictureChanged();
    }
}

void AppHost::DrawMusic(bool fWholeScore) {
    FitPicture();
    m_form.EngravedPictureSize = PictureSizePx(m_form);
    scorvia::EngraveScore(m_form, fWholeScore);
    // The engraving ends by showing the score: from here on it, not the title, is on screen.
    if (m_form.ScoreLoaded) {
        m_form.ScoreShown = true;
    }
    PictureChanged();
}

void AppHost::ReplayDisplayList(bool skipMarked, bool force) {
    // While the title picture is on show (the help button), the run timer's replays would paint
    // the score over it within one tick.
    if (!m_form.ScoreShown) {
        return;
    }
    scorvia::ReplayDisplayList(m_form, skipMarked, force);
    PictureChanged();
}

void AppHost::RedrawMarkedNote(std::int32_t note, std::uint32_t colour) {
    scorvia::RedrawMarkedNote(m_form, note, static_cast<std::int32_t>(colour));
}

void AppHost::CopyPicture() {
    m_canvas.CopyToPicture2();
    PictureChanged();
}

void AppHost::ClearPicture(std::uint32_t colour) {
    m_form.Picture1.backColour = colour;
    FitPicture();
    m_canvas.SetBackColour(static_cast<std::int32_t>(colour));
    m_canvas.Clear();
}

void AppHost::PaintTitle() {
    FitPicture();
    // The title fills the part of the picture above the panel, keeping its proportions, and is
    // combined with what is there (source OR destination), which on the black picture shows it as
    // drawn.
    QImage& picture = m_canvas.Picture1Image();
    const int tpp = m_form.TwipsPerPixel;
    int visibleHeight = m_form.fraPanel.top > 0 ? TwipsToPx(m_form.fraPanel.top, tpp) : picture.height();
    visibleHeight = std::clamp(visibleHeight, 2, picture.height());
    QImage title = ImageList::RenderSvg(ImageList::TitlePath(), QSize(picture.width(), visibleHeight - 1));
    QPainter painter(&picture);
    painter.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
    painter.drawImage(0, 1, title);
    painter.end();
    CopyPicture();
}

void AppHost::DrawSliderTrack() {
    PictureChanged();
}

// --- MIDI ----------------------------------------------------------------------------------------

void AppHost::OpenDirectOutput() {
    device_Click(m_form, prompter(), 0);
}

void AppHost::CloseDirectOutput() {
    CloseDirectMidiOut(m_form);
}

void AppHost::SendBuzzerVoice() {
    scorvia::SendBuzzerVoice(m_form);
}

void AppHost::StartMIDINote(std::int32_t index, std::int32_t channel) {
    scorvia::StartMIDINote(m_form, index, channel);
}

void AppHost::StopMIDINote(std::int32_t index, std::int32_t channel) {
    scorvia::StopMIDINote(m_form, index, channel);
}

void AppHost::OpenMidiIn() {
    OpenMidiINDeviceEX(m_form);
}

void AppHost::CloseMidiIn() {
    CloseMidiINDeviceEX(m_form);
}

void AppHost::OpenMidiOut() {
    OpenMidiOUTDeviceEX(m_form);
}

void AppHost::CloseMidiOut() {
    CloseMidiOutDeviceEX(m_form);
}

void AppHost::SetInputEvents(bool on) {
    SetMidiInputEvents(m_form, on);
}

void AppHost::QueueOutput(const std::vector<QueuedMidiMessage>& messages) {
    if (const auto& output = m_form.midi.MIDIOutput1) {
        for (const QueuedMidiMessage& m : messages) {
            output->Enqueue(m);
        }
    }
}

void AppHost::StartOutputQueue() {
    // Started even with no device open: the empty or unsent queue still ends and ends the playback.
    if (const auto& output = m_form.midi.MIDIOutput1) {
        output->Start();
    }
}

// --- dialogs -------------------------------------------------------------------------------------

void AppHost::ShowSplash() {
    if (m_quiet) {
        return;
    }
    SplashDialog splash(m_window, m_form.TwipsPerPixel,
                        QString::fromStdString(SplashVersionText(SCORVIA_VERSION_MAJOR, SCORVIA_VERSION_MINOR,
                                                                 SCORVIA_VERSION_PATCH)));
    splash.exec();
}

void AppHost::ShowMidiDialog() {
    if (m_quiet) {
        // No dialog: the devices chosen so far are opened again.
        Image6_Click(m_form, nullptr);
        return;
    }
    MidiDialog::RunModal(m_form, m_window);
}

void AppHost::ShowTimeAccuracy() {
    TimeAccuracyDialog dialog(m_form, m_window);
    // Opening the window rated the run: the main window shows the new totals behind it.
    if (m_beforeEvents) {
        m_beforeEvents();
    }
    dialog.exec();
}

void AppHost::RunFinished() {
    if (m_runFinished) {
        m_runFinished();
    }
}

void AppHost::ShowDirectory() {
    Image8_Click(
        m_form, *this, m_source,
        [this](DirectoryWindow& window) { DirectoryDialog::RunModal(window, m_window); },
        LoadScoreForWindow(*this));
}

void AppHost::StartPlayback() {
    imgPlayMusic_Click(m_form, *this);
}

void AppHost::UpdateRangeDisplay() {}

void AppHost::CloseWindow() {
    if (m_window != nullptr) {
        m_window->close();
    }
}

void AppHost::ShowProgress() {
    // The widgets take the procedure's state and paint it at once; no event runs, so no click
    // can land inside the load.
    if (m_beforeEvents) {
        m_beforeEvents();
    }
    if (m_window != nullptr) {
        m_window->repaint();
    }
}

} // namespace scorvia
