/*
 * Runs the layout steps over a parsed model in a fixed order and gathers their counts into a
 * LayoutSummary. FindScore accepts either the document or its score-partwise element. A score that
 * cannot be found, or has no parts or no measures, returns an all-zero summary. Stems are set
 * twice: first for direction, before seconds and spacing, then again after systems are built, told
 * whether any measure was laid out.
 */
#include "layout/layout_pass.h"

#include "layout/score_model.h"
#include "layout/spacing.h"
#include "layout/stems.h"
#include "layout/systems.h"

namespace scorvia {

namespace {

pugi::xml_node FindScore(pugi::xml_node document) {
    if (layout::BaseNameOf(document) == "score-partwise") {
        return document;
    }
    for (pugi::xml_node c : document.children()) {
        if (c.type() == pugi::node_element) {
            // Only the first element child is examined: a root element of any other name gives a
            // null node instead of a deeper search.
            return layout::BaseNameOf(c) == "score-partwise" ? c : pugi::xml_node();
        }
    }
    return {};
}

std::size_t CountPrints(const layout::ScoreModel& model) {
    std::size_t n = 0;
    for (const layout::PartModel& part : model.parts) {
        for (const layout::PartMeasure& pm : part.measures) {
            n += pm.hasPrint ? 1 : 0;
        }
    }
    return n;
}

} // namespace

LayoutSummary LayOutScore(pugi::xml_node document) {
    using namespace layout;
    LayoutSummary summary;
    const pugi::xml_node score = FindScore(document);
    if (!score) {
        return summary;
    }
    ScoreModel model = ReadScoreModel(score);
    if (model.parts.empty() || model.measureCount == 0) {
        return summary;
    }
    summary.defaultsAdded = FillDefaults(model);
    const PageGeometry page = ReadPageGeometry(model);
    if (!model.hasAnyBeam) {
        summary.beamGroups = AddBeams(model);
    }
    // Directions first: which side of the stem a chord's seconds go decides the room they need.
    summary.stemsAdded = SetStems(model, page.scale, page.staffDistance, false);
    PlaceSeconds(model);
    std::vector<MeasureSpacing> spacing = BuildSpacing(model, page.scale);
    AssignColumns(model, spacing);
    bool anyLaidOut = false;
    for (const MeasureSpacing& sp : spacing) {
        // A Given measure keeps the file's own layout; any other mode counts as laid out and makes
        // the second stem pass run with anyLaidOut true.
        if (sp.mode != MeasureMode::Given) {
            ++summary.measuresLaidOut;
            anyLaidOut = true;
        }
    }
    // LayOutSystems may add print elements at breaks, and the difference of the two counts is
    // printsAdded.
    const std::size_t printsBefore = CountPrints(model);
    summary.systems = LayOutSystems(model, spacing, page);
    summary.printsAdded = static_cast<int>(CountPrints(model) - printsBefore);
    WriteSpacing(model, spacing, page.scale);
    summary.stemsAdded += SetStems(model, page.scale, page.staffDistance, anyLaidOut);
    summary.restsPlaced = PlaceRests(model, spacing);
    SetSystemDistances(model, spacing, page);
    return summary;
}

} // namespace scorvia
