/*
 * Turns a queue of timed MIDI messages into the bytes of a one-track standard MIDI file. Channel
 * messages are picked out and stably sorted by time. Each is written after a variable-length
 * delta, which is its tick distance from the previous message. A tempo event at tick 0 comes first
 * and an end-of-track event last. The header and track length go in only once the track is
 * complete, since its size is known only then.
 */
#include "midi/smf_writer.h"

#include <algorithm>
#include <cmath>

namespace scorvia {

namespace {

// Big-endian, most significant byte first, as the file's chunk length needs.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(v >> shift));
    }
}

// MIDI variable-length number: seven bits a byte, with the high bit set on every byte but the
// last. The groups are gathered least significant first and pushed in reverse. For example, 200
// gives groups 0x48 then 0x81, written as 0x81 0x48; 32 bits need at most five bytes.
void PutVariable(std::vector<std::uint8_t>& out, std::uint32_t v) {
    std::uint8_t bytes[5];
    int n = 0;
    bytes[n++] = static_cast<std::uint8_t>(v & 0x7F);
    while ((v >>= 7) != 0) {
        bytes[n++] = static_cast<std::uint8_t>((v & 0x7F) | 0x80);
    }
    while (n > 0) {
        out.push_back(bytes[--n]);
    }
}

} // namespace

std::vector<std::uint8_t> WriteStandardMidiFile(std::span<const QueuedMidiMessage> messages,
                                                double quartersPerMinute) {
    // A tempo of zero or below would divide by zero, so it falls back to 120 quarters a minute.
    const double qpm = quartersPerMinute > 0 ? quartersPerMinute : 120.0;
    // The tempo event holds whole microseconds a quarter (24 bits); ticks are worked out from that
    // same value so the file reads back at the queue's times.
    const auto usPerQuarter =
        static_cast<std::uint32_t>(std::clamp(std::llround(60'000'000.0 / qpm), 1LL, 0xFFFFFFLL));

    std::vector<const QueuedMidiMessage*> order;
    order.reserve(messages.size());
    for (const QueuedMidiMessage& m : messages) {
        if (m.message.status >= 0x80 && m.message.status < 0xF0) {
            order.push_back(&m);
        }
    }
    std::stable_sort(order.begin(), order.end(), [](const QueuedMidiMessage* a, const QueuedMidiMessage* b) {
        return a->timeMs < b->timeMs;
    });

    std::vector<std::uint8_t> track;
    // Tempo at time 0.
    track.insert(track.end(), {0x00, 0xFF, 0x51, 0x03});
    track.push_back(static_cast<std::uint8_t>(usPerQuarter >> 16));
    track.push_back(static_cast<std::uint8_t>(usPerQuarter >> 8));
    track.push_back(static_cast<std::uint8_t>(usPerQuarter));
    std::int64_t lastTick = 0;
    for (const QueuedMidiMessage* m : order) {
        const std::int64_t us = static_cast<std::int64_t>(std::max(0, m->timeMs)) * 1000;
        // Example at 120 a minute: 500000 µs a quarter, so a message at 250 ms is 250000 × 960 /
        // 500000 = 480 ticks.
        const std::int64_t tick = std::llround(static_cast<double>(us) * kSmfDivision / usPerQuarter);
        PutVariable(track,
                    static_cast<std::uint32_t>(std::clamp<std::int64_t>(tick - lastTick, 0, 0x0FFFFFFF)));
        lastTick = std::max(lastTick, tick);
        std::uint8_t bytes[3];
        const std::size_t n = MidiMessageBytes(m->message, bytes);
        track.insert(track.end(), bytes, bytes + n);
    }
    track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});

    std::vector<std::uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1};
    file.push_back(static_cast<std::uint8_t>(kSmfDivision >> 8));
    file.push_back(static_cast<std::uint8_t>(kSmfDivision & 0xFF));
    file.insert(file.end(), {'M', 'T', 'r', 'k'});
    Put32(file, static_cast<std::uint32_t>(track.size()));
    file.insert(file.end(), track.begin(), track.end());
    return file;
}

} // namespace scorvia
