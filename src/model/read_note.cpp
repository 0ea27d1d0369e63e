#include "model/pitch.h"
#include "model/reader_state.h"
#include "model/xml_text.h"

namespace scorvia {
namespace {

/// What one score note carries; reset for every note. The step, voice, staff, stem and tie
/// orientation are not here: they stay in force from note to note.
struct ScoreNote {
    bool rest = false;
    bool chord = false;
    bool tieStop = false;
    bool accidental = false;
    bool openString = false;
    bool printed = true;
    bool spaced = true;
    std::int32_t duration = 0;
    std::int16_t alter = 0;
    std::int16_t octave = 0;
    std::int32_t tieStartX = -1;
    std::int32_t tieStopX = -1;
};

/// Page x of the note: its default-x scaled, plus the measure's left x (plus extra).
std::optional<std::int32_t> PageX(const ReaderState& st, const pugi::xml_node& note, std::int32_t extra = 0) {
    auto x = AttrNumber(note, "default-x");
    return x ? Nearest32(*x * st.Scale + st.MeasureX + extra) : std::nullopt;
}

void ReadTied(ReaderState& st, const pugi::xml_node& tied, const pugi::xml_node& note, ScoreNote& n) {
    std::string_view orientation = AttrText(tied, "orientation");
    if (!orientation.empty()) {
        st.TieOrientationText = orientation;
    }
    auto x = PageX(st, note);
    if (AttrText(tied, "type") == "start") {
        if (x) {
            n.tieStartX = *x;
        }
    } else {
        // Any other type (stop, continue, let-ring) continues a tied note: it is not struck.
        if (x) {
            n.tieStopX = *x;
        }
        n.tieStop = true;
    }
}

/// The first ornament sign places the box of the last insert record (the realization read
/// before the note), unless that box is already placed.
void ReadOrnaments(ReaderState& st, const pugi::xml_node& ornaments, const pugi::xml_node& note) {
    for (pugi::xml_node sign = ornaments.first_child(); sign; sign = sign.next_sibling()) {
        std::string_view name = LocalName(sign);
        if (sign.type() != pugi::node_element ||
            !(name == "trill-mark" || name == "mordent" || name == "inverted-mordent" || name == "turn" ||
              name == "delayed-turn")) {
            continue;
        }
        InsertRecord& record = st.tables.Inserts.back();
        if (record.BoxLeft != 0) {
            continue;
        }
        std::int32_t ox = 0;
        std::int32_t oy = 0;
        if (auto dx = AttrNumber(sign, "default-x"); dx && Nearest32(*dx * st.Scale)) {
            ox = *Nearest32(*dx * st.Scale);
        }
        if (auto dy = AttrNumber(sign, "default-y"); dy && Nearest32(*dy * st.Scale)) {
            oy = *Nearest32(*dy * st.Scale);
        }
        if (auto left = PageX(st, note, ox)) {
            record.BoxLeft = *left;
        }
        std::int64_t top = std::int64_t{st.SystemTopY} - oy + 20;
        if (st.CurrentStaff != 1) {
            top = std::int64_t{st.SystemTopY} - oy + 61 + st.DefaultStaffDistance;
        }
        if (auto t = Add32(top, 0)) {
            record.BoxTop = *t;
        }
        if (auto right = Add32(record.BoxLeft, 25)) {
            record.BoxRight = *right;
        }
        if (auto bottom = Add32(record.BoxTop, 30)) {
            record.BoxBottom = *bottom;
        }
    }
}

void ReadNotations(ReaderState& st, const pugi::xml_node& notations, const pugi::xml_node& note,
                   ScoreNote& n) {
    for (pugi::xml_node child = notations.first_child(); child; child = child.next_sibling()) {
        if (IsNamed(child, "tied")) {
            ReadTied(st, child, note, n);
        } else if (IsNamed(child, "technical")) {
            if (FirstChild(child, "open-string")) {
                n.openString = true;
            }
        } else if (IsNamed(child, "ornaments")) {
            ReadOrnaments(st, child, note);
        }
    }
}

void ReadPitch(ReaderState& st, const pugi::xml_node& pitch, ScoreNote& n) {
    if (pugi::xml_node step = FirstChild(pitch, "step")) {
        st.StepText = TextOf(step);
    }
    ReadNearest16(FirstChild(pitch, "alter"), n.alter);
    ReadNearest16(FirstChild(pitch, "octave"), n.octave);
}

void ReadNoteChild(ReaderState& st, const pugi::xml_node& child, const pugi::xml_node& note, ScoreNote& n) {
    std::string_view name = LocalName(child);
    if (name == "pitch") {
        ReadPitch(st, child, n);
    } else if (name == "duration") {
        if (auto value = NumberOf(child)) {
            if (auto ticks = Nearest32(*value * st.UnitsPerDivision)) {
                n.duration = *ticks;
            }
        }
    } else if (name == "voice") {
        ReadNearest16(child, st.CurrentVoice);
    } else if (name == "staff") {
        ReadNearest16(child, st.CurrentStaff);
        st.UpperStaffFlag = st.CurrentStaff == 1;
    } else if (name == "stem") {
        st.StemText = TextOf(child);
    } else if (name == "accidental") {
        n.accidental = true;
    } else if (name == "rest") {
        n.rest = true;
    } else if (name == "chord") {
        n.chord = true;
    } else if (name == "notations") {
        ReadNotations(st, child, note, n);
    }
}

} // namespace

void ReadScoreNote(ReaderState& st, const pugi::xml_node& note) {
    ScoreNote n;
    n.printed = AttrText(note, "print-object") != "no";
    n.spaced = AttrText(note, "print-spacing") != "no";
    for (pugi::xml_node child = note.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element) {
            ReadNoteChild(st, child, note, n);
        }
    }
    // An invisible note or rest takes no time and gets no number.
    if (!n.printed) {
        return;
    }
    if (n.rest) {
        st.AdvanceVoice(n.duration, n.spaced);
        return;
    }
    NoteEntry e;
    if (n.chord) {
        if (!st.events.empty()) {
            e.StartTime = st.events.back().StartTime;
        }
    } else if (int v = ReaderState::Slot(st.CurrentVoice); v >= 0) {
        e.StartTime = st.VoiceClock[v];
    }
    e.KeyIndex = GetExactPitch(GetStaffStep(st.StepText, n.octave), n.alter);
    e.SystemTop = st.SystemTopY;
    e.TieStop = n.tieStop;
    e.UpperStaff = st.UpperStaffFlag;
    e.Accidental = n.accidental;
    e.Orientation = st.TieOrientationText;
    e.TieStartX = n.tieStartX;
    e.TieStopX = n.tieStopX;
    e.Voice = st.CurrentVoice;
    e.Staff = st.CurrentStaff;
    e.StemText = st.StemText;
    e.OpenString = n.openString;
    e.Chord = n.chord;
    st.events.push_back(std::move(e));
    if (!n.chord) {
        st.AdvanceVoice(n.duration, n.spaced);
    }
}

} // namespace scorvia
