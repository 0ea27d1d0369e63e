/*
 * Reads the ornament realization document named by an "XML ..." words direction. Each of its notes
 * is appended to the reader's events as an inserted entry, and is also given a close-up picture in
 * the current InsertRecord. ReadRealization checks the name and the inserted-note budget, fetches
 * the document through a per-read cache keyed by address, takes staff and voice from the
 * direction's neighbours, then reads the page width and every measure of the first part. Notes are
 * timed from the score cursor plus a running offset that every note, rests included, advances. The
 * score cursor itself is never moved.
 */
#include "model/pitch.h"
#include "model/reader_state.h"
#include "model/score_document.h"
#include "model/score_limits.h"
#include "model/xml_text.h"

namespace scorvia {
namespace {

/// Layout and attributes of the realization being read.
struct Realization {
    // Divisions stay 1 per quarter until an attributes element gives a usable positive value.
    Decimal divisions{1, 1};
    ExactTime start;                ///< where the realization begins: the score's cursor
    ExactTime runningOffset;        ///< time since the realization's start
    std::int16_t measureNumber = 0; ///< of the score measure holding the direction
    // The number of entries this realization appended to events, rests included.
    std::int32_t count = 0;
};

/// One inserted note as read; everything is reset for each note.
struct InsertedNote {
    bool rest = false;
    bool dot = false;
    bool tieStop = false;
    bool beamed = false;
    bool invertedMordent = false;
    ExactTime duration;
    std::int16_t alter = 0;
    std::int16_t octave = 0;
    std::string step;
    std::string typeName;
    std::string accidentalGlyph;
    std::string tieType;
    std::string orientation;
    std::array<std::string, 6> beamTypes;
    std::int16_t stemDefaultY = 0;
    std::int32_t tieStartX = 0;
    std::int32_t tieStopX = 0;
};

/// The `note` elements below root, counting no further than limit. Walks without recursion.
std::int64_t CountNotes(const pugi::xml_node& root, std::int64_t limit) {
    std::int64_t count = 0;
    pugi::xml_node n = root.first_child();
    while (n && count < limit) {
        if (IsNamed(n, "note")) {
            ++count;
        } else if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n && n != root && !n.next_sibling()) {
            n = n.parent();
        }
        n = (n && n != root) ? n.next_sibling() : pugi::xml_node();
    }
    return count;
}

std::shared_ptr<pugi::xml_document> FetchRealization(ReaderState& st, std::string_view name) {
    std::string address = LibraryAddress(st.settings.ServerBase, name);
    // A failed or rejected fetch is cached as null too, so each address is loaded at most once per
    // read.
    auto cached = st.realizations.find(address);
    if (cached != st.realizations.end()) {
        return cached->second;
    }
    LoadedDocument loaded = LoadMusicXml(st.source, address, false);
    // An ornament is a few notes; a realization longer than that is not one, and is remembered
    // as missing so that it is counted once however often the score names it.
    if (loaded && CountNotes(*loaded.document, kMaxRealizationNotes + 1) > kMaxRealizationNotes) {
        loaded.document.reset();
    }
    // The entry is stored even when null.
    st.realizations.emplace(address, loaded.document);
    return loaded.document;
}

// Rest types other than the four listed get an empty glyph. Among notes, only whole and half have
// their own glyphs, and every other type, an empty one included, gets the third.
std::string HeadGlyph(bool rest, std::string_view type) {
    if (rest) {
        if (type == "half") {
            return "\u00EE";
        }
        if (type == "quarter") {
            return "\u00CE";
        }
        if (type == "eighth") {
            return "\u00E4";
        }
        if (type == "16th") {
            return "\u00C5";
        }
        return {};
    }
    if (type == "whole") {
        return "w";
    }
    return type == "half" ? "\u00FA" : "\u00CF";
}

void ReadInsertedNotations(const ReaderState& st, const pugi::xml_node& notations, const pugi::xml_node& note,
                           InsertedNote& n) {
    for (pugi::xml_node child = notations.first_child(); child; child = child.next_sibling()) {
        if (IsNamed(child, "tied")) {
            // If there are several tied elements, the last one sets the orientation and type.
            n.orientation = AttrText(child, "orientation");
            n.tieType = AttrText(child, "type");
            std::int32_t x = 0;
            auto dx = AttrNumber(note, "default-x");
            // The x is the note's scaled default-x without the measure offset, because the
            // close-up has its own units. When default-x is missing, the previous x (initially 0)
            // stays.
            bool known = dx && Nearest32(*dx * st.Scale);
            if (known) {
                x = *Nearest32(*dx * st.Scale);
            }
            if (n.tieType == "start") {
                n.tieStartX = known ? x : n.tieStartX;
            } else {
                n.tieStopX = known ? x : n.tieStopX;
                n.tieStop = true;
            }
        } else if (IsNamed(child, "ornaments") && FirstChild(child, "inverted-mordent")) {
            n.invertedMordent = true;
        }
    }
}

void ReadInsertedChild(ReaderState& st, const Realization& r, const pugi::xml_node& child,
                       const pugi::xml_node& note, InsertedNote& n) {
    std::string_view name = LocalName(child);
    if (name == "rest") {
        n.rest = true;
        // A rest's display-step and display-octave place it on the staff like a pitch.
        if (pugi::xml_node step = FirstChild(child, "display-step")) {
            n.step = TextOf(step);
        }
        ReadNearest16(FirstChild(child, "display-octave"), n.octave);
    } else if (name == "duration") {
        // Duration is divided by the realization's divisions. An unparsable value leaves the
        // duration at zero, so the note neither lasts nor moves the offset.
        std::optional<Decimal> length = ParseDecimal(child.child_value());
        if (auto time = length ? ExactTime::Quotient(*length, r.divisions) : std::nullopt) {
            n.duration = *time;
        }
    } else if (name == "type") {
        n.typeName = TextOf(child);
    } else if (name == "stem") {
        // This writes the shared StemText, which score notes also read. It stays in force after
        // the realization until a score note sets its own stem.
        st.StemText = TextOf(child);
        if (auto y = AttrNumber(child, "default-y"); y && Nearest16(*y * st.Scale)) {
            n.stemDefaultY = *Nearest16(*y * st.Scale);
        }
    } else if (name == "dot") {
        n.dot = true;
    } else if (name == "pitch") {
        if (pugi::xml_node step = FirstChild(child, "step")) {
            n.step = TextOf(step);
        }
        ReadNearest16(FirstChild(child, "alter"), n.alter);
        ReadNearest16(FirstChild(child, "octave"), n.octave);
    } else if (name == "accidental") {
        n.accidentalGlyph = AccidentalGlyph(TextOf(child));
    } else if (name == "beam") {
        n.beamed = true;
        auto number = AttrNumber(child, "number");
        auto index = number ? Nearest32(*number) : std::nullopt;
        // The beam number is used directly as the index. For example, number 1 fills slot 1, and
        // slot 0 is filled only by number 0. Numbers outside 0..5 are dropped.
        if (index && *index >= 0 && *index < static_cast<int>(n.beamTypes.size())) {
            n.beamTypes[static_cast<std::size_t>(*index)] = TextOf(child);
        }
    } else if (name == "notations") {
        ReadInsertedNotations(st, child, note, n);
    }
}

/// The close-up picture of an inserted note, in the close-up's own units.
void DrawInsertedNote(const ReaderState& st, const InsertRecord& record, const pugi::xml_node& note,
                      const InsertedNote& n, std::int32_t staffStep, NoteRecord& out) {
    bool treble = record.ClefSign == "G";
    bool whole = n.typeName == "whole";
    auto dx = AttrNumber(note, "default-x");
    if (dx && Nearest32(*dx * st.Scale)) {
        out.HeadX = *Nearest32(*dx * st.Scale);
    }
    // For example, in a treble close-up staff step 0 gives HeadY 39 and step 2 gives 29. In other
    // clefs, step 0 gives -23.
    out.HeadY = (treble || whole) ? 39 - 5 * staffStep : -5 * staffStep - 23;
    out.HeadGlyph = HeadGlyph(n.rest, n.typeName);
    if (!n.rest && !whole && dx) {
        // This reads out.StemUp, which the caller sets just before calling this function.
        double x = *dx * st.Scale + (out.StemUp ? 11 : 0);
        if (auto stemX = Nearest32(x)) {
            out.StemX = *stemX;
        }
        out.StemY1 = (treble ? 90 : 30) - 5 * staffStep;
        out.StemY2 = 39 - n.stemDefaultY;
    }
    if (n.dot) {
        // Step 0 is even, so its dot sits at HeadY-2.
        out.DotX = out.HeadX + 17;
        // IsOdd answers true for even steps: the dot moves off the staff line.
        out.DotY = IsOdd(staffStep) ? out.HeadY - 2 : out.HeadY + 2;
    }
}

void ReadInsertedNote(ReaderState& st, Realization& r, InsertRecord& record, const pugi::xml_node& note) {
    InsertedNote n;
    for (pugi::xml_node child = note.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element) {
            ReadInsertedChild(st, r, child, note, n);
        }
    }
    std::int16_t staffStep = GetStaffStep(n.step, n.octave);
    NoteEntry e;
    // If the addition fails, StartTime stays 0 and Duration also stays 0.
    std::optional<ExactTime> start = r.start.Plus(r.runningOffset);
    std::optional<ExactTime> end = start ? start->Plus(n.duration) : std::nullopt;
    if (start) {
        e.StartTime = start->Ticks();
    }
    if (end) {
        e.Duration = end->Ticks() - e.StartTime;
    }
    e.MeasureNumber = r.measureNumber;
    e.Dynamics = st.CurrentDynamics;
    e.InvertedMordent = n.invertedMordent;
    e.TieStop = n.tieStop;
    e.UpperStaff = st.CurrentStaff == 1;
    e.Rest = n.rest;
    e.KeyIndex = GetExactPitch(staffStep, n.alter);
    e.Inserted = true;
    e.TieStartX = 0;
    e.TieStopX = 0;
    // Each note starts where the previous one ended, with no chords or backups inside a
    // realization.
    if (auto offset = r.runningOffset.Plus(n.duration)) {
        r.runningOffset = *offset;
    }

