#include "cli/headless_host.h"

namespace scorvia {

void HeadlessHost::DrawMusic(bool) {
    // The engraving pass is wired in once the engraving driver exists.
    (void)m_form;
}

} // namespace scorvia
