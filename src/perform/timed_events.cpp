/*
 * Turns two kinds of scripted performance into TimedNote key events: a line-based text format and
 * standard MIDI files. Text lines are split by Words and checked number by number with ReadInt,
 * and the first bad line stops the parse with a message naming it. MIDI bytes are walked by
 * ByteReader. The header is checked, then each track chunk gets its own bounded reader and goes to
 * ReadTrack, which appends note events and fills one tempo map shared by all tracks. After all
 * tracks, notes are merged by tick and converted to milliseconds through cumulative tempo points,
 * with every time capped at a day.
 */
#include "perform/timed_events.h"

#include <algorithm>
#include <charconv>
#include <map>

namespace scorvia {

namespace {

/// The latest event a performance may hold: a day. The simulated run timer ticks through every
/// moment up to the last event, so a later time would only make the run take longer.
constexpr std::int64_t kMaxEventMs = 24ll * 60 * 60 * 1000;

// Accepts a word only when from_chars used all of it without error. "12x", an empty word or an
// out-of-range value fails instead of being read as a prefix.
bool ReadInt(std::string_view word, std::int32_t& value) {
    auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    return ec == std::errc{} && ptr == word.data() + word.size();
}

// Spaces, tabs and carriage returns all separate words, so a CRLF line leaves no stray '\r' on its
// last word. Runs of separators produce no empty words.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) {
            ++i;
        }
        std::size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') {
            ++j;
        }
        if (j > i) {
            words.push_back(line.substr(i, j - i));
        }
        i = j;
    }
    return words;
}

