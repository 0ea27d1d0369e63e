// The judge's text file of timed key events.
#include "app/judge_runner.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace scorvia;
    std::vector<TimedNote> events;
    std::string error;
    if (!ParseEventText(std::string_view(reinterpret_cast<const char*>(data), size), events, error) &&
        error.empty()) {
        __builtin_trap(); // a refusal always says why
    }
    return 0;
}
