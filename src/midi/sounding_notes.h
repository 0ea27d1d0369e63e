#pragma once

#include "midi/midi_message.h"

#include <cstdint>

namespace scorvia {

struct Form1;

/// Channel index of the buzzer on the direct output, and its voice: program 29 on that channel.
constexpr std::int32_t kBuzzerChannel = 1;
constexpr std::uint32_t kBuzzerVoice = 0x1DC1;

/// Count-in and metronome click on the direct output: the percussion channel, and a drum-kit note
/// that General MIDI kits actually sound (note 21 is not part of the kit and stays silent). 76 is
/// the high wood block: short, bright, and loud in the built-in synthesizer's kit.
constexpr std::int32_t kClickChannel = 9;
constexpr std::int32_t kClickNote = 76;

/// Piano sizes in twips.
constexpr std::int32_t kWhiteKeyWidth = 330, kWhiteKeyHeight = 1335;
constexpr std::int32_t kBlackKeyWidth = 255, kBlackKeyHeight = 795;
/// White keys overlap by one 15-twip pixel so that neighbours share a border.
constexpr std::int32_t kWhiteKeyPitch = 315;

/// True for the black keys (sharps) of MIDI note `note`.
bool IsBlackKeyNote(std::int32_t note);

/// The piano at start-up: positions and sizes, white and black back colours, the font and the
/// dot caption near each key's lower end, hidden by a text colour equal to the back colour.
void InitPianoKeys(Form1& form);

/// A piano note on the output control: note-on of key nIndex (MIDI note nIndex + 21), channel
/// index 0, velocity 69, sent at once; nothing when the output control is not open.
void StartNoteEX(Form1& form, std::int16_t nIndex);
/// The matching note-off (velocity 0).
void StopNoteEX(Form1& form, std::int16_t nIndex);

/// A note-on of MIDI note Index on channel index numChannel through the direct output, with the
/// velocity `BuzzVelocity`; nothing when Index is −1 (or outside 0..127) or the output is closed.
void StartMIDINote(Form1& form, std::int32_t Index, std::int32_t numChannel);
/// The matching note-off (velocity 0).
void StopMIDINote(Form1& form, std::int32_t Index, std::int32_t numChannel);

/// Mouse on a piano key: down sounds it and draws it pressed, up silences it and draws it raised.
void key_MouseDown(Form1& form, std::int16_t Index);
void key_MouseUp(Form1& form, std::int16_t Index);

} // namespace scorvia
