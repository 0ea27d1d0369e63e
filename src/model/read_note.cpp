#include "model/pitch.h"
#include "model/reader_state.h"
#include "model/xml_text.h"

namespace scorvia {
namespace {

/// What one score note carries; reset for every note. The voice, staff, stem and tie orientation
/// are not here: they stay in force from note to note.
struct ScoreNote {
    bool rest = false;
    bool chord = false;
    bool grace = false;
    bool tieStart = false;
    bool tieStop = false;
    bool accidental = false;
    bool openString = false;
    bool printed = true;
    ExactTime duration;
    std::string_view step;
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
        n.tieStart = true;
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

void ReadPitch(const pugi::xml_node& pitch, ScoreNote& n) {
    n.step = TextOf(FirstChild(pitch, "step"));
    ReadNearest16(FirstChild(pitch, "alter"), n.alter);
    ReadNearest16(FirstChild(pitch, "octave"), n.octave);
}

void ReadNoteChild(ReaderState& st, const pugi::xml_node& child, const pugi::xml_node& note, ScoreNote& n) {
    std::string_view name = LocalName(child);
    if (name == "pitch") {
        ReadPitch(child, n);
    } else if (name == "duration") {
        n.duration = st.DurationOf(child);
    } else if (name == "grace") {
        n.grace = true;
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

/// The written duration in ticks. A tied chain (notes on one key joined by ties) holds its whole
/// length on its first note and 0 on the notes that continue it, so a held note is judged as one.
/// A note struck again on the key ends an open chain of its voice; struck in another voice, it is
/// a note of its own and the chain stays open.
void WriteDuration(ReaderState& st, const ScoreNote& n, std::int32_t ticks, NoteEntry& e) {
    const auto index = static_cast<std::int32_t>(st.events.size());
    e.Duration = ticks;
    if (e.KeyIndex < 0 || e.KeyIndex >= kChainKeys) {
        return;
    }
    TiedChain& chain = st.Chains[static_cast<std::size_t>(e.KeyIndex)];
    if (n.tieStop && chain.first >= 0) {
        NoteEntry& head = st.events[static_cast<std::size_t>(chain.first)];
        if (auto total = Add32(head.Duration, ticks)) {
            head.Duration = *total;
        }
        e.Duration = 0;
        chain.voice = e.Voice;
        if (!n.tieStart) {
            chain.first = -1;
        }
        return;
    }
    if (n.tieStart) {
        chain = {index, e.Voice};
    } else if (chain.first >= 0 && chain.voice == e.Voice) {
        chain.first = -1;
    }
}

} // namespace

void ReadScoreNote(ReaderState& st, const pugi::xml_node& note) {
    ScoreNote n;
    n.printed = AttrText(note, "print-object") != "no";
    for (pugi::xml_node child = note.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element) {
            ReadNoteChild(st, child, note, n);
        }
    }
    // Hidden notes and rests keep their time; they are only not printed, played or judged.
    const ExactTime start = n.chord ? st.LastStart : st.Cursor;
    const ExactTime length = n.grace ? ExactTime{} : n.duration;
    if (!n.chord) {
        st.LastStart = start;
        st.Advance(length);
    }
    if (!n.printed || n.rest) {
        return;
    }
    NoteEntry e;
    e.StartTime = start.Ticks();
    e.KeyIndex = GetExactPitch(GetStaffStep(n.step, n.octave), n.alter);
    e.MeasureNumber = st.MeasureNumber;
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
    e.Grace = n.grace;
    const std::optional<ExactTime> end = start.Plus(length);
    WriteDuration(st, n, end ? end->Ticks() - e.StartTime : 0, e);
    st.events.push_back(std::move(e));
}

} // namespace scorvia
