// Stems, beams and the rests of multi-voice staves.

#include "layout/stems.h"

#include "layout/xml_edit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>

namespace scorvia::layout {

namespace {

// Heights run in score units above the staff's top line, 5 units to a staff step, so the 35-unit
// stem is seven steps; longer values lengthen it in IdealEnd.
constexpr double kStemLength = 35; // three and a half spaces
constexpr double kGraceStemLength = 28;
// HeadHeight at MiddlePosition gives this value on either staff: 5 × (6 − 10) = −20 on staff 1 and
// 5 × (−6 + 2) = −20 on staff 2.
constexpr double kMiddleLine = -20; // the middle line, in units above the top line
constexpr double kMaxBeamRise = 10; // a beam rises or falls at most one space

// Children that follow `stem` and `beam` in a note.
const std::initializer_list<std::string_view> kAfterStem = {"notehead",  "notehead-text", "staff", "beam",
                                                            "notations", "lyric",         "play",  "listen"};
// kAfterStem lists beam, so a stem added to an already beamed note goes ahead of its beams;
// kAfterBeam leaves out notehead and staff because those come before a beam.
const std::initializer_list<std::string_view> kAfterBeam = {"notations", "lyric", "play", "listen"};

// Counts the beam lines a value carries. Values of a quarter or longer, and unknown types, give 0,
// which AddBeams treats as unbeamable. Everything shorter than a 32nd is capped at 4 lines.
int BeamLevels(const std::string& type) {
    if (type == "eighth") {
        return 1;
    }
    if (type == "16th") {
        return 2;
    }
    if (type == "32nd") {
        return 3;
    }
    if (type == "64th" || type == "128th" || type == "256th") {
        return 4;
    }
    return 0;
}

// Rests, unprinted notes, notes with no type, and whole notes and longer get no stem. Both
// SetStems and its beam groups rely on this to skip such notes.
bool HasStem(const NoteItem& n) {
    return !n.rest && n.printed && !n.type.empty() && n.type != "whole" && n.type != "breve" &&
           n.type != "long" && n.type != "maxima";
}

/// Units above the staff's top line of a head at a staff position.
double HeadHeight(const NoteItem& n) {
    // Each staff is measured from its own top line. For example, position 8 on staff 1 gives 5 ×
    // (8 − 10) = −10, one space below that line.
    const int top = n.drawStaff == 1 ? 10 : -2;
    return 5.0 * (n.position - top);
}

int MiddlePosition(const NoteItem& n) {
    return n.drawStaff == 1 ? 6 : -6;
}

/// The voices of each staff of a measure, in order.
std::map<int, std::vector<int>> VoicesByStaff(const PartMeasure& pm) {
    // Keyed by the written staff rather than drawStaff. Grace notes are left out so that a grace
    // voice never makes a staff count as multi-voice. The set sorts the voice numbers in ascending
    // order.
    std::map<int, std::set<int>> sets;
    for (const NoteItem& n : pm.notes) {
        if (n.printed && !n.grace) {
            sets[n.staff].insert(n.voice);
        }
    }
    std::map<int, std::vector<int>> out;
    for (auto& [staff, voices] : sets) {
        out[staff] = std::vector<int>(voices.begin(), voices.end());
    }
    return out;
}

/// 1 for an upper voice, -1 for a lower voice, 0 when the staff has one voice.
int VoiceSide(const std::map<int, std::vector<int>>& voices, const NoteItem& n) {
    const auto it = voices.find(n.staff);
    if (it == voices.end() || it->second.size() < 2) {
        return 0;
    }
    const std::vector<int>& v = it->second;
    // When a staff mixes odd and even voice numbers, odd voices go up and even voices go down; {1,
    // 2} gives voice 1 up and voice 2 down.
    bool odd = false, even = false;
    for (int x : v) {
        (x % 2 != 0 ? odd : even) = true;
    }
    if (odd && even) {
        return n.voice % 2 != 0 ? 1 : -1;
    }
    // When all voices share one parity, such as {1, 3}, only the lowest-numbered voice counts as
    // upper and every other voice is lower.
    return n.voice == v.front() ? 1 : -1;
}

/// The notes of the chord headed by index h.
std::vector<int> ChordOf(const PartMeasure& pm, int h) {
    std::vector<int> out{h};
    // Members are looked for only among the notes right after h that carry the chord flag. Of
    // those, only the ones whose chordHead points back to h are kept.
    for (std::size_t i = static_cast<std::size_t>(h) + 1; i < pm.notes.size() && pm.notes[i].chord; ++i) {
        if (pm.notes[i].chordHead == h) {
            out.push_back(static_cast<int>(i));
        }
    }
    return out;
}

struct ChordInfo {
    int head = 0;
    std::vector<int> notes;
    double top = 0, bottom = 0;           ///< highest and lowest head, units above the top line
    int distanceUp = 0, distanceDown = 0; ///< steps of the outer heads from the middle line
};

// Only heads on the head's own drawStaff set top, bottom and the distances, so chord notes drawn
// on the other staff don't affect the stem. The distances count steps from that staff's middle
// position.
ChordInfo Describe(const PartMeasure& pm, int h) {
    ChordInfo c;
    c.head = h;
    c.notes = ChordOf(pm, h);
    const NoteItem& head = pm.notes[static_cast<std::size_t>(h)];
    c.top = c.bottom = HeadHeight(head);
    const int middle = MiddlePosition(head);
    int hi = head.position, lo = head.position;
    for (int i : c.notes) {
        const NoteItem& n = pm.notes[static_cast<std::size_t>(i)];
        if (n.drawStaff != head.drawStaff) {
            continue;
        }
        c.top = std::max(c.top, HeadHeight(n));
        c.bottom = std::min(c.bottom, HeadHeight(n));
        hi = std::max(hi, n.position);
        lo = std::min(lo, n.position);
    }
    c.distanceUp = hi - middle;
    c.distanceDown = middle - lo;
    return c;
}

/// The stem end (units above the top line) a chord wants on its own.
double IdealEnd(const ChordInfo& c, bool up, bool grace, int levels) {
    // A grace stem is 28. Otherwise the stem is 35 plus 8 for each beam level past two: a 32nd
    // gets 43 and a 64th gets 51.
    const double length = grace ? kGraceStemLength : kStemLength + 8.0 * std::max(0, levels - 2);
    if (up) {
        const double end = c.top + length;
        // Non-grace stems reach at least the middle line. An up stem on a head at −80 would end at
        // −45, so it is raised to −20.
        return grace ? end : std::max(end, kMiddleLine);
    }
    const double end = c.bottom - length;
    return grace ? end : std::min(end, kMiddleLine);
}

void WriteStem(PartMeasure& pm, const ChordInfo& c, bool up, bool writeLength, double end, double scale,
               int& count) {
    // An existing stem element keeps its text, so the direction passed in only applies to stems
    // this call creates. count goes up once for each stem created, never for a stem that is only
    // lengthened.
    for (int i : c.notes) {
        NoteItem& n = pm.notes[static_cast<std::size_t>(i)];
        pugi::xml_node stem = ChildNamed(n.node, "stem");
        if (!stem) {
            stem = InsertChildInOrder(n.node, "stem", kAfterStem);
            stem.text().set(up ? "up" : "down");
            n.hasStem = true;
            ++count;
        }
        if (writeLength && !n.hasStemY) {
            // The engraving ends a stem at floor(default-y x scale) + 1 above the top line.
            const double u = std::round(end);
            // Subtracting half a unit makes the engraving's floor land back on u. For example, end
            // −45.3 rounds to u = −45, is written as −45.5 / scale, and floor(−45.5) + 1 gives
            // −45.
            SetNumberAttribute(stem, "default-y", (u - 0.5) / scale);
            n.hasStemY = true;
        }
    }
}

std::string_view StemText(const NoteItem& n) {
    // A note without a stem child yields an empty view, which matches neither "up" nor "down" in
    // the callers.
    const char* t = ChildNamed(n.node, "stem").child_value();
    std::string_view s = t;
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) {
        s.remove_prefix(1);
    }
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) {
        s.remove_suffix(1);
    }
    return s;
}

