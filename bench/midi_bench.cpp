// MIDI timing: input latency from a keyboard's send to the ProcessNotes hook, and the output
// queue's lateness against the scheduled times, on the loopback and on a JACK server (run under
// scripts/with-services, release build). Figures are reported as counters in microseconds.
#include "midi/loopback/loopback_driver.h"
#include "midi/midi_devices.h"
#include "midi/midi_event_sink.h"
#include "midi/midi_input.h"
#include "midi/midi_output.h"
#include "midi/system_midi_driver.h"
#include "state/form1.h"

#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <condition_variable>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <mutex>
#include <thread>
#include <vector>

namespace scorvia {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Every timestamp in this file comes from this steady clock in microseconds, so stamps taken on
// the JACK thread, the window thread and the main thread can be subtracted from one another.
std::int64_t NowUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
}

// Takes the samples by value, so the sort does not reorder the caller's vector. Each percentile is
// the sample at the truncated index q × (n − 1). With 2000 samples, p50 is index 999, p99 is index
// 1979 (1979.01 truncated) and max is index 1999. No samples skips the benchmark instead of
// reporting.
void ReportPercentiles(benchmark::State& state, const char* name, std::vector<std::int64_t> samples) {
    if (samples.empty()) {
        state.SkipWithError("no samples");
        return;
    }
    std::sort(samples.begin(), samples.end());
    auto at = [&](double q) {
        return static_cast<double>(samples[static_cast<std::size_t>(q * (samples.size() - 1))]);
    };
    state.counters[std::string(name) + "_p50_us"] = at(0.50);
    state.counters[std::string(name) + "_p99_us"] = at(0.99);
    state.counters[std::string(name) + "_max_us"] = at(1.0);
    state.counters[std::string(name) + "_n"] = static_cast<double>(samples.size());
}

/// The window thread as the program has it: woken through the event sink, it drains the events.
class WindowThread {
public:
    // The wake callback is installed before the thread starts. Because it sets m_pending under the
    // mutex and the wait checks that flag, a wake that fires before Run reaches its wait still
    // leads to a drain.
    explicit WindowThread(Form1& form) : m_form(form) {
        form.midi.Events->SetWake([this] {
            {
                std::lock_guard<std::mutex> guard(m_mutex);
                m_pending = true;
            }
            m_wake.notify_one();
        });
        m_thread = std::thread([this] { Run(); });
    }
    // Sets quit and joins before removing the wake callback. The callback stays valid until the
    // thread has ended, and members outlive the join.
    ~WindowThread() {
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_quit = true;
        }
        m_wake.notify_one();
        m_thread.join();
        m_form.midi.Events->SetWake(nullptr);
    }

private:
    // The lock is released during the drain. A wake that arrives mid-drain sets m_pending again
    // and causes one more pass, rather than blocking on the mutex.
    void Run() {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_quit) {
            m_wake.wait(lock, [this] { return m_pending || m_quit; });
            m_pending = false;
            lock.unlock();
            DrainMidiEvents(m_form);
            lock.lock();
        }
    }

    Form1& m_form;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    // Several wakes before the thread runs collapse into one drain, which handles all queued
    // events.
    bool m_pending = false;
    bool m_quit = false;
    std::thread m_thread;
};

