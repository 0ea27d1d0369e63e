/*
 * Serializes an Exercise to a MusicXML string with pugixml: Run writes the header and part list,
 * then one measure element per exercise measure, with key, time, clefs and tempo in the first
 * only. Each measure holds the right hand on staff 1, a backup of a full measure and the left hand
 * on staff 2. Hand turns each event into one note element per pitch, taking beam values from
 * Beams, tracking accidentals through the measure and putting dynamics directions before the notes
 * that carry them.
 */
#include "generate/musicxml_writer.h"

#include <pugixml.hpp>

#include <cstdio>
#include <map>
#include <sstream>

namespace scorvia::generate {

namespace {

// Any type other than 1, 2, 4 or 8 is written as a sixteenth.
const char* TypeName(int type) {
    switch (type) {
    case 1:
        return "whole";
    case 2:
        return "half";
    case 4:
        return "quarter";
    case 8:
        return "eighth";
    default:
        return "16th";
    }
}

// An alteration of 0, or one outside -2..2, is written as a natural; the natural cancels an
// earlier accidental in the measure.
const char* AccidentalName(int alter) {
    switch (alter) {
    case 2:
        return "double-sharp";
    case 1:
        return "sharp";
    case -1:
        return "flat";
    case -2:
        return "flat-flat";
    default:
        return "natural";
    }
}

int DynamicVelocityPercent(const std::string& mark) {
    // Any mark not in the table sounds at the same level as mf.
    static const std::map<std::string, int> kLevels = {{"pp", 36}, {"p", 54},  {"mp", 71},
                                                       {"mf", 89}, {"f", 106}, {"ff", 124}};
    auto it = kLevels.find(mark);
    return it == kLevels.end() ? 89 : it->second;
}

std::string Number(double value) {
    char buf[32];
    // Two decimals, then trailing zeros and a bare point are dropped: 120.00 becomes "120" and
    // 92.50 becomes "92.5"; the point that %.2f always prints stops the zero trimming.
    std::snprintf(buf, sizeof buf, "%.2f", value);
    std::string s = buf;
    while (s.back() == '0') {
        s.pop_back();
    }
    if (s.back() == '.') {
        s.pop_back();
    }
    return s;
}

void Text(pugi::xml_node parent, const char* name, const std::string& text) {
    parent.append_child(name).text().set(text.c_str());
}

/// The beam values of each event of one hand's measure: groups of two or more consecutive notes
/// shorter than a quarter inside one beat.
std::vector<std::vector<std::string>> Beams(const std::vector<MusicEvent>& events, int beatUnits) {
    std::vector<std::vector<std::string>> beams(events.size());
    // Only notes of an eighth or shorter (type 8 and up) are beamed, so a rest or a longer note
    // ends a group.
    auto beamable = [&](std::size_t i) { return !events[i].IsRest() && events[i].value.type >= 8; };
    for (std::size_t i = 0; i < events.size();) {
        std::size_t j = i;
        while (j < events.size() && beamable(j) &&
               events[j].start / beatUnits == events[i].start / beatUnits) {
            ++j;
        }
        // A lone short note gets no beam; for eighth, sixteenth, sixteenth in one beat the first
        // level is begin, continue, end, and the second level begins on the second note and ends
        // on the third.
        if (j - i >= 2) {
            for (std::size_t k = i; k < j; ++k) {
                beams[k].push_back(k == i ? "begin" : k + 1 == j ? "end" : "continue");
                const bool two = events[k].value.type >= 16;
                if (!two) {
                    continue;
                }
                const bool left = k > i && events[k - 1].value.type >= 16;
                const bool right = k + 1 < j && events[k + 1].value.type >= 16;
                // A sixteenth with no sixteenth beside it gets a hook: backward at the group's end
                // (as after a dotted eighth), forward elsewhere.
                beams[k].push_back(left && right ? "continue"
                                   : left        ? "end"
                                   : right       ? "begin"
                                   : k + 1 == j  ? "backward hook"
                                                 : "forward hook");
            }
        }
        // When event i cannot start a group, j equals i, so the scan moves on by one.
        i = j > i ? j : i + 1;
    }
    return beams;
}

class Writer {
public:
    explicit Writer(const Exercise& ex) : m_ex(ex) {}
    std::string Run();

private:
    void Attributes(pugi::xml_node measure);
    void Metronome(pugi::xml_node measure);
    void Dynamic(pugi::xml_node measure, const std::string& mark, int staff);
    void Hand(pugi::xml_node measure, const std::vector<MusicEvent>& events, int staff);