/// Beam groups of a measure from its level-1 beam elements: chord heads, by voice.
std::vector<std::vector<int>> BeamGroups(const PartMeasure& pm) {
    std::vector<std::vector<int>> groups;
    std::map<int, std::vector<int>> open;
    // Groups are tracked per voice, in note order. Rests, chord members and unbeamed notes are
    // skipped. A beam text other than begin, continue or end, such as a hook, is ignored, and a
    // note with none of these leaves its voice's open group as it is.
    for (std::size_t i = 0; i < pm.notes.size(); ++i) {
        const NoteItem& n = pm.notes[i];
        if (n.chord || !n.hasBeam || n.rest) {
            continue;
        }
        std::string_view text;
        for (pugi::xml_node b : n.node.children()) {
            if (BaseNameOf(b) == "beam" && LeadingNumber(b.attribute("number").value()) <= 1) {
                text = b.child_value();
                break;
            }
        }
        std::vector<int>& g = open[n.voice];
        if (text == "begin") {
            // A begin while a group is still open closes that earlier group first; as everywhere
            // here, a group of one note is dropped.
            if (g.size() > 1) {
                groups.push_back(g);
            }
            g.assign(1, static_cast<int>(i));
        } else if (text == "continue" || text == "end") {
            g.push_back(static_cast<int>(i));
            if (text == "end") {
                if (g.size() > 1) {
                    groups.push_back(g);
                }
                g.clear();
            }
        }
    }
    // Groups still open at the end of the measure are kept, after the closed ones, in voice-number
    // order.
    for (auto& [voice, g] : open) {
        if (g.size() > 1) {
            groups.push_back(g);
        }
    }
    return groups;
}

