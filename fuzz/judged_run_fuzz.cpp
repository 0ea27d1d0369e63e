// A whole judged run: a score and a performance in one input, split at the first NUL byte (the
// score before it, the events text after it). The first byte picks the mode and the hands.
#include "app/headless_host.h"
#include "app/judge_runner.h"
#include "fuzz_score.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace scorvia;
    if (size < 2) {
        return 0;
    }
    const std::uint8_t options = data[0];
    const char* text = reinterpret_cast<const char*>(data + 1);
    const std::size_t rest = size - 1;
    const void* nul = std::memchr(text, 0, rest);
    const std::size_t scoreSize = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - text) : rest;
    std::vector<TimedNote> events;
    std::string error;
    if (nul && !ParseEventText(std::string_view(text + scoreSize + 1, rest - scoreSize - 1), events, error)) {
        return 0;
    }
    Form1 form;
    RecordingCanvas canvas;
    form.VScroll1.text = "120";
    form.txtTempo.text = form.VScroll1.text;
    if (!fuzz::LoadAndEngrave(form, canvas, std::string(text, scoreSize), {})) {
        return 0;
    }
    form.run.Stopped = true;
    form.options.Mode = (options & 1) ? Mode::Play : Mode::Learn;
    form.OpenDevicesOnStart = false;
    static constexpr Hand kHands[] = {Hand::Both, Hand::Left, Hand::Right};
    form.options.HandMode = kHands[(options >> 1) % 3];
    form.options.PlayRepeats = (options & 8) != 0;
    form.options.PlayOrnaments = (options & 16) != 0;
    HeadlessHost host(form);
    const JudgeOutcome outcome = RunJudge(form, host, std::move(events));
    JudgeJson(form, outcome);
    return 0;
}
