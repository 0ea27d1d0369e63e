/*
 * Gives the run procedures a window host that needs no window, so they can be driven from a
 * command-line tool. Every display, device and dialog call is answered, most of them by doing
 * nothing. Message box texts are recorded in `messages`, and drawing goes to the engraving on the
 * shared Form1 without painting.
 */
#pragma once

#include "state/form1.h"
#include "state/window_host.h"

#include <string>
#include <vector>

namespace scorvia {

/// The window host of the command-line tool: no window, no devices, no dialogs. Message boxes are
/// collected (the first is reported), yes/no questions answered yes; the engraving runs without
/// painting.
class HeadlessHost : public WindowHost, public Prompter {
public:
    // The form is held by reference, so it must outlive the host; DrawMusic engraves into it.
    explicit HeadlessHost(Form1& form) : m_form(form) {}

    // Holds each message box text in call order; nothing here clears it.
    std::vector<std::string> messages;

    // The host is its own prompter, so prompts made through prompter() arrive at MessageBox below.
    Prompter& prompter() override { return *this; }
    PromptAnswer MessageBox(const std::string& text, const std::string&, PromptButtons buttons,
                            PromptIcon) override {
        messages.push_back(text);
        // A yes/no question is answered Yes, so the caller takes its going-on path; any other
        // button set gets Ok.
        return buttons == PromptButtons::YesNo ? PromptAnswer::Yes : PromptAnswer::Ok;
    }
    void DrawMusic(bool fWholeScore) override;
    // These calls have no effect, so procedures that use them run through without painting, sound
    // or MIDI.
    void ReplayDisplayList(bool, bool) override {}
    void RedrawMarkedNote(std::int32_t, std::uint32_t) override {}
    void CopyPicture() override {}
    void ClearPicture(std::uint32_t) override {}
    void PaintTitle() override {}
    void DrawSliderTrack() override {}
    void OpenDirectOutput() override {}
    void CloseDirectOutput() override {}
    void SendBuzzerVoice() override {}
    void StartMIDINote(std::int32_t, std::int32_t) override {}
    void StopMIDINote(std::int32_t, std::int32_t) override {}
    void OpenMidiIn() override {}
    void CloseMidiIn() override {}
    void OpenMidiOut() override {}
    void CloseMidiOut() override {}
    void SetInputEvents(bool) override {}
    void ShowSplash() override {}
    void ShowMidiDialog() override {}
    void ShowTimeAccuracy() override {}
    void ShowDirectory() override {}
    void StartPlayback() override {}
    void UpdateRangeDisplay() override {}
    void CloseWindow() override {}
    void HoldOffScreenSaver() override {}

protected:
    Form1& m_form;
};

} // namespace scorvia
