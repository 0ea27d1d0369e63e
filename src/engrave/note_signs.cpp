// Articulations, fermatas, ornaments, fingering and arpeggios of a note. Not drawn yet: the note
// step hands each `notations` child here while it reads the note, and asks for the drawing after
// the augmentation dot. For now only the sign's code is kept, in the note's SignKind, which
// playback and the timing analysis read.

#include "engrave/walk_state.h"
#include "engrave/xml_values.h"
#include "state/form1.h"

#include <string_view>

namespace scorvia {

namespace {

void ReadArticulation(NoteSigns& signs, pugi::xml_node a) {
    const std::string_view name = BaseName(a);
    if (name == "staccato") {
        signs.code =
            signs.code == 2 ? (std::string_view(a.attribute("placement").value()) == "below" ? 13 : 14) : 1;
    } else if (name == "accent") {
        signs.code =
            signs.code == 1 ? (std::string_view(a.attribute("placement").value()) == "below" ? 13 : 14) : 2;
    } else if (name == "staccatissimo") {
        signs.code = 3;
    } else if (name == "strong-accent") {
        signs.code = 15;
    } else if (name == "tenuto") {
        signs.code = 12;
    }
}

void ReadOrnament(NoteSigns& signs, pugi::xml_node o) {
    const std::string_view name = BaseName(o);
    if (name == "trill-mark") {
        signs.code = 5;
    } else if (name == "mordent") {
        signs.code = 6;
    } else if (name == "turn" || name == "delayed-turn") {
        signs.code = 11;
    } else if (name == "inverted-mordent") {
        signs.code = 10;
    }
}

} // namespace

void ReadNoteSign(WalkState&, NoteSigns& signs, pugi::xml_node child, pugi::xml_node) {
    const std::string_view name = BaseName(child);
    if (name == "articulations") {
        for (pugi::xml_node a : child.children()) {
            ReadArticulation(signs, a);
        }
    } else if (name == "fermata") {
        signs.code = 4;
    } else if (name == "ornaments") {
        for (pugi::xml_node o : child.children()) {
            ReadOrnament(signs, o);
        }
    }
}

void DrawNoteSigns(WalkState& ws, NoteSigns& signs, std::int32_t, std::int32_t note, bool isRest) {
    NoteTable& notes = ws.form.score.Notes;
    if (!isRest && note >= 0 && static_cast<std::size_t>(note) < notes.size()) {
        notes[static_cast<std::size_t>(note)].SignKind = static_cast<std::int16_t>(signs.code);
    }
}

} // namespace scorvia
