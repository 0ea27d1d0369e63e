// Horizontal spacing inside a measure: every onset of the measure, across parts, staves and
// voices, is one column; the space after a column grows with the logarithm of the time to the
// next one, and never gets smaller than what the heads, dots, flags, accidentals and grace notes
// of the neighbouring columns need.

#include "layout/spacing.h"

#include "layout/xml_edit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <utility>

namespace scorvia::layout {

namespace {

// Sizes of the music font at the engraving's fixed size, in score units (a staff space is 10).
constexpr double kHeadWidth = 12;
constexpr double kWholeHeadWidth = 17;
constexpr double kDotRoom = 22;
constexpr double kExtraDotRoom = 6;
constexpr double kFlagRoom = 22;
constexpr double kColumnGap = 4;
constexpr double kEndGap = 10;
constexpr double kAccidentalRoom = 15;   // the engraving sets an accidental 13 units left of its head
constexpr double kAccidentalColumn = 11; // and each further column of a chord's accidentals 11 further
constexpr int kAccidentalReuse = 5;      // accidentals a sixth or more apart share a column
constexpr double kSecondShift = 11;      // a head on the other side of the stem
constexpr double kGraceGap = 13;
constexpr double kGraceLead = 6;
constexpr double kClefChangeRoom = 36;
constexpr double kLeftPad = 12;
constexpr double kEmptyMinWidth = 60;
constexpr double kMultipleRestWidth = 150;

bool IsFlagged(const std::string& type) {
    return type == "eighth" || type == "16th" || type == "32nd" || type == "64th" || type == "128th" ||
           type == "256th";
}

double RightNeed(const NoteItem& n) {
    double need =
        n.type == "whole" || n.type == "breve" || (n.type.empty() && !n.rest) ? kWholeHeadWidth : kHeadWidth;
    if (n.dots > 0) {
        need = std::max(need, kDotRoom + kExtraDotRoom * (n.dots - 1));
    }
    if (!n.rest && !n.hasBeam && IsFlagged(n.type)) {
        need = std::max(need, kFlagRoom);
    }
    return need;
}

bool TakesColumn(const NoteItem& n) {
    return n.printed && !n.grace && !(n.rest && n.measureRest);
}

double SolveStretch(const MeasureSpacing& m, double width) {
    double lo = 0, hi = 1;
    while (m.Width(hi) < width && hi < 1024) {
        hi *= 2;
    }
    if (m.Width(lo) >= width) {
        return 0;
    }
    for (int i = 0; i < 40; ++i) {
        const double mid = (lo + hi) / 2;
        (m.Width(mid) < width ? lo : hi) = mid;
    }
    return lo;
}

} // namespace

double IdealSpace(const Rational& quarters) {
    const double q = quarters.ToDouble();
    if (!(q > 0)) {
        return 0;
    }
    // A 16th gets two staff spaces, each doubling of the value 1.2 spaces more.
    return std::max(12.0, 20 + 12 * std::log2(q / 0.25));
}

double MeasureSpacing::Width(double s) const {
    const double lead = systemStart ? header : leftPad;
    if (columns.empty()) {
        return std::max({lead + s * endIdeal + trailing, minWidth, kEmptyMinWidth});
    }
    double x = lead + columns.front().leftNeed;
    for (std::size_t i = 0; i + 1 < columns.size(); ++i) {
        const Column& c = columns[i];
        x += std::max(s * c.ideal, c.rightNeed + kColumnGap + columns[i + 1].leftNeed);
    }
    const Column& last = columns.back();
    const double w = x + std::max(s * endIdeal, last.rightNeed + kEndGap) + trailing;
    return std::max(w, minWidth);
}

double MeasureSpacing::Place(double s) {
    if (mode == MeasureMode::FixedWidth) {
        s = SolveStretch(*this, givenWidth);
    }
    const double lead = systemStart ? header : leftPad;
    double x = lead;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i == 0) {
            x += columns[i].leftNeed;
        } else {
            const Column& c = columns[i - 1];
            x += std::max(s * c.ideal, c.rightNeed + kColumnGap + columns[i].leftNeed);
        }
        columns[i].x = x;
    }
    return mode == MeasureMode::Computed ? Width(s) : givenWidth;
}

double MeasureSpacing::SystemWidth(double s) const {
    if (covered) {
        return 0;
    }
    return mode == MeasureMode::Computed ? Width(s) : givenWidth;
}

