// Reads the parts of a score into measures of notes with exact onsets: one time cursor per part
// that notes advance, backup takes back and forward moves on; chord members share the onset of
// their chord, grace notes take no time, and a measure ends at the furthest point reached.

#include "layout/score_model.h"
#include "model/score_limits.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

namespace scorvia::layout {

// strtod skips leading whitespace and stops at the first character it cannot use, so "12abc" gives
// 12 and "abc" gives 0. An infinite or NaN result such as "1e999" also gives 0.
double LeadingNumber(const char* text) {
    if (text == nullptr) {
        return 0;
    }
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    return end == text || !std::isfinite(v) ? 0 : v;
}

// Only the first colon splits the name, so "mx:note" gives "note" and a name without a colon comes
// back whole.
std::string_view BaseNameOf(pugi::xml_node node) {
    std::string_view name = node.name();
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Text and other non-element children are skipped; with no match the result is a null node, which
// callers read as a missing value.
pugi::xml_node ChildNamed(pugi::xml_node node, std::string_view name) {
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element && BaseNameOf(c) == name) {
            return c;
        }
    }
    return {};
}

namespace {

// The loader has brought durations and divisions into these ranges already; a document laid out
// without it is held to them here, so exact arithmetic stays in range whatever the file says.
constexpr double kMaxDurationCount = kMaxDivisions * kMaxDurationQuarters;

// A zero, negative or NaN value gives 0, because !(v > 0) holds for all of them. Anything else is
// capped at most and then rounded, so 2.6 gives 3.
std::int64_t ClampedCount(double v, double most) {
    if (!(v > 0)) {
        return 0;
    }
    return static_cast<std::int64_t>(std::llround(std::min(v, most)));
}

// A missing child reads as 0 through LeadingNumber.
double ChildNumber(pugi::xml_node node, std::string_view name) {
    return LeadingNumber(ChildNamed(node, name).child_value());
}

// A number from the file as an int: held inside a range an int holds first, since converting a
// double beyond it is undefined. The callers' own limits are far inside this one.
int ToInt(double v) {
    // For example, 3e12 becomes 1000000000 and -5.7 is truncated to -5.
    return static_cast<int>(std::clamp(v, -1e9, 1e9));
}

// Only the first character is read, so "Cb" counts as C. A letter outside CDEFGAB, including a
// lowercase one, gives 0.
int StepIndex(std::string_view step) {
    static constexpr std::string_view kSteps = "CDEFGAB";
    if (step.empty()) {
        return 6; // the engraving's reading of an unknown step
    }
    const std::size_t i = kSteps.find(step.front());
    return i == std::string_view::npos ? 0 : static_cast<int>(i);
}

/// Diatonic step with 0 = middle C.
int DiatonicStep(std::string_view step, double octave) {
    // The octave is clamped and rounded before use. C in octave 4 gives 4*7+0-28 = 0, middle C,
    // and E in octave 5 gives 35+2-28 = 9.
    const double o = std::clamp(octave, 0.0, kMaxOctave);
    return static_cast<int>(std::lround(o)) * 7 + StepIndex(step) - 28;
}

// The view points into the given text, so it is valid only as long as that text is; here the texts
// belong to the document's nodes.
std::string_view Trimmed(const char* text) {
    std::string_view s = text;
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) {
        s.remove_prefix(1);
    }
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) {
        s.remove_suffix(1);
    }
    return s;
}

/// What a part carries from measure to measure.
struct PartCursor {
    // Divisions per quarter; replaced only by a positive value from an attributes element.
    std::int64_t divisions = 1;
    int fifths = 0;
    int beats = 4, beatType = 4;
    std::map<int, char> clefs;       ///< clef sign by staff number
    // Keyed by the direction's staff number, which is 0 when it has none; notes look shifts up by
    // their own raw staff element, so a note without a staff element picks up a shift from a
    // direction without one.
    std::map<int, int> octaveShifts; ///< displayed steps by staff number of the direction
};

