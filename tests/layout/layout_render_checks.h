#pragma once

// Loads a score the way the window and the command-line tool do (layout pass, reader,
// engraving) and checks that what the engraving drew from the computed layout is readable:
// heads on their staves, onsets in order left to right and not crowded, several systems, each
// filled to at least half its width.

#include "app/engrave_score.h"
#include "app/score_loader.h"
#include "engrave/recording_canvas.h"
#include "layout/score_model.h"
#include "layout/strip_layout.h"
#include "model/document_source.h"
#include "model/score_document.h"
#include "state/form1.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace scorvia::testing {

using scorvia::StripLayout;

struct RenderedScore {
    Form1 form;
    RecordingCanvas canvas;
};

/// Lays out, reads and engraves the document as loading a score does.
inline std::unique_ptr<RenderedScore> Render(std::shared_ptr<pugi::xml_document> doc) {
    auto r = std::make_unique<RenderedScore>();
    LocalDocumentSource source;
    r->form.score.Document = std::move(doc);
    r->form.ScoreLoaded = true;
    r->form.AppPath = SCORVIA_APP_DIR;
    ReadLoadedScore(r->form, source, nullptr);
    r->form.view.Picture1 = &r->canvas;
    EngraveScore(r->form, true);
    r->canvas.ClearCalls();
    return r;
}

inline double ScaleOf(const pugi::xml_document& doc) {
    return doc.select_node("//defaults/scaling/millimeters").node().text().as_double() / 7.2319;
}

/// Whether CheckReadable has something to check in a score: printed pitched notes, on no more
/// staves than the engraving puts in one system (two: a piano part, or two parts of one staff).
inline bool Checkable(const layout::ScoreModel& model) {
    bool pitched = false;
    int staves = 0;
    for (const layout::PartModel& p : model.parts) {
        staves += p.staves;
        if (staves > 2) {
            return false;
        }
        for (const layout::PartMeasure& pm : p.measures) {
            for (const layout::NoteItem& n : pm.notes) {
                pitched |= n.printed && !n.rest;
            }
        }
    }
    return pitched;
}

/// Checks the engraved layout of a document that the pass laid out. Scores of short measures (2/4,
/// 3/8) may fit more of them on a system.
inline void CheckReadable(const RenderedScore& r, double maxMeasuresPerSystem = 10) {
    const pugi::xml_document& doc = *r.form.score.Document;
    const layout::ScoreModel model = layout::ReadScoreModel(doc.document_element());
    ASSERT_FALSE(model.parts.empty());
    const double scale = ScaleOf(doc);
    ASSERT_GT(scale, 0);
    const pugi::xml_node defaults = doc.select_node("//defaults").node();
    const pugi::xml_node page = defaults.child("page-layout");
    const double line =
        std::round(page.child("page-width").text().as_double() * scale) -
        std::round(page.child("page-margins").child("left-margin").text().as_double() * scale) -
        std::round(page.child("page-margins").child("right-margin").text().as_double() * scale);
    const double defaultStaffDistance =
        std::round(defaults.child("staff-layout").child("staff-distance").text().as_double() * scale);
    const bool twoStaves = model.parts.front().staves >= 2 || model.parts.size() == 2;
    // A system's print may move its lower staff further down than the defaults say.
    auto staffDistanceAt = [&](const layout::PartMeasure& pm) {
        double d = defaultStaffDistance;
        if (pugi::xml_node distance = pm.node.child("print").child("staff-layout").child("staff-distance")) {
            d = std::round(distance.text().as_double() * scale);
        }
        return twoStaves && d <= 0 ? 60.0 : d; // the engraving's place for a second part without one
    };

    // Where each measure starts in time (the longest part decides).
    std::vector<layout::Rational> measureStart(model.measureCount + 1);
    for (std::size_t m = 0; m < model.measureCount; ++m) {
        layout::Rational end;
        for (const layout::PartModel& p : model.parts) {
            if (m < p.measures.size() && end < p.measures[m].end) {
                end = p.measures[m].end;
            }
        }
        measureStart[m + 1] = measureStart[m] + end;
    }

    // The engraving numbers the printed, pitched notes in document order.
    struct Head {
        layout::Rational time;
        std::int32_t x;
    };
    std::map<std::tuple<std::int32_t, std::size_t, int>, std::vector<Head>>
        byStaff; // system top, part, staff
    std::int32_t index = 0;
    const NoteTable& notes = r.form.score.Notes;
    for (std::size_t p = 0; p < model.parts.size(); ++p) {
        double staffDistance = 0;
        for (std::size_t m = 0; m < model.parts[p].measures.size(); ++m) {
            const layout::PartMeasure& pm = model.parts[p].measures[m];
            if (m == 0 || pm.breakBefore) {
                staffDistance = staffDistanceAt(pm);
            }
            for (const layout::NoteItem& n : pm.notes) {
                if (!n.printed || n.rest) {
                    continue;
                }
                while (index < static_cast<std::int32_t>(notes.size()) &&
                       notes[static_cast<std::size_t>(index)].IsInserted) {
                    ++index;
                }
                ASSERT_LT(index, static_cast<std::int32_t>(notes.size()));
                const NoteRecord& rec = notes[static_cast<std::size_t>(index++)];
                // the head's centre against the staves of its system, ledger lines allowed
                const double centre = rec.HeadY / 15.0 + 52 - (n.grace ? 12 : 0);
                const double top = rec.SystemTop + 40,
                             bottom = rec.SystemTop + 80 + (twoStaves ? 40 + staffDistance : 0);
                EXPECT_GE(centre, top - 70) << "measure " << m + 1 << " note " << index - 1;
                EXPECT_LE(centre, bottom + 70) << "measure " << m + 1 << " note " << index - 1;
                if (!n.grace && !n.chord) {
                    byStaff[{rec.SystemTop, p, n.drawStaff}].push_back(
                        {measureStart[m] + n.onset, rec.HeadX});
                }
            }
        }
    }
    ASSERT_GT(index, 0);
    // Within each system and staff, onsets run left to right at least a third of a space apart.
    for (auto& [key, heads] : byStaff) {
        std::stable_sort(heads.begin(), heads.end(),
                         [](const Head& a, const Head& b) { return a.time < b.time; });
        for (std::size_t i = 1; i < heads.size(); ++i) {
            if (heads[i].time == heads[i - 1].time) {
                continue;
            }
            EXPECT_GE(heads[i].x - heads[i - 1].x, 50)
                << "system at " << std::get<0>(key) << ", staff " << std::get<2>(key) << ", onset "
                << heads[i].time.ToDouble();
        }
    }
    // Systems: several, each filled to at least half the line (the last may be short).
    std::vector<double> systems;
    const layout::PartModel& first = model.parts.front();
    for (const layout::PartMeasure& pm : first.measures) {
        if (systems.empty() || pm.breakBefore) {
            systems.push_back(0);
        }
        systems.back() += std::floor(pm.width * scale);
    }
    const std::size_t measures = first.measures.size();
    EXPECT_EQ(r.form.view.Bands.size(), systems.size() * (model.parts.size() > 2 ? model.parts.size() : 1));
    if (measures > 8) {
        EXPECT_GE(systems.size(), 2u);
    }
    EXPECT_LE(static_cast<double>(measures) / static_cast<double>(systems.size()), maxMeasuresPerSystem)
        << "a few measures a system";
    for (std::size_t s = 0; s + 1 < systems.size(); ++s) {
        EXPECT_GE(systems[s], 0.5 * line) << "system " << s;
        EXPECT_LE(systems[s], line + 2) << "system " << s;
    }
}

} // namespace scorvia::testing