std::vector<MeasureSpacing> BuildSpacing(const ScoreModel& model, double scale) {
    std::vector<MeasureSpacing> out(model.measureCount);
    for (std::size_t m = 0; m < model.measureCount; ++m) {
        MeasureSpacing& sp = out[m];
        bool allWidths = true, allPlaced = true, anyWidth = false;
        double givenX = 0;
        std::vector<Rational> onsets;
        for (const PartModel& part : model.parts) {
            if (m >= part.measures.size()) {
                continue;
            }
            const PartMeasure& pm = part.measures[m];
            allWidths &= pm.hasWidth;
            if (pm.hasWidth && !anyWidth) {
                sp.givenWidth = pm.width * scale;
                anyWidth = true;
            }
            if (sp.end < pm.end) {
                sp.end = pm.end;
            }
            for (const NoteItem& n : pm.notes) {
                if (!n.printed || (n.rest && n.measureRest)) {
                    continue;
                }
                if (n.hasX) {
                    givenX = std::max(givenX, LeadingNumber(n.node.attribute("default-x").value()) * scale);
                } else if (!n.rest) {
                    allPlaced = false; // rests without a place are common in laid-out files
                }
                if (TakesColumn(n)) {
                    onsets.push_back(n.onset);
                }
            }
            sp.keyAccidentals = std::max(sp.keyAccidentals, std::abs(pm.fifthsInForce));
            sp.timeAtStart |= pm.timeAtStart;
            sp.keyChangeAtStart |= pm.keyAtStart && m > 0;
            sp.clefChangeAtStart |= pm.clefAtStart && m > 0;
        }
        sp.mode = allWidths && allPlaced ? MeasureMode::Given
                  : allWidths            ? MeasureMode::FixedWidth
                                         : MeasureMode::Computed;
        if (allPlaced && !allWidths) {
            // The notes are placed but the width is missing: the width covers them, nothing moves.
            sp.minWidth = givenX + 20;
        } else if (givenX > 0) {
            sp.minWidth = givenX + 20;
        }
        std::sort(onsets.begin(), onsets.end());
        onsets.erase(std::unique(onsets.begin(), onsets.end()), onsets.end());
        sp.columns.resize(onsets.size());
        for (std::size_t i = 0; i < onsets.size(); ++i) {
            sp.columns[i].onset = onsets[i];
        }
        if (sp.end == Rational(0) && onsets.empty()) {
            // An empty measure lasts what its time signature says.
            const PartModel& first = model.parts.front();
            if (m < first.measures.size()) {
                const PartMeasure& pm = first.measures[m];
                sp.end = Rational(4 * pm.beats, pm.beatType);
            }
        }
        for (std::size_t i = 0; i < sp.columns.size(); ++i) {
            const Rational next = i + 1 < sp.columns.size() ? sp.columns[i + 1].onset : sp.end;
            sp.columns[i].ideal = IdealSpace(next - sp.columns[i].onset);
        }
        sp.endIdeal = sp.columns.empty() ? IdealSpace(sp.end) : sp.columns.back().ideal;
        if (!sp.columns.empty()) {
            sp.columns.back().ideal = 0;
        }
        // A multi-measure rest: room for its bar, and no room for the measures it stands for.
        int covering = 0;
        for (const PartModel& part : model.parts) {
            if (m < part.measures.size()) {
                covering = std::max(covering, part.measures[m].multipleRest);
            }
        }
        if (covering > 1) {
            sp.minWidth = std::max(sp.minWidth, kMultipleRestWidth);
            for (std::size_t k = m + 1; k < out.size() && k < m + static_cast<std::size_t>(covering); ++k) {
                out[k].covered = true;
            }
        }
        const bool signsAtStart = sp.keyChangeAtStart || (sp.timeAtStart && m > 0);
        // A clef change stands just before the first notes: after a new key or time, not over them.
        sp.leftPad = kLeftPad + (sp.keyChangeAtStart ? 12.0 * sp.keyAccidentals + 12 : 0) +
                     (sp.timeAtStart && m > 0 ? 28 : 0) +
                     (sp.clefChangeAtStart && signsAtStart ? kClefChangeRoom : 0);
        sp.header = 12.0 * sp.keyAccidentals + (sp.timeAtStart ? 90 : 60);
    }
    return out;
}

/// Column of an onset in a sorted column list, or -1.
int ColumnOf(const std::vector<Column>& columns, const Rational& onset) {
    auto it = std::lower_bound(columns.begin(), columns.end(), onset,
                               [](const Column& c, const Rational& t) { return c.onset < t; });
    return it != columns.end() && it->onset == onset ? static_cast<int>(it - columns.begin()) : -1;
}

namespace {

/// What the heads of one staff need around one column.
struct StaffColumn {
    std::vector<int> accidentals; ///< staff positions of the heads with an accidental
    double right = 0;             ///< room right of the heads' x
    bool leftHead = false;        ///< a head left of a down stem
    bool rightHead = false;       ///< a head right of an up stem
};

/// How many columns a chord's accidentals take: from the top down, each takes the first column
/// where nothing closer than a sixth stands.
int AccidentalColumns(std::vector<int> positions) {
    std::sort(positions.begin(), positions.end(), std::greater<>());
    std::vector<std::vector<int>> columns;
    for (int p : positions) {
        auto free = std::find_if(columns.begin(), columns.end(), [p](const std::vector<int>& held) {
            return std::all_of(held.begin(), held.end(),
                               [p](int q) { return std::abs(p - q) >= kAccidentalReuse; });
        });
        if (free == columns.end()) {
            columns.emplace_back();
            free = columns.end() - 1;
        }
        free->push_back(p);
    }
    return static_cast<int>(columns.size());
}

} // namespace

