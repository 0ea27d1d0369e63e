// MusicXML bytes through the loader, the layout pass, the note reader, the engraving and the replay.
#include "fuzz_score.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace scorvia;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    Form1 form;
    RecordingCanvas canvas;
    // The score is also its own ornament realization: one input reaches both readers.
    fuzz::LoadAndEngrave(form, canvas, bytes, bytes);
    return 0;
}
