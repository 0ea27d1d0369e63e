// The standard MIDI file reader of the judge.
#include "app/judge_runner.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace scorvia;
    const std::vector<std::uint8_t> bytes(data, data + size);
    std::vector<TimedNote> events;
    std::string error;
    if (!ParseMidiFile(bytes, events, error) && error.empty()) {
        __builtin_trap(); // a refusal always says why
    }
    return 0;
}