void AssignColumns(ScoreModel& model, std::vector<MeasureSpacing>& spacing) {
    for (std::size_t m = 0; m < spacing.size(); ++m) {
        MeasureSpacing& sp = spacing[m];
        // staves of every part, by column
        std::vector<std::map<std::pair<std::size_t, int>, StaffColumn>> staves(sp.columns.size());
        std::vector<int> graces(sp.columns.size(), 0);
        std::vector<bool> graceAccidental(sp.columns.size(), false);
        for (std::size_t p = 0; p < model.parts.size(); ++p) {
            if (m >= model.parts[p].measures.size()) {
                continue;
            }
            PartMeasure& pm = model.parts[p].measures[m];
            for (NoteItem& n : pm.notes) {
                if (!n.printed) {
                    continue;
                }
                n.column = ColumnOf(sp.columns, n.onset);
                if (n.column < 0) {
                    continue;
                }
                const auto k = static_cast<std::size_t>(n.column);
                if (n.grace) {
                    if (n.graceIndex > 0) {
                        graces[k] = std::max(graces[k], n.graceIndex);
                        graceAccidental[k] = graceAccidental[k] || n.accidental;
                    }
                    continue;
                }
                if (n.rest && n.measureRest) {
                    continue;
                }
                StaffColumn& staff = staves[k][{p, n.drawStaff}];
                staff.right = std::max(staff.right, RightNeed(n));
                staff.leftHead |= n.headSide < 0;
                staff.rightHead |= n.headSide > 0;
                if (n.accidental && !n.rest) {
                    staff.accidentals.push_back(n.position);
                }
            }
            for (const SignChange& ch : pm.changes) {
                if (ch.clef && ch.onset > Rational(0)) {
                    const int k = ColumnOf(sp.columns, ch.onset);
                    if (k >= 0) {
                        sp.columns[static_cast<std::size_t>(k)].leftNeed += kClefChangeRoom;
                    }
                }
            }
        }
        for (std::size_t k = 0; k < sp.columns.size(); ++k) {
            Column& c = sp.columns[k];
            double left = 0, right = kHeadWidth;
            for (const auto& [key, staff] : staves[k]) {
                // accidentals stand left of the chord's leftmost head
                double need = staff.leftHead ? kSecondShift : 0;
                if (!staff.accidentals.empty()) {
                    need += kAccidentalRoom + kAccidentalColumn * (AccidentalColumns(staff.accidentals) - 1);
                }
                left = std::max(left, need);
                right = std::max(right, staff.right + (staff.rightHead ? kSecondShift : 0));
            }
            if (graces[k] > 0) {
                left += kGraceLead + kGraceGap * graces[k] + (graceAccidental[k] ? 10 : 0);
            }
            c.leftNeed += left;
            c.rightNeed = std::max(c.rightNeed, right);
        }
    }
}

void WriteSpacing(ScoreModel& model, std::vector<MeasureSpacing>& spacing, double scale) {
    const double toTenths = scale > 0 ? 1 / scale : 1;
    for (std::size_t m = 0; m < spacing.size(); ++m) {
        MeasureSpacing& sp = spacing[m];
        if (sp.mode == MeasureMode::Given) {
            continue;
        }
        const double width = sp.mode == MeasureMode::Computed ? sp.Width(sp.stretch) : sp.givenWidth;
        for (PartModel& part : model.parts) {
            if (m >= part.measures.size()) {
                continue;
            }
            for (NoteItem& n : part.measures[m].notes) {
                if (!n.printed || n.hasX) {
                    continue;
                }
                double x = 0;
                if (n.rest && n.measureRest) {
                    if (n.type.empty() || n.type == "whole") {
                        continue; // the engraving centres whole rests itself
                    }
                    x = width / 2 - 6;
                } else if (n.column >= 0) {
                    x = sp.columns[static_cast<std::size_t>(n.column)].x + kSecondShift * n.headSide;
                    if (n.grace) {
                        x -= kGraceGap * std::max(n.graceIndex, 1) + 2;
                    }
                } else if (n.grace) {
                    // Grace notes after the last note of the measure stand before its barline.
                    x = width - sp.trailing - kEndGap - kGraceGap * std::max(-n.graceIndex, 1);
                } else {
                    continue;
                }
                SetNumberAttribute(n.node, "default-x", std::round(x * toTenths));
                n.hasX = true;
            }
        }
    }
}

} // namespace scorvia::layout