/// A JACK client of the benchmark's own: a keyboard that stamps what it sends and a monitor that
/// stamps what arrives, both at the start of the JACK cycle that handles them.
class JackProbe {
public:
    ~JackProbe() {
        if (m_client) {
            jack_client_close(m_client);
        }
    }
    // Fails rather than starting a server when none runs. The process callback is set before
    // activation, so the first cycle already stamps.
    bool Open() {
        jack_status_t status{};
        m_client = jack_client_open("scorvia-bench", JackNoStartServer, &status);
        if (!m_client) {
            return false;
        }
        m_keys = jack_port_register(m_client, "keys", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        m_monitor = jack_port_register(m_client, "monitor", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        jack_set_process_callback(m_client, &JackProbe::Process, this);
        return m_keys && m_monitor && jack_activate(m_client) == 0;
    }
    std::string KeysPort() const { return jack_port_name(m_keys); }
    std::string MonitorPort() const { return jack_port_name(m_monitor); }

    /// Asks for note `id` (0..16383) to be sent in the next cycle.
    void Send(int id) { m_request.store(id); }
    // Zero for an id that has never been stamped; callers treat a positive value as sent or
    // arrived.
    std::int64_t SentUs(int id) const { return m_sentUs[static_cast<std::size_t>(id)].load(); }
    /// Arrival times of the notes the monitor received, by id.
    std::int64_t ArrivedUs(int id) const { return m_arrivedUs[static_cast<std::size_t>(id)].load(); }

private:
    // Runs once per JACK cycle with one stamp for both directions. Sends and arrivals are
    // therefore timed at cycle starts, not at their frame offsets.
    static int Process(jack_nframes_t frames, void* self) {
        auto* probe = static_cast<JackProbe*>(self);
        const std::int64_t nowUs = NowUs();
        void* out = jack_port_get_buffer(probe->m_keys, frames);
        jack_midi_clear_buffer(out);
        // Takes the request at most once. Two Send calls before a cycle send only the later id.
        const int id = probe->m_request.exchange(-1);
        if (id >= 0) {
            // The 14-bit id is split into two 7-bit data bytes: id 300 becomes 0x90, 2, 44.
            const jack_midi_data_t note[3] = {0x90, static_cast<jack_midi_data_t>(id >> 7),
                                              static_cast<jack_midi_data_t>(id & 0x7F)};
            probe->m_sentUs[static_cast<std::size_t>(id)].store(nowUs);
            jack_midi_event_write(out, 0, note, 3);
        }
        void* in = jack_port_get_buffer(probe->m_monitor, frames);
        const jack_nframes_t count = jack_midi_get_event_count(in);
        for (jack_nframes_t i = 0; i < count; ++i) {
            jack_midi_event_t event;
            if (jack_midi_event_get(&event, in, i) == 0 && event.size == 3 &&
                (event.buffer[0] & 0xF0) == 0x90) {
                // Reverses the split (2 × 128 + 44 = 300). Only three-byte note-ons on any channel
                // are counted.
                const int arrived = event.buffer[1] * 128 + event.buffer[2];
                probe->m_arrivedUs[static_cast<std::size_t>(arrived)].store(nowUs);
            }
        }
        return 0;
    }

    jack_client_t* m_client = nullptr;
    jack_port_t* m_keys = nullptr;
    jack_port_t* m_monitor = nullptr;
    std::atomic<int> m_request{-1};
    // 16384 = 128 × 128 slots, one per id that two data bytes can carry.
    std::vector<std::atomic<std::int64_t>> m_sentUs = std::vector<std::atomic<std::int64_t>>(16384);
    std::vector<std::atomic<std::int64_t>> m_arrivedUs = std::vector<std::atomic<std::int64_t>>(16384);
};

/// Scorvia on the JACK system with input and output on the probe's ports.
void OpenOnProbe(Form1& form, const JackProbe& probe) {
    // Uses JACK for MIDI only, without the audio side.
    SystemMidiDriver::Options options;
    options.api = SystemMidiDriver::Api::Jack;
    options.startAudio = false;
    AttachMidiSystem(form, std::make_shared<SystemMidiDriver>(options));
    // Picks in the MIDI dialog's lists the positions of the probe's port names: Scorvia's input
    // reads the probe's keys, and its output feeds the monitor.
    Image6_Click(form, [&] {
        const auto& ins = form.midi.frmMidi.lstMidiIn.items;
        const auto& outs = form.midi.frmMidi.lstMidiOut.items;
        lstMidiIn_Click(form, static_cast<std::int32_t>(std::find(ins.begin(), ins.end(), probe.KeysPort()) -
                                                        ins.begin()));
        lstMidiOut_Click(form, static_cast<std::int32_t>(
                                   std::find(outs.begin(), outs.end(), probe.MonitorPort()) - outs.begin()));
    });
    std::this_thread::sleep_for(100ms); // let the new connections reach the server's graph
}

// Queue ids are 0..1999 and input ids 1..2000. The transport ids from 8000 upward stay clear of
// both in the probe's tables.
constexpr int kNotes = 2000;

// Plays kNotes timed notes through the output queue and returns, per note, its due time.
std::vector<std::int64_t> PlayQueue(Form1& form, int spacingMs, std::vector<std::int64_t>* queueLateness) {
    std::atomic<bool> ended{false};
    form.midi.OutputEvent12 = [&] { ended = true; };
    MidiOutput& output = *form.midi.MIDIOutput1;
    std::mutex mutex;
    output.Scheduler().SetSentObserver([&](std::int64_t dueUs, std::int64_t sentUs) {
        std::lock_guard<std::mutex> guard(mutex);
        queueLateness->push_back(sentUs - dueUs);
    });
    for (int i = 0; i < kNotes; ++i) {
        QueuedMidiMessage queued;
        // Notes are spaced evenly from time zero: at 2 ms spacing, note 1999 is due at 3998 ms.
        queued.timeMs = i * spacingMs;
        queued.message.status = 0x90;
        // Same id encoding as the probe, so an arrival at the monitor maps back to note i.
        queued.message.data1 = static_cast<std::uint8_t>(i >> 7);
        queued.message.data2 = static_cast<std::uint8_t>(i & 0x7F);
        output.Enqueue(queued);
    }
    // Due times are counted from this stamp, taken just before Start. Note 1000 at 2 ms spacing is
    // due at startUs + 2,000,000 µs.
    const std::int64_t startUs = NowUs();
    output.Start();
    while (!ended) {
        std::this_thread::sleep_for(10ms);
    }
    output.Scheduler().SetSentObserver(nullptr);
    std::vector<std::int64_t> due;
    for (int i = 0; i < kNotes; ++i) {
        due.push_back(startUs + static_cast<std::int64_t>(i) * spacingMs * 1000);
    }
    return due;
}

void BM_OutputQueueLatenessLoopback(benchmark::State& state) {
    for (auto _ : state) {
        Form1 form;
        AttachMidiSystem(form, std::make_shared<LoopbackMidiDriver>(0, 0));
        form.midi.MidiOutPresent = true;
        OpenMidiOUTDeviceEX(form);
        // Declared after form, so it is destroyed first and stops draining before the form goes
        // away.
        WindowThread window(form);
        std::vector<std::int64_t> lateness;
        PlayQueue(form, 2, &lateness);
        ReportPercentiles(state, "queue_late", lateness);
    }
}
// One pass of 2000 notes. Real time is used because most of the pass is waiting.
BENCHMARK(BM_OutputQueueLatenessLoopback)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OutputQueueLatenessJack(benchmark::State& state) {
    JackProbe probe;
    if (!probe.Open()) {
        state.SkipWithError("no JACK server (run under scripts/with-services)");
        return;
    }
    for (auto _ : state) {
        Form1 form;
        OpenOnProbe(form, probe);
        WindowThread window(form);
        std::vector<std::int64_t> queueLateness;
        const std::vector<std::int64_t> due = PlayQueue(form, 2, &queueLateness);
        // Gives the last notes time to reach the monitor before arrivals are read.
        std::this_thread::sleep_for(50ms);
        std::vector<std::int64_t> arrival;
        for (int i = 0; i < kNotes; ++i) {
            // Notes that never arrived keep a zero stamp and are left out. The figure includes
            // queue lateness, transport and cycle rounding.
            if (probe.ArrivedUs(i) > 0) {
                arrival.push_back(probe.ArrivedUs(i) - due[static_cast<std::size_t>(i)]);
            }
        }
        ReportPercentiles(state, "queue_late", queueLateness);
        ReportPercentiles(state, "at_port_late", arrival);

        // The transport alone: the same notes sent at once, measured from the send to the port.
        std::vector<std::int64_t> transport;
        // The phase steps by 1237 µs modulo 6000: i = 1 waits 1237 µs, and i = 5 waits 185 µs.
        for (int i = 0; i < 500; ++i) {
            const int id = 8000 + i;
            MidiMessage message;
            message.status = 0x90;
            message.data1 = static_cast<std::uint8_t>(id >> 7);
            message.data2 = static_cast<std::uint8_t>(id & 0x7F);
            // Vary the phase against the JACK cycle, as the queue's due times do.
            std::this_thread::sleep_for(std::chrono::microseconds((i * 1237) % 6000));
            const std::int64_t sentUs = NowUs();
            form.midi.MIDIOutput1->SendNow(message);
            // Polls every 200 µs for up to 100 ms. A note still missing after that is left out of
            // the transport figures.
            while (probe.ArrivedUs(id) == 0 && NowUs() - sentUs < 100'000) {
                std::this_thread::sleep_for(200us);
            }
            if (probe.ArrivedUs(id) > 0) {
                transport.push_back(probe.ArrivedUs(id) - sentUs);
            }
        }
        ReportPercentiles(state, "transport", transport);
        CloseMidiINDeviceEX(form);
        CloseMidiOutDeviceEX(form);
    }
}
BENCHMARK(BM_OutputQueueLatenessJack)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_InputLatencyJack(benchmark::State& state) {
    JackProbe probe;
    if (!probe.Open()) {
        state.SkipWithError("no JACK server (run under scripts/with-services)");
        return;
    }
    for (auto _ : state) {
        Form1 form;
        OpenOnProbe(form, probe);
        CloseMidiOutDeviceEX(form); // no thru echo: only the input path is measured
        std::vector<std::int64_t> latency;
        latency.reserve(kNotes);
        std::atomic<int> handled{0};
        // Runs on the window thread. The note and velocity rebuild the sent id (note × 128 +
        // velocity), and handled tells the main thread the event came through.
        form.midi.ProcessNotes = [&](std::int32_t note, std::int32_t velocity, std::int32_t) {
            const std::int64_t nowUs = NowUs();
            latency.push_back(nowUs - probe.SentUs(note * 128 + velocity));
            ++handled;
        };
        SetMidiInputEvents(form, true);
        WindowThread window(form);
        for (int i = 1; i <= kNotes; ++i) {
            probe.Send(i);
            const auto deadline = Clock::now() + 200ms;
            // Waits until this note is handled or 200 ms pass. After a lost note, handled stays
            // behind i, so every later wait runs to its deadline.
            while (handled.load() < i && Clock::now() < deadline) {
                std::this_thread::sleep_for(100us);
            }
            // Varies the pause between 500 and 2499 µs: i = 1 waits 537 µs, and i = 60 waits 720
            // µs.
            std::this_thread::sleep_for(std::chrono::microseconds(500 + (i * 37) % 2000)); // vary the phase
        }
        CloseMidiINDeviceEX(form);
        ReportPercentiles(state, "input", latency);
    }
}
BENCHMARK(BM_InputLatencyJack)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_InputLatencyLoopback(benchmark::State& state) {
    for (auto _ : state) {
        Form1 form;
        auto driver = std::make_shared<LoopbackMidiDriver>(1, 0);
        AttachMidiSystem(form, driver);
        form.midi.MidiInPresent = true;
        OpenMidiINDeviceEX(form);
        std::vector<std::int64_t> latency;
        // One slot more than kNotes, so ids 1..kNotes index it directly.
        std::vector<std::int64_t> sentUs(kNotes + 1);
        std::atomic<int> handled{0};
        form.midi.ProcessNotes = [&](std::int32_t note, std::int32_t velocity, std::int32_t) {
            latency.push_back(NowUs() - sentUs[static_cast<std::size_t>(note * 128 + velocity)]);
            ++handled;
        };
        SetMidiInputEvents(form, true);
        WindowThread window(form);
        for (int i = 1; i <= kNotes; ++i) {
            sentUs[static_cast<std::size_t>(i)] = NowUs();
            driver->Play(0, {0x90, static_cast<std::uint8_t>(i >> 7), static_cast<std::uint8_t>(i & 0x7F)});
            // Has no deadline: a note that never reaches the hook stalls this loop.
            while (handled.load() < i) {
                std::this_thread::yield();
            }
        }
        CloseMidiINDeviceEX(form);
        ReportPercentiles(state, "input", latency);
    }
}
BENCHMARK(BM_InputLatencyLoopback)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace scorvia

BENCHMARK_MAIN();