    const Exercise& m_ex;
};

// divisions tells readers how many duration units make a quarter, so every duration written later
// is in the exercise's own units.
void Writer::Attributes(pugi::xml_node measure) {
    auto attributes = measure.append_child("attributes");
    Text(attributes, "divisions", std::to_string(kDivisions));
    auto key = attributes.append_child("key");
    Text(key, "fifths", std::to_string(m_ex.key.fifths));
    Text(key, "mode", m_ex.key.minor ? "minor" : "major");
    auto time = attributes.append_child("time");
    Text(time, "beats", std::to_string(m_ex.time.beats));
    Text(time, "beat-type", std::to_string(m_ex.time.beatType));
    Text(attributes, "staves", "2");
    for (int staff = 1; staff <= 2; ++staff) {
        auto clef = attributes.append_child("clef");
        clef.append_attribute("number") = staff;
        Text(clef, "sign", staff == 1 ? "G" : "F");
        Text(clef, "line", staff == 1 ? "2" : "4");
    }
}

void Writer::Metronome(pugi::xml_node measure) {
    auto direction = measure.append_child("direction");
    direction.append_attribute("placement") = "above";
    auto metronome = direction.append_child("direction-type").append_child("metronome");
    NoteValue beat{4, false};
    // Finds the plain or dotted value one beat long, so compound time shows a dotted value; if
    // none matches, the quarter stays.
    for (int type : {1, 2, 4, 8, 16}) {
        for (bool dot : {false, true}) {
            if (NoteValue{type, dot}.Units() == m_ex.beatUnits) {
                beat = NoteValue{type, dot};
            }
        }
    }
    Text(metronome, "beat-unit", TypeName(beat.type));
    if (beat.dotted) {
        metronome.append_child("beat-unit-dot");
    }
    // per-minute counts the written beat unit, while the sound tempo is given in quarters per
    // minute.
    Text(metronome, "per-minute", std::to_string(m_ex.perMinute));
    Text(direction, "staff", "1");
    direction.append_child("sound").append_attribute("tempo") = Number(m_ex.QuarterTempo()).c_str();
}

void Writer::Dynamic(pugi::xml_node measure, const std::string& mark, int staff) {
    auto direction = measure.append_child("direction");
    // Staff 1's marks go below it and staff 2's above, placing both between the staves.
    direction.append_attribute("placement") = staff == 1 ? "below" : "above";
    direction.append_child("direction-type").append_child("dynamics").append_child(mark.c_str());
    Text(direction, "staff", std::to_string(staff));
    direction.append_child("sound").append_attribute("dynamics") = DynamicVelocityPercent(mark);
}

void Writer::Hand(pugi::xml_node measure, const std::vector<MusicEvent>& events, int staff) {
    const auto beams = Beams(events, m_ex.beatUnits);
    // What each step sounds like so far in this measure, for writing only the accidentals needed.
    std::map<int, int> alterOfStep;
    // Each staff writes its own voice number, keeping the two hands apart after the backup in Run.
    const std::string voice = staff == 1 ? "1" : "5";
    for (std::size_t i = 0; i < events.size(); ++i) {
        const MusicEvent& e = events[i];
        if (!e.dynamic.empty()) {
            // The direction is appended before the event's first note, so it sits at that note's
            // time position.
            Dynamic(measure, e.dynamic, staff);
        }
        // A rest is one note element; a chord gives one per pitch, all but the first marked as
        // chord members so they share its time.
        const std::size_t count = e.IsRest() ? 1 : e.pitches.size();
        for (std::size_t k = 0; k < count; ++k) {
            auto note = measure.append_child("note");
            if (k > 0) {
                note.append_child("chord");
            }
            std::string accidental;
            if (e.IsRest()) {
                auto rest = note.append_child("rest");
                if (e.measureRest) {
                    rest.append_attribute("measure") = "yes";
                }
            } else {
                const Pitch& p = e.pitches[k];
                auto pitch = note.append_child("pitch");
                Text(pitch, "step", std::string(1, "CDEFGAB"[p.Letter()]));
                if (p.alter != 0) {
                    Text(pitch, "alter", std::to_string(p.alter));
                }
                Text(pitch, "octave", std::to_string(p.Octave()));
                // The map is keyed by step, which includes the octave, and is rebuilt on each
                // call, so accidentals last for one hand's measure at one octave; in G major an F
                // natural after F sharp gets a natural, and a later F sharp there gets a sharp
                // again.
                auto known = alterOfStep.find(p.step);
                const int expected =
                    known != alterOfStep.end() ? known->second : SignatureAlter(m_ex.key.fifths, p.Letter());
                // A note tied over the bar line keeps its accidental unwritten.
                if (!e.tieStop && p.alter != expected) {
                    accidental = AccidentalName(p.alter);
                    // Only a written accidental updates the map, so a tied-over note neither
                    // writes nor records one.
                    alterOfStep[p.step] = p.alter;
                }
            }
            // Children are appended in the order MusicXML's note element requires: pitch or rest,
            // duration, tie, voice, type, dot, accidental, time-modification, staff, beam,
            // notations.
            Text(note, "duration", std::to_string(e.units));
            if (e.tieStop) {
                note.append_child("tie").append_attribute("type") = "stop";
            }
            if (e.tieStart) {
                note.append_child("tie").append_attribute("type") = "start";
            }
            Text(note, "voice", voice);
            // A whole-measure rest carries no type, since its length is the measure's.
            if (!e.measureRest) {
                Text(note, "type", TypeName(e.value.type));
                if (e.value.dotted) {
                    note.append_child("dot");
                }
            }
            if (!accidental.empty()) {
                Text(note, "accidental", accidental);
            }
            // Three notes in the time of two of the written value.
            if (e.triplet) {
                auto modification = note.append_child("time-modification");
                Text(modification, "actual-notes", "3");
                Text(modification, "normal-notes", "2");
            }
            Text(note, "staff", std::to_string(staff));
            // Beams, slurs, tuplets and articulations go on a chord's first note only; ties are
            // written on every chord note.
            if (k == 0) {
                for (std::size_t level = 0; level < beams[i].size(); ++level) {
                    auto beam = note.append_child("beam");
                    beam.append_attribute("number") = static_cast<int>(level + 1);
                    beam.text().set(beams[i][level].c_str());
                }
            }
            const bool tied = e.tieStart || e.tieStop;
            const bool marks =
                k == 0 && (e.slurStart || e.slurStop || e.tupletEdge || !e.articulation.empty());
            if (!tied && !marks) {
                continue;
            }
            auto notations = note.append_child("notations");
            if (e.tieStop) {
                notations.append_child("tied").append_attribute("type") = "stop";
            }
            if (e.tieStart) {
                notations.append_child("tied").append_attribute("type") = "start";
            }
            if (k != 0) {
                continue;
            }
            if (e.slurStart) {
                auto slur = notations.append_child("slur");
                slur.append_attribute("type") = "start";
                slur.append_attribute("number") = 1;
            }
            if (e.slurStop) {
                auto slur = notations.append_child("slur");
                slur.append_attribute("type") = "stop";
                slur.append_attribute("number") = 1;
            }
            if (e.tupletEdge) {
                auto tuplet = notations.append_child("tuplet");
                // tupletEdge 1 opens the triplet and 2 closes it; middle notes (0) get no tuplet
                // element.
                tuplet.append_attribute("type") = e.tupletEdge == 1 ? "start" : "stop";
                if (e.tupletEdge == 1) {
                    // Beamed triplets need only their number.
                    tuplet.append_attribute("bracket") = beams[i].empty() ? "yes" : "no";
                }
            }
            if (!e.articulation.empty()) {
                notations.append_child("articulations").append_child(e.articulation.c_str());
            }
        }
    }
}

std::string Writer::Run() {
    pugi::xml_document doc;
    auto declaration = doc.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    doc.append_child(pugi::node_doctype)
        .set_value("score-partwise PUBLIC \"-//Recordare//DTD MusicXML 4.0 Partwise//EN\" "
                   "\"http://www.musicxml.org/dtds/partwise.dtd\"");
    auto score = doc.append_child("score-partwise");
    score.append_attribute("version") = "4.0";
    Text(score.append_child("work"), "work-title",
         "Sight-reading exercise, grade " + std::to_string(m_ex.grade) + " (" + std::to_string(m_ex.seed) +
             ")");
    auto identification = score.append_child("identification");
    auto creator = identification.append_child("creator");
    creator.append_attribute("type") = "composer";
    creator.text().set("Scorvia");
    Text(identification.append_child("encoding"), "software", "Scorvia exercise generator");
    auto misc = identification.append_child("miscellaneous");
    // Grade, seed and key are also written as named fields, so the exercise can be identified from
    // the file.
    for (auto [name, value] : {std::pair<const char*, std::string>{"grade", std::to_string(m_ex.grade)},
                               {"seed", std::to_string(m_ex.seed)},
                               {"key", KeyName(m_ex.key)}}) {
        auto field = misc.append_child("miscellaneous-field");
        field.append_attribute("name") = name;
        field.text().set(value.c_str());
    }
    auto scorePart = score.append_child("part-list").append_child("score-part");
    scorePart.append_attribute("id") = "P1";
    Text(scorePart, "part-name", "Piano");
    auto part = score.append_child("part");
    part.append_attribute("id") = "P1";
    for (std::size_t m = 0; m < m_ex.measures.size(); ++m) {
        auto measure = part.append_child("measure");
        measure.append_attribute("number") = static_cast<int>(m + 1);
        // Key, time, clefs and tempo are stated once, in the first measure, and hold for the rest.
        if (m == 0) {
            Attributes(measure);
            Metronome(measure);
        }
        Hand(measure, m_ex.measures[m].hands[0], 1);
        // The backup rewinds measureUnits to the measure's start before the left hand; the staves
        // line up only if each hand's events fill the measure.
        Text(measure.append_child("backup"), "duration", std::to_string(m_ex.measureUnits));
        Hand(measure, m_ex.measures[m].hands[1], 2);
        if (m + 1 == m_ex.measures.size()) {
            auto barline = measure.append_child("barline");
            barline.append_attribute("location") = "right";
            Text(barline, "bar-style", "light-heavy");
        }
    }
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

} // namespace

std::string WriteMusicXml(const Exercise& exercise) {
    return Writer(exercise).Run();
}

} // namespace scorvia::generate