    // A note without a usable default-x is overwritten by the next one.
    if (record.InsertNotes.empty() || record.InsertNotes.back().HeadX >= 1) {
        record.InsertNotes.emplace_back();
    }
    NoteRecord& out = record.InsertNotes.back();
    // The slot may already hold an earlier note, so it is cleared before being filled.
    out = NoteRecord{};
    out.KeyIndex = e.KeyIndex;
    out.StaffStep = staffStep;
    out.StartTime = e.StartTime;
    out.Duration = e.Duration;
    out.MeasureNumber = r.measureNumber;
    out.Dynamics = st.CurrentDynamics;
    out.IsInserted = true;
    out.HasInvertedMordent = n.invertedMordent;
    out.IsRest = n.rest;
    out.IsTieStop = n.tieStop;
    out.TieType = n.tieType;
    out.TieOrientation = n.orientation;
    out.TieStartX = n.tieStartX;
    out.TieStopX = n.tieStopX;
    out.IsBeamed = n.beamed;
    out.BeamTypes = n.beamTypes;
    out.StemDefaultY = n.stemDefaultY;
    out.TypeName = n.typeName;
    out.AccidentalGlyph = n.accidentalGlyph;
    out.Step = n.step;
    out.Alter = n.alter;
    out.StemUp = st.StemText == "up";
    DrawInsertedNote(st, record, note, n, staffStep, out);