/// A bounded reader over the bytes of a MIDI file.
class ByteReader {
public:
    ByteReader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool Done() const { return m_pos >= m_size; }
    bool Byte(std::uint8_t& b) {
        if (m_pos >= m_size) {
            return false;
        }
        b = m_data[m_pos++];
        return true;
    }
    bool Peek(std::uint8_t& b) const {
        if (m_pos >= m_size) {
            return false;
        }
        b = m_data[m_pos];
        return true;
    }
    // Compares n with the bytes left instead of computing m_pos + n, so a huge n cannot wrap
    // around. m_pos never passes m_size.
    bool Skip(std::uint32_t n) {
        if (n > m_size - m_pos) {
            return false;
        }
        m_pos += n;
        return true;
    }
    // Big-endian, as MIDI stores its header fields: bytes 00 00 01 E0 give 480. On failure v holds
    // a partial value and the bytes read stay consumed.
    bool U32(std::uint32_t& v) {
        v = 0;
        for (int i = 0; i < 4; ++i) {
            std::uint8_t b;
            if (!Byte(b)) {
                return false;
            }
            v = (v << 8) | b;
        }
        return true;
    }
    bool U16(std::uint16_t& v) {
        std::uint8_t a, b;
        if (!Byte(a) || !Byte(b)) {
            return false;
        }
        v = static_cast<std::uint16_t>((a << 8) | b);
        return true;
    }
    // MIDI variable-length quantity: seven bits per byte, most significant first, with the high
    // bit set on every byte but the last. Bytes 81 48 give (1 << 7) | 0x48 = 200.
    bool VarLen(std::uint32_t& v) {
        v = 0;
        for (int i = 0; i < 4; ++i) {
            std::uint8_t b;
            if (!Byte(b)) {
                return false;
            }
            v = (v << 7) | (b & 0x7F);
            if (!(b & 0x80)) {
                return true;
            }
        }
        // All four bytes carried the continuation bit, which needs a fifth byte the format does
        // not allow.
        m_overlong = true;
        return false;
    }
    /// Whether the last failed VarLen read more bytes than the format allows (four), rather than
    /// running out of data.
    bool Overlong() const { return m_overlong; }
    std::size_t Pos() const { return m_pos; }
    const std::uint8_t* Data() const { return m_data; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
    bool m_overlong = false;
};

// A note event in track ticks, with velocity 0 for a release. order is its position in the list
// shared by all tracks, used to break tick ties in reading order.
struct TickNote {
    std::uint64_t tick;
    std::int32_t note;
    std::int32_t velocity;
    std::size_t order;
};

// Adds each delta to an absolute tick. Note-ons and note-offs go to notes and tempos go to the
// shared map by tick, where a later tempo at the same tick, even from another track, replaces an
// earlier one. All other events are skipped. Returns true at end of track or when the chunk's
// bytes run out, and false with error on truncation.
bool ReadTrack(ByteReader& r, std::vector<TickNote>& notes, std::map<std::uint64_t, std::uint32_t>& tempos,
               std::string& error) {
    std::uint64_t tick = 0;
    // The last channel status, reused by running status. 0 means none, and a system-exclusive
    // event resets it.
    std::uint8_t running = 0;
    while (!r.Done()) {
        std::uint32_t delta;
        if (!r.VarLen(delta)) {
            error = r.Overlong() ? "event time longer than four bytes" : "truncated event time";
            return false;
        }
        tick += delta;
        std::uint8_t status;
        if (!r.Peek(status)) {
            error = "truncated event";
            return false;
        }
        // A byte with the high bit set is a new status and is consumed. A data byte instead reuses
        // the running status.
        if (status & 0x80) {
            r.Byte(status);
        } else if (running) {
            status = running; // running status: the data byte stays to be read
        } else {
            error = "data byte without a status";
            return false;
        }
        if (status == 0xFF) {
            std::uint8_t type;
            std::uint32_t len;
            if (!r.Byte(type) || !r.VarLen(len)) {
                error = r.Overlong() ? "meta event length longer than four bytes" : "truncated meta event";
                return false;
            }
            // Only a three-byte set-tempo event is read, as 24-bit microseconds per quarter (07 A1
            // 20 is 500000). A zero tempo is ignored so it cannot freeze time.
            if (type == 0x51 && len == 3) {
                std::uint8_t a = 0, b = 0, c = 0;
                if (!r.Byte(a) || !r.Byte(b) || !r.Byte(c)) {
                    error = "truncated tempo event";
                    return false;
                }
                const std::uint32_t usPerQuarter = (a << 16) | (b << 8) | c;
                if (usPerQuarter > 0) {
                    tempos[tick] = usPerQuarter;
                }
                continue;
            }
            if (!r.Skip(len)) {
                error = "truncated meta event";
                return false;
            }
            // End of track: bytes after it in the chunk are never read.
            if (type == 0x2F) {
                return true;
            }
            continue;
        }
        // System-exclusive payloads are skipped by their length prefix.
        if (status == 0xF0 || status == 0xF7) {
            std::uint32_t len;
            if (!r.VarLen(len) || !r.Skip(len)) {
                error = r.Overlong() ? "system-exclusive length longer than four bytes"
                                     : "truncated system-exclusive event";
                return false;
            }
            running = 0;
            continue;
        }
        running = status;
        const std::uint8_t kind = status & 0xF0;
        // Program change and channel pressure carry one data byte; every other channel message
        // carries two.
        const int dataBytes = (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
        std::uint8_t d1 = 0, d2 = 0;
        if (!r.Byte(d1) || (dataBytes == 2 && !r.Byte(d2))) {
            error = "truncated channel event";
            return false;
        }
        // Note-offs are stored with velocity 0, so they match a velocity-0 note-on as a release.
        // The channel is dropped and data bytes are masked to 7 bits.
        if (kind == 0x90 || kind == 0x80) {
            notes.push_back({tick, d1 & 0x7F, kind == 0x90 ? (d2 & 0x7F) : 0, notes.size()});
        }
    }
    return true;
}

} // namespace

// Blank and comment-only lines are skipped but still counted, so errors name the right line. The
// stable sort orders by time and keeps file order at equal times, so an off and then an on at 500
// ms stay in that order. It sorts all of out, including events that were there before the call.
bool ParseEventText(std::string_view text, std::vector<TimedNote>& out, std::string& error) {
    std::size_t lineNo = 0;
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        // A last line without a newline is still read. A final '\n' empties text and ends the loop
        // with no extra empty line.
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        ++lineNo;
        if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) {
            line = line.substr(0, hash);
        }
        const auto words = Words(line);
        if (words.empty()) {
            continue;
        }
        TimedNote e;
        // Every number must be a whole word: time 0..a day, note 0..127. 'on' needs exactly four
        // words with velocity 0..127, and 'off' exactly three.
        bool ok = words.size() >= 3 && ReadInt(words[0], e.timeMs) && ReadInt(words[2], e.note) &&
                  e.timeMs >= 0 && e.timeMs <= kMaxEventMs && e.note >= 0 && e.note <= 127;
        if (ok && words[1] == "on" && words.size() == 4) {
            ok = ReadInt(words[3], e.velocity) && e.velocity >= 0 && e.velocity <= 127;
        } else if (ok && words[1] == "off" && words.size() == 3) {
            e.velocity = 0;
        } else {
            ok = false;
        }
        if (!ok) {
            error = "line " + std::to_string(lineNo) +
                    ": expected '<ms> on <note> <velocity>' or '<ms> off <note>'";
            // The limit is added only when the time read as an integer above it.
            if (e.timeMs > kMaxEventMs) {
                error += ", at most " + std::to_string(kMaxEventMs) + " ms";
            }
            return false;
        }
        out.push_back(e);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const TimedNote& a, const TimedNote& b) { return a.timeMs < b.timeMs; });
    return true;
}

