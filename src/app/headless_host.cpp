#include "app/headless_host.h"

#include "engrave/draw_music.h"

namespace scorvia {

void HeadlessHost::DrawMusic(bool fWholeScore) {
    // No picture: the engraving records the list and writes the note table and run tables.
    scorvia::DrawMusic(m_form, fWholeScore);
}

} // namespace scorvia