// Kept per note, in the same order as PartMeasure::notes, so that ReadScoreModel can work out
// drawStaff and position once the whole part is read; staffElement is 0 when the note has no staff
// child.
struct NoteExtra {
    int diatonic = 0;
    char clef = 'G';
    int shift = 0;
    int staffElement = 0;
};

// Reads one measure into m_m. m_part carries divisions, key, time, clefs and octave shifts on to
// the next measure, while m_cursor and m_end start at zero for each measure; Read is meant to be
// called once.
class MeasureReader {
public:
    MeasureReader(PartCursor& cursor, PartMeasure& m, std::vector<NoteExtra>& extras)
        : m_part(cursor), m_m(m), m_extras(extras) {}

    // Children are taken in document order, since the time cursor depends on the sequence of
    // notes, backups and forwards. The carried key and time are copied first; ReadAttributes
    // replaces them when a change stands at the measure start.
    void Read() {
        const pugi::xml_node measure = m_m.node;
        if (pugi::xml_attribute w = measure.attribute("width")) {
            m_m.width = LeadingNumber(w.value());
            m_m.hasWidth = true;
        }
        m_m.fifthsInForce = m_part.fifths;
        m_m.beats = m_part.beats;
        m_m.beatType = m_part.beatType;
        for (pugi::xml_node c = measure.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element) {
                continue;
            }
            const std::string_view name = BaseNameOf(c);
            if (name == "note") {
                ReadNote(c);
            } else if (name == "backup") {
                // A backup moves the cursor back and is clamped at zero; it never calls Reach,
                // since it cannot extend the measure.
                m_cursor -= Duration(c);
                if (m_cursor < Rational(0)) {
                    m_cursor = Rational(0);
                }
            } else if (name == "forward") {
                m_cursor += Duration(c);
                Reach();
            } else if (name == "attributes") {
                ReadAttributes(c);
            } else if (name == "print") {
                ReadPrint(c);
            } else if (name == "direction") {
                ReadDirection(c);
            }
        }
        // Grace numbering runs last because each grace note is numbered from the notes that follow
        // it.
        m_m.end = m_end;
        AssignGraces();
    }

    // Set when any note of the measure has a beam child; ReadScoreModel ORs it into hasAnyBeam.
    bool sawBeam = false;