    // The event is appended even when its close-up slot is later reused, so the events and r.count
    // include every note read.
    st.events.push_back(std::move(e));
    ++r.count;
}

void ReadRealizationLayout(const ReaderState& st, const pugi::xml_node& root, InsertRecord& record) {
    pugi::xml_node layout = FirstChild(FirstChild(root, "defaults"), "page-layout");
    std::int32_t width = 0;
    std::int32_t left = 0;
    std::int32_t right = 0;
    auto scaled = [&st](const pugi::xml_node& node, std::int32_t& target) {
        if (auto v = NumberOf(node); v && Nearest32(*v * st.Scale)) {
            target = *Nearest32(*v * st.Scale);
        }
    };
    for (pugi::xml_node child = layout.first_child(); child; child = child.next_sibling()) {
        if (IsNamed(child, "page-width")) {
            scaled(child, width);
        } else if (IsNamed(child, "page-margins")) {
            scaled(FirstChild(child, "left-margin"), left);
            scaled(FirstChild(child, "right-margin"), right);
        }
    }
    // This is the page width minus both margins, plus 20. For example, at Scale 1 a width of 1000
    // with margins of 100 each gives 820. Missing values count as 0.
    if (auto w = Add32(std::int64_t{width} - left - right, 20)) {
        record.InsertWidth = *w;
    }
}

