// The reader on randomly damaged scores: elements removed, duplicated and moved, numbers and texts
// replaced by absurd values. It must never crash (the sanitizers watch) and keep its tables sane.

#include "reader_fixture.h"

#include <gtest/gtest.h>

#include <random>

namespace scorvia {
namespace {

// Walks the tree depth first with an explicit stack rather than recursion, so a deeply nested
// damaged score cannot deepen the call stack. It collects every element below root but not root
// itself, and not in document order, since the last child pushed is visited first.
std::vector<pugi::xml_node> AllElements(const pugi::xml_node& root) {
    std::vector<pugi::xml_node> out;
    std::vector<pugi::xml_node> stack{root};
    while (!stack.empty()) {
        pugi::xml_node node = stack.back();
        stack.pop_back();
        for (pugi::xml_node child : node.children()) {
            if (child.type() == pugi::node_element) {
                out.push_back(child);
                stack.push_back(child);
            }
        }
    }
    return out;
}

// Applies one random kind of damage to one element. Every choice comes from rng in a fixed order,
// so the seed in the test replays the same damage on every run.
void Mutate(pugi::xml_document& doc, std::mt19937& rng) {
    static const char* kValues[] = {"0",  "-1",  "1e308", "99999",       "-32769", "2147483647",
                                    "",   "abc", "0.5",   "-2147483648", "9",      "start",
                                    "no", "up",  "XML a", " 3 ",         "1e-300", "-0"};
    std::vector<pugi::xml_node> elements = AllElements(doc);
    if (elements.size() < 2) {
        return;
    }
    pugi::xml_node target = elements[rng() % elements.size()];
    const char* value = kValues[rng() % std::size(kValues)];
    switch (rng() % 6) {
    case 0:
        // The handles collected above now include a removed subtree; this does no harm because
        // each call collects them again.
        target.parent().remove_child(target);
        break;
    case 1:
        target.parent().insert_copy_after(target, target);
        break;
    case 2: {
        pugi::xml_node other = elements[rng() % elements.size()];
        // Moving a node into its own subtree is refused by the parser's tree; only move elsewhere.
        bool inside = false;
        // Walks from other up to the document. inside is also true when other is target itself,
        // and then nothing is moved.
        for (pugi::xml_node p = other; p; p = p.parent()) {
            inside = inside || p == target;
        }
        if (!inside) {
            // Copying first and then removing moves target to the end of other's children.
            other.append_copy(target);
            target.parent().remove_child(target);
        }
        break;
    }
    case 3:
        target.text().set(value);
        break;
    case 4: {
        pugi::xml_attribute attr = target.first_attribute();
        if (attr) {
            attr.set_value(value);
        } else {
            // An element without attributes gets a new one, named default-x or print-object, that
            // holds the absurd value.
            target.append_attribute(rng() % 2 ? "default-x" : "print-object").set_value(value);
        }
        break;
    }
    default:
        // Adds an empty chord or rest element wherever target is, even where MusicXML allows none.
        target.append_child(rng() % 2 ? "chord" : "rest");
        break;
    }
}

TEST(Robustness, DamagedScoresNeverBreakTheReader) {
    LocalDocumentSource source;
    LoadedDocument original = LoadMusicXml(source, SCORVIA_SOURCE_DIR "/sight/Sight1.xml", true);
    ASSERT_TRUE(original) << original.error.reason;
    std::mt19937 rng(2024);
    for (int round = 0; round < 1000; ++round) {
        pugi::xml_document doc;
        // Each round starts from a fresh copy of the loaded score, so damage never piles up across
        // rounds.
        doc.reset(*original.document);
        // rng() % 12 is 0 to 11, so a round applies 1 to 12 mutations.
        int mutations = 1 + static_cast<int>(rng() % 12);
        for (int k = 0; k < mutations; ++k) {
            Mutate(doc, rng);
        }
        ScoreTables tables;
        PracticeRange range;
        SortNotesEX(doc, tables, range, {}, source);
        const std::int32_t n = tables.NoteCount;
        // Whatever the damage, PositionNote must be a permutation of the note indices 0 to
        // NoteCount-1.
        ASSERT_EQ(tables.PositionNote.size(), static_cast<std::size_t>(n)) << round;
        std::vector<bool> seen(n, false);
        for (std::int32_t p = 0; p < n; ++p) {
            std::int32_t i = tables.PositionNote[p];
            // The range test comes first so that seen is never indexed outside its bounds; seen
            // catches an index listed twice.
            ASSERT_TRUE(i >= 0 && i < n && !seen[i]) << round;
            seen[i] = true;
            if (p > 0) {
                // Along PositionNote, start times must never decrease.
                ASSERT_LE(tables.Notes[tables.PositionNote[p - 1]].StartTime, tables.Notes[i].StartTime)
                    << round;
            }
        }
    }
}

} // namespace
} // namespace scorvia