private:
    // Converts a duration count into quarters; with divisions 2, a duration of 3 gives 3/2 of a
    // quarter.
    Rational Duration(pugi::xml_node element) const {
        return Rational(ClampedCount(ChildNumber(element, "duration"), kMaxDurationCount), m_part.divisions);
    }

    void Reach() {
        if (m_end < m_cursor) {
            m_end = m_cursor;
        }
    }

    void ReadPrint(pugi::xml_node print) {
        m_m.hasPrint = true;
        // For example, a print without attributes is a break, new-system="no" alone is not, and
        // new-system="no" with new-page="yes" is.
        const std::string_view system = Trimmed(print.attribute("new-system").value());
        const std::string_view page = Trimmed(print.attribute("new-page").value());
        // The engraving starts a system at every print except one that says it is no break.
        if (!(system == "no" && page != "yes")) {
            m_m.breakBefore = true;
        }
    }

    void ReadDirection(pugi::xml_node direction) {
        // The staff is 0 when the direction has no staff child.
        const int staff = ToInt(ChildNumber(direction, "staff"));
        for (pugi::xml_node type : direction.children()) {
            if (BaseNameOf(type) != "direction-type") {
                continue;
            }
            for (pugi::xml_node c : type.children()) {
                if (BaseNameOf(c) != "octave-shift") {
                    continue;
                }
                const std::string_view t = Trimmed(c.attribute("type").value());
                // A missing size means 8, which gives 7 steps; size 15 gives 14. "up" stores the
                // negated count, "stop" clears the shift, and any other type stores the count as
                // it is.
                const int size = c.attribute("size") ? ToInt(LeadingNumber(c.attribute("size").value())) : 8;
                int steps = std::clamp(size - 1, -21, 21);
                m_part.octaveShifts[staff] = t == "stop" ? 0 : (t == "up" ? -steps : steps);
            }
        }
    }

    // Every change is stamped with the cursor's onset. Divisions and measure-style alter state but
    // add no SignChange; only a key, time or clef does.
    void ReadAttributes(pugi::xml_node attributes) {
        SignChange change;
        change.onset = m_cursor;
        for (pugi::xml_node c : attributes.children()) {
            const std::string_view name = BaseNameOf(c);
            if (name == "divisions") {
                const std::int64_t d = ClampedCount(LeadingNumber(c.child_value()), kMaxDivisions);
                if (d > 0) {
                    m_part.divisions = d;
                }
            } else if (name == "key") {
                if (ChildNamed(c, "fifths")) {
                    m_part.fifths = std::clamp(ToInt(ChildNumber(c, "fifths")), -7, 7);
                }
                // keyAccidentals is the larger of the new and cancelled counts: going to one flat
                // with a cancel of 3 gives 3.
                const int cancel = std::clamp(ToInt(ChildNumber(c, "cancel")), -7, 7);
                change.key = true;
                change.keyAccidentals = std::max(std::abs(m_part.fifths), std::abs(cancel));
            } else if (name == "time") {
                const int beats = ToInt(ChildNumber(c, "beats"));
                const int beatType = ToInt(ChildNumber(c, "beat-type"));
                // A time signature out of range leaves the old meter in force but still records
                // that a time change stands here.
                if (beats > 0 && beatType > 0 && beats <= kMaxBeats && beatType <= kMaxBeatType) {
                    m_part.beats = beats;
                    m_part.beatType = beatType;
                }
                change.time = true;
            } else if (name == "measure-style") {
                if (pugi::xml_node rest = ChildNamed(c, "multiple-rest")) {
                    m_m.multipleRest =
                        static_cast<int>(std::clamp(LeadingNumber(rest.child_value()), 0.0, 1e6));
                }
            } else if (name == "clef") {
                const int number =
                    c.attribute("number") ? ToInt(LeadingNumber(c.attribute("number").value())) : 1;
                const std::string_view sign = Trimmed(ChildNamed(c, "sign").child_value());
                // A clef without a number applies to staff 1, and an empty sign reads as G.
                m_part.clefs[number] = sign.empty() ? 'G' : sign.front();
                change.clef = true;
            }
        }
        if (!(change.key || change.time || change.clef)) {
            return;
        }
        // Attributes reached after a backup to zero that follows notes are not at the start, since
        // the measure already has notes.
        const bool atStart = change.onset == Rational(0) && m_m.notes.empty();
        if (atStart) {
            m_m.fifthsInForce = m_part.fifths;
            m_m.beats = m_part.beats;
            m_m.beatType = m_part.beatType;
            m_m.keyAtStart |= change.key;
            m_m.timeAtStart |= change.time;
            m_m.clefAtStart |= change.clef;
        }
        m_m.changes.push_back(change);
    }

    // Collects one note's fields in a single pass over its children. A grace note takes no time; a
    // chord member takes the onset of the last note that was not a chord member, grace notes
    // included, and only a note that is neither advances the cursor.
    void ReadNote(pugi::xml_node note) {
        NoteItem n;
        NoteExtra x;
        n.node = note;
        n.hasX = static_cast<bool>(note.attribute("default-x"));
        n.printed = Trimmed(note.attribute("print-object").value()) != "no";
        n.voice = 1;
        Rational duration;
        for (pugi::xml_node c : note.children()) {
            if (c.type() != pugi::node_element) {
                continue;
            }
            const std::string_view name = BaseNameOf(c);
            if (name == "chord") {
                n.chord = true;
            } else if (name == "grace") {
                n.grace = true;
            } else if (name == "rest") {
                n.rest = true;
                // A rest with no type or a whole type is also marked a measure rest further down,
                // whatever this attribute says.
                n.measureRest = Trimmed(c.attribute("measure").value()) == "yes";
                if (pugi::xml_node ds = ChildNamed(c, "display-step")) {
                    n.hasDisplayStep = true;
                    x.diatonic = DiatonicStep(Trimmed(ds.child_value()), ChildNumber(c, "display-octave"));
                }
            } else if (name == "pitch") {
                x.diatonic =
                    DiatonicStep(Trimmed(ChildNamed(c, "step").child_value()), ChildNumber(c, "octave"));
            } else if (name == "unpitched") {
                x.diatonic = DiatonicStep(Trimmed(ChildNamed(c, "display-step").child_value()),
                                          ChildNumber(c, "display-octave"));
            } else if (name == "duration") {
                duration = Rational(ClampedCount(LeadingNumber(c.child_value()), kMaxDurationCount),
                                    m_part.divisions);
            } else if (name == "voice") {
                n.voice = static_cast<int>(std::clamp(LeadingNumber(c.child_value()), -1000.0, 1000.0));
            } else if (name == "staff") {
                // Held to the staff limit in both directions; 0 means the note has no staff
                // element, and n.staff then falls back to 1.
                x.staffElement =
                    static_cast<int>(std::clamp(LeadingNumber(c.child_value()), -kMaxStaves, kMaxStaves));
            } else if (name == "type") {
                n.type = Trimmed(c.child_value());
            } else if (name == "dot") {
                n.dots += 1;
            } else if (name == "accidental") {
                n.accidental = true;
            } else if (name == "stem") {
                n.hasStem = true;
                n.hasStemY = static_cast<bool>(c.attribute("default-y"));
            } else if (name == "beam") {
                n.hasBeam = true;
                sawBeam = true;
            }
        }
        n.staff = x.staffElement > 0 ? x.staffElement : 1;
        if (n.rest && (n.type.empty() || n.type == "whole")) {
            n.measureRest = true;
        }
        const auto clef = m_part.clefs.find(n.staff);
        // The clef is looked up by n.staff; a staff without a clef seen so far reads as G for
        // staff 1 and F for any other.
        x.clef = clef == m_part.clefs.end() ? (n.staff == 1 ? 'G' : 'F') : clef->second;
        const auto shift = m_part.octaveShifts.find(x.staffElement);
        x.shift = shift == m_part.octaveShifts.end() ? 0 : shift->second;

        if (n.grace) {
            n.onset = m_cursor;
        } else if (n.chord && m_lastHead >= 0) {
            n.onset = m_m.notes[static_cast<std::size_t>(m_lastHead)].onset;
            n.duration = duration;
        } else {
            n.onset = m_cursor;
            n.duration = duration;
            m_cursor += duration;
            Reach();
        }
        const int index = static_cast<int>(m_m.notes.size());
        if (n.chord && m_lastHead >= 0) {
            n.chordHead = m_lastHead;
        } else {
            // A chord flag with no head before it in the measure is dropped, so chordHead always
            // indexes a note that is not a chord member.
            n.chord = false; // a chord without a note before it starts its own
            n.chordHead = index;
            m_lastHead = index;
        }
        m_m.notes.push_back(std::move(n));
        m_extras.push_back(x);
    }

    // Grace notes stand before the note that follows them in their voice; numbered from it.
    void AssignGraces() {
        // Grace notes that are not chord members collect in pending until the next note that is
        // neither a chord member nor a grace note. The last one before it gets 1, the one before
        // that 2; graces still pending at the measure end get the same numbers negated. Two graces
        // g0 and g1 before a note give 2 and 1; at the end they give -2 and -1. Chord members copy
        // their head's number.
        std::vector<int> pending;
        auto settle = [&](bool beforeEnd) {
            const int count = static_cast<int>(pending.size());
            for (int i = 0; i < count; ++i) {
                NoteItem& g = m_m.notes[static_cast<std::size_t>(pending[static_cast<std::size_t>(i)])];
                g.graceIndex = beforeEnd ? -(count - i) : count - i;
            }
            pending.clear();
        };
        for (std::size_t i = 0; i < m_m.notes.size(); ++i) {
            NoteItem& n = m_m.notes[i];
            if (n.chord) {
                continue;
            }
            if (n.grace) {
                pending.push_back(static_cast<int>(i));
            } else {
                settle(false);
            }
        }
        settle(true);
        for (NoteItem& n : m_m.notes) {
            if (n.chord) {
                n.graceIndex = m_m.notes[static_cast<std::size_t>(n.chordHead)].graceIndex;
            }
        }
    }

    PartCursor& m_part;
    PartMeasure& m_m;
    std::vector<NoteExtra>& m_extras;
    Rational m_cursor;
    Rational m_end;
    int m_lastHead = -1;
};