double NoteX(const NoteItem& n, double scale) {
    // Beam slopes use this value, so they are only meaningful once the notes carry a default-x.
    return LeadingNumber(n.node.attribute("default-x").value()) * scale;
}

/// A beamed group whose notes change staff: the upper staff's stems go down and the lower staff's
/// up, to one level beam in the middle of the space between the staves (or between the heads
/// that reach into it). A stem the file gives keeps its direction. Returns false for a group on
/// one staff.
bool CrossStaffBeam(PartMeasure& pm, const std::vector<ChordInfo>& chords, double scale, double staffDistance,
                    bool lengths, int& count) {
    bool upper = false, lower = false;
    for (const ChordInfo& c : chords) {
        (pm.notes[static_cast<std::size_t>(c.head)].drawStaff == 1 ? upper : lower) = true;
    }
    if (!(upper && lower)) {
        return false;
    }
    // heights above the upper staff's top line; the lower staff's top line is 40 + distance below
    const double drop = 40 + (staffDistance > 0 ? staffDistance : 60);
    // The search starts at the upper staff's bottom line (−40) and the lower staff's top line
    // (−drop). With every head inside its staff, the beam comes out at round((−40 − 100) / 2) =
    // −70.
    double lowestUpper = kMiddleLine - 20, highestLower = -drop;
    for (const ChordInfo& c : chords) {
        if (pm.notes[static_cast<std::size_t>(c.head)].drawStaff == 1) {
            lowestUpper = std::min(lowestUpper, c.bottom);
        } else {
            highestLower = std::max(highestLower, c.top - drop);
        }
    }
    const double beam = std::round((lowestUpper + highestLower) / 2);
    for (const ChordInfo& c : chords) {
        NoteItem& head = pm.notes[static_cast<std::size_t>(c.head)];
        bool up = head.drawStaff == 2;
        if (head.hasStem) {
            const std::string_view t = StemText(head);
            // A stem the file marks up or down keeps that direction. By default, chords on the
            // upper staff go down and chords on the lower staff go up.
            up = t == "up" || (t != "down" && up);
        }
        // a down stem ends at the beam's lower edge, an up stem at its upper edge
        const double end = up ? beam + 5 : beam;
        // Lower-staff ends are moved back into their own staff's frame: an up stem at −65 is
        // written as −65 + 100 = 35.
        WriteStem(pm, c, up, lengths, head.drawStaff == 2 ? end + drop : end, scale, count);
        for (int i : c.notes) {
            pm.notes[static_cast<std::size_t>(i)].crossStaffBeam = true;
        }
    }
    return true;
}

} // namespace

