/*
 * Walks a partwise score and fills the reader state measure by measure, then hands it to
 * BuildTables. SortNotesEX resets the tables' starting rows, then reads defaults and parts in
 * document order; each part restarts time at zero and flips the default staff. Each measure is
 * bracketed by ReadMeasureStart and ReadMeasureEnd, and between them notes, forward and backup
 * move one shared cursor in exact quarter-note time. Advance pushes MeasureEnd to the furthest
 * point reached, Backup never goes before MeasureStart, and ReadMeasureEnd moves everything to
 * MeasureEnd.
 */
#include "model/note_reader.h"

#include "model/reader_state.h"
#include "model/score_document.h"
#include "model/text_file.h"
#include "model/xml_text.h"

namespace scorvia {
namespace {

// ReadMeasureStart must run first: it sets MeasureStart, the point that backup is clamped to. Text
// and other non-element children are skipped, and element names not listed here are ignored.
void ReadMeasure(ReaderState& st, const pugi::xml_node& measure) {
    ReadMeasureStart(st, measure);
    for (pugi::xml_node child = measure.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) {
            continue;
        }
        std::string_view name = LocalName(child);
        if (name == "note") {
            ReadScoreNote(st, child);
        } else if (name == "print") {
            ReadPrint(st, child);
        } else if (name == "attributes") {
            ReadAttributes(st, child);
        } else if (name == "direction") {
            ReadDirection(st, child);
        } else if (name == "forward") {
            ReadForward(st, child);
        } else if (name == "backup") {
            ReadBackup(st, child);
        }
    }
    ReadMeasureEnd(st, measure);
}

void ReadPart(ReaderState& st, const pugi::xml_node& part) {
    st.MeasureX = 0;
    // Parts sound together: each starts at 0. The divisions in force carry over.
    st.Cursor = st.MeasureStart = st.MeasureEnd = st.LastStart = ExactTime{};
    // Tied chains are cleared so nothing from the previous part carries into this one.
    st.Chains.fill(TiedChain{});
    // Notes without a staff count as upper in the first part, lower in the second, and so on.
    st.UpperStaffFlag = !st.UpperStaffFlag;
    for (pugi::xml_node child = part.first_child(); child; child = child.next_sibling()) {
        if (IsNamed(child, "measure")) {
            ReadMeasure(st, child);
        }
    }
}

} // namespace

// A missing duration, text that is not a number, or a length too large for ExactTime counts as 0,
// so the cursor stays put. Example: duration "3" with divisions 2 gives 3/2 quarters, 72 ticks.
ExactTime ReaderState::DurationOf(const pugi::xml_node& duration) const {
    std::optional<Decimal> length = ParseDecimal(duration.child_value());
    std::optional<ExactTime> time = length ? ExactTime::Quotient(*length, Divisions) : std::nullopt;
    return time ? *time : ExactTime{};
}

// When the sum would pass kMaxQuarters, the step is dropped and the cursor and MeasureEnd keep
// their values.
void ReaderState::Advance(ExactTime d) {
    if (auto next = Cursor.Plus(d)) {
        Cursor = *next;
        MeasureEnd = Max(MeasureEnd, Cursor);
    }
}

// With a measure starting at 10 quarters and the cursor at 12, a backup of 5 leaves the cursor at
// 10, not 7.
void ReaderState::Backup(ExactTime d) {
    Cursor = Cursor.MinusAtLeast(d, MeasureStart);
}

void ReadAttributes(ReaderState& st, const pugi::xml_node& attributes) {
    for (pugi::xml_node child = attributes.first_child(); child; child = child.next_sibling()) {
        if (!IsNamed(child, "divisions")) {
            continue;
        }
        // Divisions of 0, below 0 or that are not a number leave the divisions in force.
        std::optional<Decimal> divisions = ParseDecimal(child.child_value());
        // Divisions so small that one division would exceed kMaxQuarters are refused too:
        // "0.00000001" makes one division 100000000 quarters, above the limit of 44739242.
        if (!divisions || divisions->num <= 0 || !ExactTime::Quotient({1, 1}, *divisions)) {
            continue;
        }
        st.Divisions = *divisions;
        // The tick count of one division, kept for readers of the table; times do not use it.
        auto whole = Nearest32(static_cast<double>(divisions->num) / static_cast<double>(divisions->den));
        auto units = whole && *whole != 0 ? Nearest16(48.0 / *whole) : std::nullopt;
        if (units) {
            st.tables.UnitsPerDivision = *units;
        }
    }
}

