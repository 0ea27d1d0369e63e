/*
 * Converts between keys, diatonic steps, scale degrees and MIDI numbers, all derived from the
 * fifths count: TonicLetter and SignatureAlter give the tonic and each letter's signature
 * alteration, Degree and KeyPitch build on them, and the parsers and KeyName read and name notes
 * and keys.
 */
#include "generate/music_key.h"

#include <charconv>

namespace scorvia::generate {

namespace {

constexpr int kLetterSemitone[7] = {0, 2, 4, 5, 7, 9, 11};
constexpr int kSharpOrder[7] = {3, 0, 4, 1, 5, 2, 6}; // F C G D A E B
constexpr int kFlatOrder[7] = {6, 2, 5, 1, 4, 0, 3};  // B E A D G C F
constexpr char kLetterName[] = "CDEFGAB";

int Mod(int a, int n) {
    return ((a % n) + n) % n;
}

} // namespace

int Pitch::Midi() const {
    return (Octave() + 1) * 12 + kLetterSemitone[Letter()] + alter;
}

// Walks the sharp or flat order up to |fifths| entries; with fifths 2, F (3) and C (0) come back
// as 1, and every other letter as 0.
int SignatureAlter(int fifths, int letter) {
    for (int i = 0; i < 7; ++i) {
        if (fifths > i && kSharpOrder[i] == letter) {
            return 1;
        }
        if (-fifths > i && kFlatOrder[i] == letter) {
            return -1;
        }
    }
    return 0;
}

int TonicLetter(const KeySpec& key) {
    // Each fifth up moves the tonic four letters; the relative minor lies a sixth above.
    return Mod(key.fifths * 4 + (key.minor ? 5 : 0), 7);
}

int Degree(const KeySpec& key, int step) {
    return Mod(step - TonicLetter(key), 7);
}

Pitch KeyPitch(const KeySpec& key, int step) {
    Pitch p{step, SignatureAlter(key.fifths, Mod(step, 7))};
    // Degree 6 is raised on top of the signature, so in D minor (fifths -1) C becomes C sharp.
    if (key.minor && Degree(key, step) == 6) {
        p.alter += 1;
    }
    return p;
}

bool InKey(const KeySpec& key, int midi) {
    // Pitch classes are measured from the tonic; in A minor, G sharp (68) gives 11 and belongs to
    // the key.
    const int tonicPc =
        Mod(kLetterSemitone[TonicLetter(key)] + SignatureAlter(key.fifths, TonicLetter(key)), 12);
    const int pc = Mod(midi - tonicPc, 12);
    if (key.minor) {
        return pc == 0 || pc == 2 || pc == 3 || pc == 5 || pc == 7 || pc == 8 || pc == 9 || pc == 10 ||
               pc == 11;
    }
    return pc == 0 || pc == 2 || pc == 4 || pc == 5 || pc == 7 || pc == 9 || pc == 11;
}

int ParseNoteName(std::string_view text) {
    if (text.size() < 2) {
        return -1;
    }
    const char* letter = nullptr;
    // Only upper-case letters match; a 'b' counts as a flat only in second place, so "B4" stays a
    // natural B.
    for (const char* c = kLetterName; *c; ++c) {
        if (*c == text[0]) {
            letter = c;
        }
    }
    if (!letter) {
        return -1;
    }
    std::size_t i = 1;
    int alter = 0;
    if (text[i] == '#' || text[i] == 'b') {
        alter = text[i] == '#' ? 1 : -1;
        ++i;
    }
    int octave = 0;
    auto r = std::from_chars(text.data() + i, text.data() + text.size(), octave);
    // The octave must fill the rest of the text, so "C#" with no digits and "C4x" both fail; "F#3"
    // gives step 24 and MIDI 54.
    if (r.ec != std::errc{} || r.ptr != text.data() + text.size() || octave < 0 || octave > 8) {
        return -1;
    }
    return Pitch{octave * 7 + static_cast<int>(letter - kLetterName), alter}.Midi();
}

bool ParseKey(std::string_view text, KeySpec& key) {
    KeySpec k;
    if (!text.empty() && text.back() == 'm') {
        k.minor = true;
        text.remove_suffix(1);
    }
    // from_chars accepts a leading minus but not a plus; a bare "m" leaves nothing to parse and
    // fails.
    auto r = std::from_chars(text.data(), text.data() + text.size(), k.fifths);
    if (text.empty() || r.ec != std::errc{} || r.ptr != text.data() + text.size() || k.fifths < -7 ||
        k.fifths > 7) {
        return false;
    }
    key = k;
    return true;
}

std::string KeyName(const KeySpec& key) {
    const int letter = TonicLetter(key);
    const int alter = SignatureAlter(key.fifths, letter);
    std::string name(1, kLetterName[letter]);
    name += alter > 0 ? "#" : alter < 0 ? "b" : "";
    return name + (key.minor ? " minor" : " major");
}

} // namespace scorvia::generate

namespace scorvia::generate {

bool StepOfDegreeNear(const KeySpec& key, int degree, int nearMidi, int lowMidi, int highMidi, int& step) {
    bool found = false;
    int bestDistance = 0;
    // Steps 0..62 cover C0..C9, more than a piano.
    for (int s = 0; s <= 62; ++s) {
        if (Degree(key, s) != degree) {
            continue;
        }
        const int midi = KeyPitch(key, s).Midi();
        if (midi < lowMidi || midi > highMidi) {
            continue;
        }
        const int distance = midi > nearMidi ? midi - nearMidi : nearMidi - midi;
        // The strict less-than in an ascending scan keeps the lower step when two are equally
        // near; step is left unchanged when nothing fits.
        if (!found || distance < bestDistance) {
            found = true;
            bestDistance = distance;
            step = s;
        }
    }
    return found;
}

} // namespace scorvia::generate