// Errors from ReadTrack get the one-based track number put in front of them.
bool ParseMidiFile(const std::vector<std::uint8_t>& bytes, std::vector<TimedNote>& out, std::string& error) {
    ByteReader r(bytes.data(), bytes.size());
    std::uint32_t magic, headerLen;
    std::uint16_t format, trackCount, division;
    // Needs the standard header chunk id and a length of at least six. Any extra header bytes are
    // skipped.
    if (!r.U32(magic) || magic != 0x4D546864 || !r.U32(headerLen) || headerLen < 6 || !r.U16(format) ||
        !r.U16(trackCount) || !r.U16(division) || !r.Skip(headerLen - 6)) {
        error = "not a standard MIDI file";
        return false;
    }
    if (format > 1) {
        error = "MIDI file format " + std::to_string(format) + " is not supported";
        return false;
    }
    if (division == 0) {
        error = "MIDI division 0: no ticks per quarter note";
        return false;
    }
    // With the top bit clear, division is ticks per quarter note, and every tick conversion below
    // divides by it.
    if (division & 0x8000) {
        error = "MIDI files timed in SMPTE frames are not supported";
        return false;
    }
    std::vector<TickNote> notes;
    // Starts at the standard default of 500000 µs per quarter at tick 0, so notes before any tempo
    // event still get times. A tempo event at tick 0 replaces this default.
    std::map<std::uint64_t, std::uint32_t> tempos{{0, 500000}};
    // Stops early if the bytes run out before trackCount chunks. A chunk with an unknown id still
    // uses up one track number.
    for (std::uint16_t t = 0; t < trackCount && !r.Done(); ++t) {
        std::uint32_t chunk, len;
        // The length is checked against the bytes left, so the track reader below cannot read past
        // the buffer.
        if (!r.U32(chunk) || !r.U32(len) || len > bytes.size() - r.Pos()) {
            error = "truncated track " + std::to_string(t + 1);
            return false;
        }
        if (chunk != 0x4D54726B) { // an unknown chunk is skipped
            r.Skip(len);
            continue;
        }
        // A reader bounded by the chunk keeps a malformed track from running into the next chunk.
        // The outer reader then skips the whole chunk, wherever ReadTrack stopped.
        ByteReader track(r.Data() + r.Pos(), len);
        if (!ReadTrack(track, notes, tempos, error)) {
            error = "track " + std::to_string(t + 1) + ": " + error;
            return false;
        }
        r.Skip(len);
    }
    // Tracks were appended one after another. Sorting by tick with order as the tiebreak merges
    // them and keeps reading order at equal ticks.
    std::stable_sort(notes.begin(), notes.end(), [](const TickNote& a, const TickNote& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    // Ticks to milliseconds through the tempo map: the time at each tempo change, then a search.
    struct TempoPoint {
        std::uint64_t tick;
        double us;
        std::uint32_t usPerQuarter;
    };
    std::vector<TempoPoint> points;
    // tempos is ordered by tick, so each point's time builds on the one before. With division 480,
    // tempo 500000 at tick 0 and a change at tick 960, the second point lies at 960 * 500000 / 480
    // = 1000000 µs.
    for (const auto& [tick, usPerQuarter] : tempos) {
        double us = 0;
        if (!points.empty()) {
            const TempoPoint& p = points.back();
            us = p.us + static_cast<double>(tick - p.tick) * p.usPerQuarter / division;
        }
        points.push_back({tick, us, usPerQuarter});
    }
    for (const TickNote& n : notes) {
        // upper_bound finds the first point after the note, and the one before it is the tempo in
        // force. A point at tick 0 always exists, so prev is valid. With the points above, a note
        // at tick 1200 lies at 1000000 µs plus 240 ticks at the new tempo.
        auto it = std::upper_bound(points.begin(), points.end(), n.tick,
                                   [](std::uint64_t t, const TempoPoint& p) { return t < p.tick; });
        const TempoPoint& p = *std::prev(it);
        const double ms = (p.us + static_cast<double>(n.tick - p.tick) * p.usPerQuarter / division) / 1000.0;
        // Checked before the int32 cast, so the rounding by + 0.5 below cannot overflow.
        if (ms > static_cast<double>(kMaxEventMs)) {
            error = "MIDI file longer than a day";
            return false;
        }
        out.push_back({static_cast<std::int32_t>(ms + 0.5), n.note, n.velocity});
    }
    return true;
}

} // namespace scorvia