void ReadForward(ReaderState& st, const pugi::xml_node& forward) {
    for (pugi::xml_node child = forward.first_child(); child; child = child.next_sibling()) {
        if (IsNamed(child, "duration")) {
            st.Advance(st.DurationOf(child));
        } else if (IsNamed(child, "voice")) {
            ReadNearest16(child, st.CurrentVoice);
        } else if (IsNamed(child, "staff")) {
            ReadNearest16(child, st.CurrentStaff);
        }
    }
}

// A backup with no duration child backs up by 0, because DurationOf counts a missing value as 0.
void ReadBackup(ReaderState& st, const pugi::xml_node& backup) {
    st.Backup(st.DurationOf(FirstChild(backup, "duration")));
}

void ReadDirection(ReaderState& st, const pugi::xml_node& direction) {
    for (pugi::xml_node child = direction.first_child(); child; child = child.next_sibling()) {
        if (IsNamed(child, "sound")) {
            // A dynamics value outside the 16-bit range leaves CurrentDynamics as it was.
            if (auto dynamics = AttrNumber(child, "dynamics")) {
                if (auto value = Nearest16(*dynamics)) {
                    st.CurrentDynamics = *value;
                }
            }
        } else if (IsNamed(child, "direction-type")) {
            std::string_view words = TextOf(FirstChild(child, "words"));
            // Only words beginning with "XML" are passed on to ReadRealization; all other words
            // are ignored.
            if (words.substr(0, 3) == "XML") {
                ReadRealization(st, words, child, direction);
            }
        }
    }
}

void ReadMeasureStart(ReaderState& st, const pugi::xml_node& measure) {
    st.MeasureNumber = 0;
    // The number as the engraving reads it: the leading number of the text ("12a" is 12).
    if (auto number = Nearest16(LeadingNumber(AttrText(measure, "number")))) {
        st.MeasureNumber = *number;
    }
    // Start and end both begin at the cursor, so a measure in which nothing advances has length 0.
    st.MeasureStart = st.MeasureEnd = st.Cursor;
}

void ReadMeasureEnd(ReaderState& st, const pugi::xml_node& measure) {
    if (auto width = AttrNumber(measure, "width")) {
        if (auto w = Floor32(*width * st.Scale)) {
            // A width or sum that does not fit 32 bits is dropped, leaving MeasureX unchanged.
            if (auto x = Add32(st.MeasureX, *w)) {
                st.MeasureX = *x;
            }
        }
    }
    // The measure lasts to the furthest point any voice reached; every voice goes on from there.
    const std::int32_t length = st.MeasureEnd.Ticks() - st.MeasureStart.Ticks();
    if (st.FirstMeasureLength == 0) {
        st.FirstMeasureLength = length;
    }
    st.Cursor = st.MeasureStart = st.MeasureEnd;
}

void SortNotesEX(const pugi::xml_document& document, ScoreTables& tables, PracticeRange& range,
                 const ReaderSettings& settings, DocumentSource& source, ReaderObserver* observer) {
    // A null observer is replaced by a local one, so every later step can report progress
    // unconditionally.
    ReaderObserver silent;
    ReaderObserver& obs = observer ? *observer : silent;
    obs.ReaderStarted();

    ReaderState st(tables, settings, source);
    tables.FirstMeasureLength = 0;
    // ChordOnsets starts with a 0 entry, so GroupPositions can always read back() and a group at
    // time 0 adds no new onset.
    tables.ChordOnsets.assign(1, 0);
    tables.Inserts.assign(1, InsertRecord{});
    Trace("Enter SortNotesEX", settings.TraceEnabled, settings.AppPath);

    pugi::xml_node score = FindScorePartwise(document);
    for (pugi::xml_node child = score.first_child(); child; child = child.next_sibling()) {
        if (IsNamed(child, "defaults")) {
            ReadDefaults(st, child);
        } else if (IsNamed(child, "part")) {
            ReadPart(st, child);
        }
    }

    // Runs once after all parts, so notes of every part are sorted into one time order together.
    BuildTables(st, range, obs);
    obs.ReaderFinished();
    Trace("Exit SortNotesEX", settings.TraceEnabled, settings.AppPath);
}

} // namespace scorvia
