#pragma once

#include <string>
#include <string_view>

namespace scorvia::generate {

/// A key by its signature: fifths -7..7 (sharps positive) and major or minor.
struct KeySpec {
    int fifths = 0;
    bool minor = false;
    bool operator==(const KeySpec&) const = default;
};

/// A written pitch: a diatonic step counted from C0 (octave * 7 + letter, C = 0 .. B = 6; middle C is
/// 28) and the alteration in semitones that the note sounds with.
struct Pitch {
    int step = 28;
    int alter = 0;
    int Letter() const { return ((step % 7) + 7) % 7; }
    int Octave() const { return step >= 0 ? step / 7 : (step - 6) / 7; }
    /// The MIDI note number (middle C = 60).
    int Midi() const;
    bool operator==(const Pitch&) const = default;
};

/// The alteration the key signature gives a letter (C = 0 .. B = 6).
int SignatureAlter(int fifths, int letter);

/// The letter of the key's tonic.
int TonicLetter(const KeySpec& key);

/// The pitch of a diatonic step in the key: the signature's alteration, and in minor the raised
/// leading tone (harmonic minor, the scale the exercises' minor harmony uses).
Pitch KeyPitch(const KeySpec& key, int step);

/// The scale degree of a step, 0 (tonic) .. 6.
int Degree(const KeySpec& key, int step);

/// True when the MIDI note belongs to the key: the major scale, or in minor the natural minor
/// scale with its raised sixth and seventh.
bool InKey(const KeySpec& key, int midi);

/// Reads "C4", "F#3", "Bb5" as a MIDI note; -1 when the text is not a note name.
int ParseNoteName(std::string_view text);

/// Reads "FIFTHS" or "FIFTHSm" ("-2", "3m"); false when malformed or outside -7..7.
bool ParseKey(std::string_view text, KeySpec& key);

/// The key's name, "G major", "F# minor".
std::string KeyName(const KeySpec& key);

} // namespace scorvia::generate

namespace scorvia::generate {

/// The diatonic step of the given scale degree whose pitch lies in [lowMidi, highMidi] nearest to
/// nearMidi; false when the range holds none.
bool StepOfDegreeNear(const KeySpec& key, int degree, int nearMidi, int lowMidi, int highMidi, int& step);

} // namespace scorvia::generate