int AddBeams(ScoreModel& model) {
    int groups = 0;
    for (PartModel& part : model.parts) {
        for (PartMeasure& pm : part.measures) {
            // The beat is 4/beatType quarters. When beats is divisible by 3 and beatType is 8 or
            // more, the beat is 12/beatType instead: 6/8 gets 1.5 quarters, and so does 3/8, where
            // one beat fills the bar.
            Rational beat(4, pm.beatType);
            if (pm.beats % 3 == 0 && pm.beatType >= 8) { // compound: the dotted beat
                beat = Rational(12, pm.beatType);
            }
            // Chord heads of each voice in time order, split where a beat or a rest intervenes.
            std::map<int, std::vector<std::vector<int>>> runs;
            std::map<int, std::int64_t> lastBeat;
            for (std::size_t i = 0; i < pm.notes.size(); ++i) {
                const NoteItem& n = pm.notes[i];
                if (n.chord || n.grace || !n.printed) {
                    continue;
                }
                auto& voiceRuns = runs[n.voice];
                const bool beamable = !n.rest && BeamLevels(n.type) > 0 && n.duration > Rational(0);
                // The last instant is taken with ceil − 1, so a note ending exactly on a beat
                // stays in the earlier beat. In 4/4, an eighth from 0.5 to 1 lies in beat 0, while
                // a quarter from 0.5 to 1.5 spans beats 0 and 1 and breaks the run.
                const std::int64_t b0 = (n.onset / beat).Floor();
                const std::int64_t b1 =
                    ((n.onset + n.duration) / beat).Ceil() - 1; // where its last instant is
                // Rests, unbeamable values, zero durations and notes crossing a beat start an
                // empty run and reset lastBeat. Grace, chord and unprinted notes were skipped
                // above without breaking anything.
                if (!beamable || b0 != b1) {
                    voiceRuns.emplace_back();
                    lastBeat[n.voice] = -1;
                    continue;
                }
                if (voiceRuns.empty() || lastBeat[n.voice] != b0) {
                    voiceRuns.emplace_back();
                }
                voiceRuns.back().push_back(static_cast<int>(i));
                lastBeat[n.voice] = b0;
            }
            for (auto& [voice, list] : runs) {
                for (const std::vector<int>& run : list) {
                    if (run.size() < 2) {
                        continue;
                    }
                    ++groups;
                    for (std::size_t k = 0; k < run.size(); ++k) {
                        NoteItem& n = pm.notes[static_cast<std::size_t>(run[k])];
                        const int levels = std::min(BeamLevels(n.type), 4);
                        for (int level = 1; level <= levels; ++level) {
                            const bool prev =
                                k > 0 &&
                                BeamLevels(pm.notes[static_cast<std::size_t>(run[k - 1])].type) >= level;
                            const bool next =
                                k + 1 < run.size() &&
                                BeamLevels(pm.notes[static_cast<std::size_t>(run[k + 1])].type) >= level;
                            // A level both neighbours share continues, and a level only one side
                            // shares ends or begins the line. A lone level gets a hook. For eighth
                            // then 16th, the 16th's second level has no partner and is not first
                            // in the run, so it becomes a backward hook.
                            const char* text = prev && next ? "continue"
                                               : prev       ? "end"
                                               : next       ? "begin"
                                               : k == 0     ? "forward hook"
                                                            : "backward hook";
                            pugi::xml_node beam = InsertChildInOrder(n.node, "beam", kAfterBeam);
                            beam.append_attribute("number").set_value(level);
                            beam.text().set(text);
                        }
                        // Every chord member is marked, which also lets RightNeed leave out the
                        // flag room for these notes.
                        for (int i : ChordOf(pm, run[k])) {
                            pm.notes[static_cast<std::size_t>(i)].hasBeam = true;
                        }
                    }
                }
            }
        }
    }
    model.hasAnyBeam = model.hasAnyBeam || groups > 0;
    return groups;
}

