#include "model/note_reader.h"

#include "model/reader_state.h"
#include "model/score_document.h"
#include "model/text_file.h"
#include "model/xml_text.h"

namespace scorvia {
namespace {

void ReadMeasure(ReaderState& st, const pugi::xml_node& measure) {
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
            ReadDirection(st, child, measure);
        } else if (name == "forward") {
            ReadForward(st, child);
        }
        // backup needs nothing: every voice keeps its own clock.
    }
    ReadMeasureEnd(st, measure);
}

void ReadPart(ReaderState& st, const pugi::xml_node& part) {
    st.MeasureX = 0;
    // Notes without a staff count as upper in the first part, lower in the second, and so on.
    st.UpperStaffFlag = !st.UpperStaffFlag;
    for (pugi::xml_node child = part.first_child(); child; child = child.next_sibling()) {
        if (IsNamed(child, "measure")) {
            ReadMeasure(st, child);
        }
    }
}

} // namespace

void ReaderState::AdvanceVoice(std::int32_t d, bool spaced) {
    int v = Slot(CurrentVoice);
    if (v < 0) {
        return;
    }
    if (auto clock = Add32(VoiceClock[v], d)) {
        VoiceClock[v] = *clock;
    }
    std::int32_t& covered = spaced ? SpacedTime[v] : UnspacedTime[v];
    if (auto sum = Add32(covered, d)) {
        covered = *sum;
    }
}

void ReadAttributes(ReaderState& st, const pugi::xml_node& attributes) {
    for (pugi::xml_node child = attributes.first_child(); child; child = child.next_sibling()) {
        if (!IsNamed(child, "divisions")) {
            continue;
        }
        auto divisions = NumberOf(child);
        auto whole = divisions ? Nearest32(*divisions) : std::nullopt;
        // A divisions of 0 or a text that is not a number leaves the units unchanged.
        if (whole && *whole != 0) {
            if (auto units = Nearest16(48.0 / *whole)) {
                st.UnitsPerDivision = *units;
                st.tables.UnitsPerDivision = *units;
            }
        }
    }
}

void ReadForward(ReaderState& st, const pugi::xml_node& forward) {
    std::int32_t d = 0;
    for (pugi::xml_node child = forward.first_child(); child; child = child.next_sibling()) {
        if (IsNamed(child, "duration")) {
            if (auto n = NumberOf(child)) {
                if (auto ticks = Nearest32(*n * st.UnitsPerDivision)) {
                    d = *ticks;
                }
            }
        } else if (IsNamed(child, "voice")) {
            ReadNearest16(child, st.CurrentVoice);
        } else if (IsNamed(child, "staff")) {
            ReadNearest16(child, st.CurrentStaff);
        }
    }
    int v = ReaderState::Slot(st.CurrentVoice);
    if (v < 0) {
        return;
    }
    // A forward first uses up time that unspaced notes already covered.
    if (st.UnspacedTime[v] < 1) {
        if (auto clock = Add32(st.VoiceClock[v], d)) {
            st.VoiceClock[v] = *clock;
        }
    } else if (auto rest = Add32(st.UnspacedTime[v], -std::int64_t{d})) {
        st.UnspacedTime[v] = *rest;
    }
    if (auto spaced = Add32(st.SpacedTime[v], d)) {
        st.SpacedTime[v] = *spaced;
    }
}

void ReadDirection(ReaderState& st, const pugi::xml_node& direction, const pugi::xml_node& measure) {
    for (pugi::xml_node child = direction.first_child(); child; child = child.next_sibling()) {
        if (IsNamed(child, "sound")) {
            if (auto dynamics = AttrNumber(child, "dynamics")) {
                if (auto value = Nearest16(*dynamics)) {
                    st.CurrentDynamics = *value;
                }
            }
        } else if (IsNamed(child, "direction-type")) {
            std::string_view words = TextOf(FirstChild(child, "words"));
            if (words.substr(0, 3) == "XML") {
                ReadRealization(st, words, child, direction, measure);
            }
        }
    }
}

void ReadMeasureEnd(ReaderState& st, const pugi::xml_node& measure) {
    if (auto width = AttrNumber(measure, "width")) {
        if (auto w = Floor32(*width * st.Scale)) {
            if (auto x = Add32(st.MeasureX, *w)) {
                st.MeasureX = *x;
            }
        }
    }
    // The measure's length is what the lowest sounding voice covered with spaced notes.
    std::int32_t length = 0;
    for (int v = 1; v < kVoiceSlots; ++v) {
        if (st.SpacedTime[v] >= 1) {
            length = st.SpacedTime[v];
            break;
        }
    }
    if (st.FirstMeasureLength == 0) {
        st.FirstMeasureLength = length;
    }
    // A voice silent for the whole measure is moved on to the next measure.
    for (int v = 1; v < kVoiceSlots; ++v) {
        if (st.SpacedTime[v] == 0) {
            if (auto clock = Add32(st.VoiceClock[v], std::int64_t{length} - st.UnspacedTime[v])) {
                st.VoiceClock[v] = *clock;
            }
            st.UnspacedTime[v] = 0;
        }
    }
    for (int v = 1; v < kVoiceSlots; ++v) {
        st.SpacedTime[v] = 0;
    }
}

void SortNotesEX(const pugi::xml_document& document, ScoreTables& tables, PracticeRange& range,
                 const ReaderSettings& settings, DocumentSource& source, ReaderObserver* observer) {
    ReaderObserver silent;
    ReaderObserver& obs = observer ? *observer : silent;
    obs.ReaderStarted();

    ReaderState st(tables, settings, source);
    tables.FirstMeasureLength = 0;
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

    BuildTables(st, range, obs);
    obs.ReaderFinished();
    Trace("Exit SortNotesEX", settings.TraceEnabled, settings.AppPath);
}

} // namespace scorvia
