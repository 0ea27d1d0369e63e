#include "app/headless_host.h"

#include "app/engrave_score.h"

namespace scorvia {

void HeadlessHost::DrawMusic(bool fWholeScore) {
    // No picture: the engraving records the list and the note pictures, and sets up the play chord.
    scorvia::EngraveScore(m_form, fWholeScore);
}

} // namespace scorvia