int SetStems(ScoreModel& model, double scale, double staffDistance, bool lengths) {
    int count = 0;
    for (PartModel& part : model.parts) {
        for (std::size_t m = 0; m < part.measures.size(); ++m) {
            PartMeasure& pm = part.measures[m];
            const auto voices = VoicesByStaff(pm);
            std::vector<bool> done(pm.notes.size(), false);
            // Precedence: the first up or down a file gives for any chord in the group, then up
            // for grace notes, then the voice side. Only after those does the head farthest from
            // the middle line decide.
            auto direction = [&](const std::vector<ChordInfo>& chords) {
                const NoteItem& first = pm.notes[static_cast<std::size_t>(chords.front().head)];
                for (const ChordInfo& c : chords) {
                    const NoteItem& h = pm.notes[static_cast<std::size_t>(c.head)];
                    if (h.hasStem) {
                        const std::string_view t = StemText(h);
                        if (t == "up" || t == "down") {
                            return t == "up";
                        }
                    }
                }
                if (first.grace) {
                    return true;
                }
                if (const int side = VoiceSide(voices, first); side != 0) {
                    return side > 0;
                }
                int up = 0, down = 0;
                for (const ChordInfo& c : chords) {
                    up = std::max(up, c.distanceUp);
                    down = std::max(down, c.distanceDown);
                }
                // A single head at position 4 on staff 1 has distanceUp −2 and distanceDown 2, so
                // its stem goes up. A head on the middle line ties at 0 and goes down.
                return down > up; // farther below the middle line: stem up; on it or above: down
            };
            // Beamed groups first: one direction and one straight beam.
            for (const std::vector<int>& group : BeamGroups(pm)) {
                std::vector<ChordInfo> chords;
                for (int h : group) {
                    if (HasStem(pm.notes[static_cast<std::size_t>(h)])) {
                        chords.push_back(Describe(pm, h));
                    }
                }
                if (chords.empty()) {
                    continue;
                }
                if (CrossStaffBeam(pm, chords, scale, staffDistance, lengths, count)) {
                    for (const ChordInfo& c : chords) {
                        for (int i : c.notes) {
                            done[static_cast<std::size_t>(i)] = true;
                        }
                    }
                    continue;
                }
                const bool up = direction(chords);
                const NoteItem& a = pm.notes[static_cast<std::size_t>(chords.front().head)];
                const NoteItem& b = pm.notes[static_cast<std::size_t>(chords.back().head)];
                const double xa = NoteX(a, scale), xb = NoteX(b, scale);
                const bool grace = a.grace;
                const double ea = IdealEnd(chords.front(), up, grace, BeamLevels(a.type));
                const double eb = IdealEnd(chords.back(), up, grace, BeamLevels(b.type));
                // The rise follows the outer chords' ideal ends but is limited to ±10. For
                // example, ends −10 and 5 at x 0 and 100 give rise 10 and slope 0.1.
                const double rise = std::clamp(eb - ea, -kMaxBeamRise, kMaxBeamRise);
                const double slope = xb > xa ? rise / (xb - xa) : 0;
                // The beam rests on the chord that needs it farthest from the heads.
                double offset = up ? -1e9 : 1e9;
                for (const ChordInfo& c : chords) {
                    const NoteItem& h = pm.notes[static_cast<std::size_t>(c.head)];
                    const double want =
                        IdealEnd(c, up, grace, BeamLevels(h.type)) - slope * (NoteX(h, scale) - xa);
                    // Continuing the example with an up stem, a middle chord at x 50 wanting 10
                    // needs offset 5, the first needs −10 and the last −5. The maximum, 5, puts
                    // the ends at 5, 10 and 15, so no stem is shorter than it wants.
                    offset = up ? std::max(offset, want) : std::min(offset, want);
                }
                for (const ChordInfo& c : chords) {
                    const NoteItem& h = pm.notes[static_cast<std::size_t>(c.head)];
                    const double end = offset + slope * (NoteX(h, scale) - xa);
                    WriteStem(pm, c, up, lengths, end, scale, count);
                    for (int i : c.notes) {
                        done[static_cast<std::size_t>(i)] = true;
                    }
                }
            }
            // What is left are chords outside any beam group, plus beamed notes whose group
            // BeamGroups did not return. Each one chooses its own direction and ideal length.
            for (std::size_t i = 0; i < pm.notes.size(); ++i) {
                const NoteItem& n = pm.notes[i];
                if (done[i] || n.chord || !HasStem(n)) {
                    continue;
                }
                const ChordInfo c = Describe(pm, static_cast<int>(i));
                const bool up = direction({c});
                WriteStem(pm, c, up, lengths, IdealEnd(c, up, n.grace, BeamLevels(n.type)), scale, count);
            }
        }
    }
    return count;
}

