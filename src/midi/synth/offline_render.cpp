/*
 * Renders a MIDI queue to sound without an audio device, and stores or loads the result as 16-bit
 * stereo WAV. RenderQueue runs its own synthesizer with no audio driver. It sends each message
 * when the rendered frame count reaches the message's time, and each block stops at the next
 * message's frame, so messages land on their exact frame. WriteWav turns the floats into 16-bit
 * PCM behind a fixed 44-byte header and replaces the target only once the whole file is written.
 * ReadWav reads that same layout back.
 */
#include "midi/synth/offline_render.h"

#include "midi/synth/fluid_synth_device.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace scorvia {

namespace {

// Little-endian, as RIFF needs: 0x1234 written with two bytes gives 0x34 then 0x12.
void PutLe(std::vector<char>& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
}

// Each byte goes through unsigned char first so a byte above 0x7F does not sign-extend into the
// upper bits. The caller keeps at + bytes within the vector.
std::uint32_t GetLe(const std::vector<char>& in, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) {
        v |= static_cast<std::uint32_t>(static_cast<unsigned char>(in[at + static_cast<std::size_t>(i)]))
             << (8 * i);
    }
    return v;
}

} // namespace

std::vector<float> RenderQueue(std::span<const QueuedMidiMessage> messages, std::string& error,
                               const RenderProgress& progress, std::int32_t tailMs) {
    FluidSynthDevice::Options options;
    options.startAudio = false;
    options.sampleRate = kRenderRate;
    auto synth = FluidSynthDevice::Create(options);
    if (!synth) {
        error = "the built-in synthesizer could not be set up (is the General MIDI SoundFont installed?)";
        return {};
    }
    std::vector<const QueuedMidiMessage*> order;
    order.reserve(messages.size());
    std::int32_t lastMs = 0;
    // Only channel messages are played. lastMs, the latest of their times, sets the length before
    // the tail is added.
    for (const QueuedMidiMessage& m : messages) {
        if (m.message.status >= 0x80 && m.message.status < 0xF0) {
            order.push_back(&m);
            lastMs = std::max(lastMs, m.timeMs);
        }
    }
    std::stable_sort(order.begin(), order.end(), [](const QueuedMidiMessage* a, const QueuedMidiMessage* b) {
        return a->timeMs < b->timeMs;
    });
    // 44.1 frames a millisecond: 1000 ms is frame 44100, and 10 ms is frame 441.
    const auto frameOf = [](std::int64_t ms) { return ms * kRenderRate / 1000; };
    const std::int64_t totalFrames = frameOf(static_cast<std::int64_t>(lastMs) + std::max(0, tailMs));
    // Interleaved: frame f holds left at index 2f and right at 2f + 1.
    std::vector<float> stereo(static_cast<std::size_t>(totalFrames) * 2);
    std::vector<float> left, right;
    std::int64_t done = 0;
    std::size_t next = 0;
    constexpr std::int64_t kBlock = 4096;
    while (done < totalFrames) {
        // Negative times count as 0, so those messages are sent before the first block.
        while (next < order.size() && frameOf(std::max(0, order[next]->timeMs)) <= done) {
            std::uint8_t bytes[3];
            const std::size_t n = MidiMessageBytes(order[next]->message, bytes);
            if (n > 0) {
                synth->Send(bytes, n);
            }
            ++next;
        }
        std::int64_t until = totalFrames;
        if (next < order.size()) {
            until = std::min(until, frameOf(std::max(0, order[next]->timeMs)));
        }
        // Renders up to the next message's frame, at most 4096 frames at a time; the floor of 1
        // keeps the loop moving. Example: with done at 0 and the next message at 30 ms (frame
        // 1323), 1323 frames are rendered. With no message left and 10000 frames to go, 4096 are
        // rendered.
        const auto frames = static_cast<int>(std::clamp<std::int64_t>(until - done, 1, kBlock));
        left.resize(static_cast<std::size_t>(frames));
        right.resize(static_cast<std::size_t>(frames));
        synth->Render(left.data(), right.data(), frames);
        for (int i = 0; i < frames; ++i) {
            const auto at = static_cast<std::size_t>(done + i) * 2;
            stereo[at] = left[static_cast<std::size_t>(i)];
            stereo[at + 1] = right[static_cast<std::size_t>(i)];
        }
        done += frames;
        // Progress is reported after each block; returning false drops every sample rendered so
        // far.
        if (progress && !progress(static_cast<double>(done) / static_cast<double>(totalFrames))) {
            error = "cancelled";
            return {};
        }
    }
    return stereo;
}