/// The engraving's clef offset: the upper staff reads G clefs as written and any other as an F
/// clef; the lower staff the other way round.
int ClefOffset(int drawStaff, char sign) {
    // With a G clef on the lower staff the offset is -12, and with an F clef on the upper staff it
    // is 12.
    if (drawStaff == 1) {
        return sign == 'G' ? 0 : 12;
    }
    return sign == 'F' ? 0 : -12;
}

} // namespace

// A first pass counts parts and notes whether defaults exist; the second reads each part's
// measures in order, then fills in drawStaff, clefOffset and position from the NoteExtra kept for
// every note.
ScoreModel ReadScoreModel(pugi::xml_node score) {
    ScoreModel model;
    model.score = score;
    int partCount = 0;
    for (pugi::xml_node c : score.children()) {
        const std::string_view name = BaseNameOf(c);
        if (name == "defaults") {
            model.hasDefaults = true;
        } else if (name == "part") {
            ++partCount;
        }
    }
    for (pugi::xml_node p : score.children()) {
        if (BaseNameOf(p) != "part") {
            continue;
        }
        PartModel part;
        part.node = p;
        PartCursor cursor;
        std::vector<std::vector<NoteExtra>> extras;
        for (pugi::xml_node m : p.children()) {
            if (BaseNameOf(m) != "measure") {
                continue;
            }
            for (pugi::xml_node a : m.children()) {
                if (BaseNameOf(a) == "attributes") {
                    if (pugi::xml_node staves = ChildNamed(a, "staves")) {
                        // A staves value is taken in every measure before it is read; the part
                        // keeps the largest seen, never below 1.
                        part.staves = std::max(
                            part.staves, ToInt(std::min(LeadingNumber(staves.child_value()), kMaxStaves)));
                    }
                }
            }
            PartMeasure pm;
            pm.node = m;
            extras.emplace_back();
            MeasureReader reader(cursor, pm, extras.back());
            reader.Read();
            model.hasAnyBeam |= reader.sawBeam;
            // A break on a part's first measure does not set hasAnyBreak.
            if (!part.measures.empty() && pm.breakBefore) {
                model.hasAnyBreak = true;
            }
            part.measures.push_back(std::move(pm));
        }
        // Where the engraving draws each note: a second part of one staff goes on the lower
        // staff of a two-part score (its staff 1 too); otherwise staff 1 is the upper staff and
        // any other the lower.
        const bool lowerPart = model.parts.size() == 1 && partCount == 2 && part.staves == 1;
        for (std::size_t i = 0; i < part.measures.size(); ++i) {
            PartMeasure& pm = part.measures[i];
            for (std::size_t k = 0; k < pm.notes.size(); ++k) {
                NoteItem& n = pm.notes[k];
                const NoteExtra& x = extras[i][k];
                // Staff element 0 gives 2 for a lower part and 1 otherwise; element 1 gives 1
                // unless the part is a lower part; any other value, negative ones included, gives
                // 2.
                n.drawStaff =
                    x.staffElement == 0 ? (lowerPart ? 2 : 1) : (x.staffElement == 1 && !lowerPart ? 1 : 2);
                n.clefOffset = ClefOffset(n.drawStaff, x.clef);
                if (n.rest && !n.hasDisplayStep) {
                    n.position = n.drawStaff == 1 ? 6 : -6; // the middle line
                } else {
                    // G4 (diatonic 4) under a G clef on the upper staff stands at 4; with a shift
                    // of 7 it stands at -3. Rests never take the octave shift.
                    n.position = x.diatonic + ClefOffset(n.drawStaff, x.clef) - (n.rest ? 0 : x.shift);
                }
            }
        }
        // Parts may hold different numbers of measures; the count is that of the longest part.
        model.measureCount = std::max(model.measureCount, part.measures.size());
        model.parts.push_back(std::move(part));
    }
    return model;
}

} // namespace scorvia::layout