void PlaceSeconds(ScoreModel& model) {
    for (PartModel& part : model.parts) {
        for (PartMeasure& pm : part.measures) {
            for (std::size_t h = 0; h < pm.notes.size(); ++h) {
                const NoteItem& head = pm.notes[h];
                // Only chord heads followed by at least one chord member are handled. A chord with
                // no stem text is treated as stem-up.
                if (head.chord || head.rest || !head.printed || h + 1 >= pm.notes.size() ||
                    !pm.notes[h + 1].chord) {
                    continue;
                }
                const bool down = StemText(head) == "down";
                for (int staff : {1, 2}) {
                    std::vector<NoteItem*> heads;
                    bool placed = false;
                    for (int i : ChordOf(pm, static_cast<int>(h))) {
                        NoteItem& n = pm.notes[static_cast<std::size_t>(i)];
                        if (n.drawStaff == staff && n.printed && !n.rest) {
                            heads.push_back(&n);
                            placed |= n.hasX;
                        }
                    }
                    // A chord where any head already has a default-x is left alone, and so is a
                    // staff with fewer than two heads of the chord.
                    if (placed || heads.size() < 2) {
                        continue;
                    }
                    // From the head at the stem's end inwards: up stems from the lowest head.
                    std::stable_sort(heads.begin(), heads.end(),
                                     [down](const NoteItem* a, const NoteItem* b) {
                                         return down ? a->position > b->position : a->position < b->position;
                                     });
                    for (std::size_t k = 1; k < heads.size(); ++k) {
                        // Heads a step apart alternate sides. Stem-up heads at positions 3, 4 and
                        // 5 give 4 side 1 and 5 side 0. Shifted heads go left of a down stem (−1)
                        // and right of an up stem (1).
                        const bool second = std::abs(heads[k]->position - heads[k - 1]->position) == 1;
                        heads[k]->headSide = second && heads[k - 1]->headSide == 0 ? (down ? -1 : 1) : 0;
                    }
                }
            }
        }
    }
}

int PlaceRests(ScoreModel& model, const std::vector<MeasureSpacing>& spacing) {
    int placed = 0;
    static constexpr std::string_view kSteps = "CDEFGAB";
    for (PartModel& part : model.parts) {
        for (std::size_t m = 0; m < part.measures.size(); ++m) {
            // Measures whose notes the file fully places are left untouched, as are rests that
            // already have a display step. Rests on a single-voice staff are also skipped, because
            // VoiceSide returns 0 for them.
            if (m < spacing.size() && spacing[m].mode == MeasureMode::Given) {
                continue;
            }
            PartMeasure& pm = part.measures[m];
            const auto voices = VoicesByStaff(pm);
            for (NoteItem& r : pm.notes) {
                if (!r.rest || !r.printed || r.hasDisplayStep) {
                    continue;
                }
                const int side = VoiceSide(voices, r);
                if (side == 0) {
                    continue;
                }
                // Clear of the other voices' heads that sound while the rest lasts.
                const int middle = MiddlePosition(r);
                // The rest starts four steps from the middle toward its side; on staff 1, an upper
                // rest starts at 10 and a lower rest at 2.
                int p = middle + 4 * side;
                // A rest without a positive duration is taken to last to the end of the measure.
                const Rational end = r.onset + (r.duration > Rational(0) ? r.duration : pm.end - r.onset);
                for (const NoteItem& n : pm.notes) {
                    if (n.rest || n.grace || !n.printed || n.voice == r.voice || n.drawStaff != r.drawStaff) {
                        continue;
                    }
                    if (!(n.onset < end && r.onset < n.onset + n.duration)) {
                        continue;
                    }
                    // The rest is kept at least five steps beyond every head of another voice on
                    // the same drawn staff that sounds while the rest lasts.
                    p = side > 0 ? std::max(p, n.position + 5) : std::min(p, n.position - 5);
                }
                if ((p - middle) % 2 != 0) {
                    // An odd distance from the middle is moved one step further out, so the rest
                    // keeps an even distance from the middle line.
                    p += side; // on a line
                }
                const int diatonic = p - r.clefOffset;
                // The modulo and floor handle negative steps: diatonic −3 gives step index 4 and
                // octave floor(−3/7) + 4 = 3.
                const int step = ((diatonic % 7) + 7) % 7;
                const int octave = static_cast<int>(std::floor(diatonic / 7.0)) + 4;
                pugi::xml_node rest = ChildNamed(r.node, "rest");
                AppendTextChild(rest, "display-step", std::string(1, kSteps[static_cast<std::size_t>(step)]));
                AppendTextChild(rest, "display-octave", std::to_string(octave));
                r.hasDisplayStep = true;
                r.position = p;
                ++placed;
            }
        }
    }
    return placed;
}

} // namespace scorvia::layout
