// The ornament close-up, read from a recording canvas: frame, staff, key signature, ledger lines
// and beams where the realization's figures put them.

#include "engrave/recording_canvas.h"
#include "pointing/ornament_close_up.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace scorvia {
namespace {

/// A realization with its sign box at (400, 300) of the whole score.
InsertRecord Realization(const std::string& clef, std::int16_t fifths, std::int32_t topDistance = 44) {
    InsertRecord r;
    r.InsertNoteCount = 0;
    r.BoxLeft = 400;
    r.BoxTop = 300;
    r.ClefSign = clef;
    r.KeyFifths = fifths;
    r.InsertWidth = 200;
    r.InsertTopDistance = topDistance;
    return r;
}

NoteRecord Note(std::int32_t headX, std::int32_t step) {
    NoteRecord n;
    n.HeadGlyph = "w";
    n.HeadX = headX;
    n.HeadY = 40;
    n.StaffStep = step;
    return n;
}

bool Has(const RecordingCanvas& c, const std::string& call) {
    return std::find(c.Calls().begin(), c.Calls().end(), call) != c.Calls().end();
}

// x0 = 400 - 150 = 250; Y = 300 + t - 90 with t = max(0, topDistance - 44).
TEST(CloseUp, TheFrameStaysWhileADeepRealizationMovesItsStaffDown) {
    for (const auto& [distance, y] : {std::pair{44, 210}, std::pair{70, 236}}) {
        RecordingCanvas c;
        DrawOrnamentCloseUp(c, Realization("G", 0, distance), 400, 300, 0);
        const int t = y - 210;
        EXPECT_TRUE(Has(c, "line 245 " + std::to_string(y - t) + " 460 " + std::to_string(y - t + 140) +
                               " colour 16777215 mode 2"))
            << distance;
        EXPECT_TRUE(Has(c, "line 250 " + std::to_string(y + 40) + " 455 " + std::to_string(y + 40) +
                               " colour 0 mode 0"))
            << distance;
        EXPECT_TRUE(Has(c, "print & 260 " + std::to_string(y + 17) + " colour 0 font Brevant 30"))
            << distance;
    }
}

TEST(CloseUp, KeySignaturesAndLedgerLines) {
    RecordingCanvas flats;
    DrawOrnamentCloseUp(flats, Realization("G", -3), 400, 300, 0);
    for (const char* call : {"print b 293 217", "print b 305 202", "print b 317 222"}) {
        EXPECT_TRUE(Has(flats, std::string(call) + " colour 0 font Brevant 30")) << call;
    }

    // D6 on a treble staff: lines at Y + 30 and Y + 20; B1 on a bass staff: Y + 90 and Y + 100.
    InsertRecord treble = Realization("G", 0);
    treble.InsertNotes.push_back(Note(60, 15));
    RecordingCanvas t;
    DrawOrnamentCloseUp(t, treble, 400, 300, 0);
    EXPECT_TRUE(Has(t, "line 307 240 325 240 colour 0 mode 0"));
    EXPECT_TRUE(Has(t, "line 307 230 325 230 colour 0 mode 0"));
    InsertRecord bass = Realization("F", 0);
    bass.InsertNotes.push_back(Note(60, -15));
    RecordingCanvas b;
    DrawOrnamentCloseUp(b, bass, 400, 300, 0);
    EXPECT_TRUE(Has(b, "line 307 300 325 300 colour 0 mode 0"));
    EXPECT_TRUE(Has(b, "line 307 310 325 310 colour 0 mode 0"));
    EXPECT_TRUE(Has(b, "print ? 260 208 colour 0 font Brevant 30"));
}

TEST(CloseUp, ABackwardHookFollowsTheSlopeOfTheMainBeam) {
    InsertRecord r = Realization("G", 0);
    NoteRecord eighth = Note(20, 4), sixteenth = Note(50, 6);
    for (NoteRecord* n : {&eighth, &sixteenth}) {
        n->IsBeamed = true;
        n->StemUp = true;
    }
    eighth.StemDefaultY = 19; // stem end E = 100
    eighth.BeamTypes[1] = "begin";
    sixteenth.StemDefaultY = 9; // E = 110
    sixteenth.BeamTypes[1] = "end";
    sixteenth.BeamTypes[2] = "backward hook";
    r.InsertNotes.push_back(eighth);
    r.InsertNotes.push_back(sixteenth);
    RecordingCanvas c;
    DrawOrnamentCloseUp(c, r, 400, 300, 0);
    // Level 1 from (20, 100) to (50, 110), offset -80, five lines thick.
    EXPECT_TRUE(Has(c, "line 281 230 312 240 colour 0 mode 0"));
    EXPECT_TRUE(Has(c, "line 281 234 312 244 colour 0 mode 0"));
    // Level 2: 9 pixels left of the second stem, on the main beam's line: y = (30-9)*10/30 + 100 = 107.
    EXPECT_TRUE(Has(c, "line 302 245 312 248 colour 0 mode 0"));
}

} // namespace
} // namespace scorvia
