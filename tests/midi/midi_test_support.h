#pragma once

#include "midi/loopback/loopback_driver.h"
#include "midi/midi_clock.h"
#include "midi/midi_devices.h"
#include "midi/midi_input.h"
#include "midi/midi_output.h"
#include "state/form1.h"
#include "state/prompter.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace scorvia::test {

/// Answers message boxes with Ok and remembers what was shown.
class RecordingPrompter : public Prompter {
public:
    struct Shown {
        std::string text, title;
        PromptIcon icon;
    };
    PromptAnswer MessageBox(const std::string& text, const std::string& title, PromptButtons,
                            PromptIcon icon) override {
        shown.push_back({text, title, icon});
        return PromptAnswer::Ok;
    }
    std::vector<Shown> shown;
};

inline std::string Hex(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    char part[4];
    for (std::uint8_t byte : bytes) {
        std::snprintf(part, sizeof part, text.empty() ? "%02X" : " %02X", byte);
        text += part;
    }
    return text;
}

/// A window with a loopback MIDI system (2 inputs, 2 outputs besides the mapper) on a manual clock.
struct MidiWindow {
    Form1 form;
    std::shared_ptr<LoopbackMidiDriver> driver = std::make_shared<LoopbackMidiDriver>(2, 2);
    std::shared_ptr<ManualMidiClock> clock = std::make_shared<ManualMidiClock>(1'000'000);
    RecordingPrompter prompter;
    struct Note {
        std::int32_t note, onOff, time;
    };
    std::vector<Note> notes;

    MidiWindow() {
        AttachMidiSystem(form, driver, clock);
        form.midi.ProcessNotes = [this](std::int32_t n, std::int32_t v, std::int32_t t) {
            notes.push_back({n, v, t});
        };
    }

    /// Both devices chosen in the dialog (list positions) and opened, events on.
    void OpenDevices(int inputPosition = 0, int outputPosition = 0) {
        Image6_Click(form, [&] {
            lstMidiIn_Click(form, inputPosition);
            lstMidiOut_Click(form, outputPosition);
            lblOK_Click(form);
        });
        SetMidiInputEvents(form, true);
    }

    /// Messages the outputs received, as hex text, optionally only those of one opening.
    std::vector<std::string> Sent(int connection = 0) const {
        std::vector<std::string> texts;
        for (const auto& sent : driver->SentMessages()) {
            if (connection == 0 || sent.connection == connection) {
                texts.push_back(Hex(sent.bytes));
            }
        }
        return texts;
    }
};

} // namespace scorvia::test