bool WriteWav(const std::string& path, std::span<const float> stereo, int rate, std::string& error) {
    // Two bytes per 16-bit sample, capped so that the RIFF size (36 plus the data) still fits in
    // 32 bits.
    const auto dataBytes =
        static_cast<std::uint32_t>(std::min<std::size_t>(stereo.size() * 2, 0xFFFFFF00u - 36));
    std::vector<char> out;
    out.reserve(44 + dataBytes);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    PutLe(out, 36 + dataBytes, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLe(out, 16, 4);
    PutLe(out, 1, 2); // PCM
    PutLe(out, 2, 2); // stereo
    PutLe(out, static_cast<std::uint32_t>(rate), 4);
    // Byte rate is rate × 4 (two channels of two bytes each), block align is 4, and there are 16
    // bits a sample.
    PutLe(out, static_cast<std::uint32_t>(rate) * 4, 4);
    PutLe(out, 4, 2);
    PutLe(out, 16, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    PutLe(out, dataBytes, 4);
    for (std::size_t i = 0; i < dataBytes / 2; ++i) {
        const float s = std::clamp(stereo[i], -1.0f, 1.0f);
        // Clamped to ±1 and scaled by 32767: 0.5 gives 16384 (16383.5 rounded away from zero), and
        // −1 gives −32767. The int16 cast keeps the two's-complement bits.
        PutLe(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(s * 32767.0f))), 2);
    }
    // Written beside the target and renamed over it once complete, so a write that fails half-way
    // (a full disk) leaves a file already there as it was.
    const std::string part = path + ".part";
    bool written = false;
    {
        std::ofstream file(part, std::ios::binary | std::ios::trunc);
        written = static_cast<bool>(file.write(out.data(), static_cast<std::streamsize>(out.size())));
        file.close();
        // close flushes the buffer, so a failure while flushing shows only in fail() afterwards.
        written = written && !file.fail();
    }
    std::error_code ec;
    if (written) {
        // The rename replaces a file already at path only now that the new one is whole.
        std::filesystem::rename(part, path, ec);
    }
    if (!written || ec) {
        // Passing ec keeps remove from throwing; the error reported is the failed write or rename.
        std::filesystem::remove(part, ec);
        error = "cannot write " + path;
        return false;
    }
    return true;
}

bool ReadWav(const std::string& path, std::vector<float>& stereo, int& rate, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    std::vector<char> in((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Accepts only the layout WriteWav produces: RIFF/WAVE, PCM, two channels, 16 bits, and the
    // data tag at byte 36 with samples from byte 44. Any other chunk order is refused.
    if (in.size() < 44 || std::memcmp(in.data(), "RIFF", 4) != 0 ||
        std::memcmp(in.data() + 8, "WAVE", 4) != 0 || GetLe(in, 20, 2) != 1 || GetLe(in, 22, 2) != 2 ||
        GetLe(in, 34, 2) != 16 || std::memcmp(in.data() + 36, "data", 4) != 0) {
        error = path + " is not a 16-bit stereo WAV file";
        return false;
    }
    rate = static_cast<int>(GetLe(in, 24, 4));
    // The declared data size is capped at the bytes actually present, so a truncated file yields
    // fewer samples.
    const std::size_t bytes = std::min<std::size_t>(GetLe(in, 40, 4), in.size() - 44);
    stereo.resize(bytes / 2);
    for (std::size_t i = 0; i < stereo.size(); ++i) {
        // Divided by 32768, so every sample lands in −1 up to just under 1.
        stereo[i] = static_cast<std::int16_t>(GetLe(in, 44 + i * 2, 2)) / 32768.0f;
    }
    return true;
}

} // namespace scorvia