void ReadRealizationMeasure(ReaderState& st, Realization& r, InsertRecord& record,
                            const pugi::xml_node& measure) {
    for (pugi::xml_node child = measure.first_child(); child; child = child.next_sibling()) {
        if (IsNamed(child, "note")) {
            ReadInsertedNote(st, r, record, child);
        } else if (IsNamed(child, "print")) {
            pugi::xml_node top = FirstChild(FirstChild(child, "system-layout"), "top-system-distance");
            if (auto v = NumberOf(top); v && Nearest32(*v * st.Scale)) {
                record.InsertTopDistance = *Nearest32(*v * st.Scale);
            }
        } else if (IsNamed(child, "attributes")) {
            std::optional<Decimal> divisions = ParseDecimal(FirstChild(child, "divisions").child_value());
            // Divisions must be positive and usable as a divisor. Otherwise the previous divisions
            // stay in force.
            if (divisions && divisions->num > 0 && ExactTime::Quotient({1, 1}, *divisions)) {
                r.divisions = *divisions;
            }
            // If there are several attributes elements, the last key and clef seen are kept.
            ReadNearest16(FirstChild(FirstChild(child, "key"), "fifths"), record.KeyFifths);
            if (pugi::xml_node sign = FirstChild(FirstChild(child, "clef"), "sign")) {
                record.ClefSign = TextOf(sign);
            }
        }
    }
}

} // namespace

void ReadRealization(ReaderState& st, std::string_view words, const pugi::xml_node& directionType,
                     const pugi::xml_node& direction) {
    // "XML" and one separator, then the document's name: one path segment, nothing that could
    // leave the library folder.
    std::string_view name = words.size() > 4 ? words.substr(4) : std::string_view{};
    // The budget is checked before reading, so the running total can pass kMaxInsertedNotes by up
    // to one realization's notes.
    if (!IsSafeDocumentName(name) || st.insertedNotes >= kMaxInsertedNotes) {
        return;
    }
    std::shared_ptr<pugi::xml_document> document = FetchRealization(st, name);
    if (!document) {
        return;
    }
    pugi::xml_node next = directionType.next_sibling();
    // A staff element right after the direction-type sets the staff for the inserted notes and for
    // the score notes that follow.
    if (IsNamed(next, "staff")) {
        ReadNearest16(next, st.CurrentStaff);
    }
    pugi::xml_node sibling = direction.next_sibling();
    // Only the next eleven siblings are searched, and the first note's voice is used.
    for (int i = 0; i < 11 && sibling; ++i, sibling = sibling.next_sibling()) {
        if (IsNamed(sibling, "note")) {
            ReadNearest16(FirstChild(sibling, "voice"), st.CurrentVoice);
            break;
        }
    }
    // Inserts must not be empty. A record whose count is still 0, such as one from a realization
    // with no notes, is reused.
    if (st.tables.Inserts.back().InsertNoteCount > 0) {
        st.tables.Inserts.emplace_back();
    }
    InsertRecord& record = st.tables.Inserts.back();
    Realization r;
    r.start = st.Cursor;
    r.measureNumber = st.MeasureNumber;
    pugi::xml_node root = FindScorePartwise(*document);
    // If there is no score-partwise element, the document element is used instead.
    ReadRealizationLayout(st, root ? root : document->document_element(), record);
    pugi::xml_node part = FindFirstElement(*document, "part");
    for (pugi::xml_node measureNode = part.first_child(); measureNode;
         measureNode = measureNode.next_sibling()) {
        if (IsNamed(measureNode, "measure")) {
            ReadRealizationMeasure(st, r, record, measureNode);
        }
    }
    // The key is the full words text, including its leading "XML" and separator.
    record.InsertKey = words;
    record.InsertNoteCount = r.count;
    st.insertedNotes += r.count;
}

} // namespace scorvia
