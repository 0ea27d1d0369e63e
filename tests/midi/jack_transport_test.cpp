// Real MIDI transport: a JACK server (scripts/with-services starts one on the dummy driver), a
// keyboard played by a separate JACK client into Scorvia's input, and Scorvia's output read back
// by the same client.
#include "midi/midi_devices.h"
#include "midi/midi_input.h"
#include "midi/midi_output.h"
#include "midi/rtmidi/rtmidi_driver.h"
#include "midi/sounding_notes.h"
#include "midi/system_midi_driver.h"
#include "state/form1.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <mutex>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace scorvia {
namespace {

using Packet = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

/// A keyboard and a monitor in one JACK client of the test's own.
class JackKeyboard {
public:
    // A client of a server that died must not be closed (libjack crashes); the test ends soon.
    ~JackKeyboard() { Close(); }

    bool Open() {
        jack_status_t status{};
        m_client = jack_client_open("scorvia-test-keys", JackNoStartServer, &status);
        if (!m_client) {
            return false;
        }
        m_keys = jack_port_register(m_client, "keys", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        m_monitor = jack_port_register(m_client, "monitor", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        jack_set_process_callback(m_client, &JackKeyboard::Process, this);
        jack_on_shutdown(
            m_client, [](void* self) { static_cast<JackKeyboard*>(self)->m_dead = true; }, this);
        return m_keys && m_monitor && jack_activate(m_client) == 0;
    }

    /// The keyboard leaves, as a keyboard's client does when it quits or its device is pulled.
    void Close() {
        if (m_client && !m_dead) {
            jack_client_close(m_client);
        }
        m_client = nullptr;
    }

    std::string KeysPort() const { return jack_port_name(m_keys); }
    std::string MonitorPort() const { return jack_port_name(m_monitor); }

    void Play(const Packet& packet) {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_toSend.push_back(packet);
    }
    std::size_t Unsent() {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_toSend.size();
    }
    std::vector<Packet> Received() {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_received;
    }
    int PrimersReceived() {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_primersReceived;
    }

    /// A message the monitor counts but does not record (reset all controllers: echoed, never
    /// judged). Once one comes back, both connections carry messages.
    static inline const Packet kPrimer{0xB0, 121, 0};

private:
    static int Process(jack_nframes_t frames, void* self) {
        auto* keyboard = static_cast<JackKeyboard*>(self);
        void* out = jack_port_get_buffer(keyboard->m_keys, frames);
        void* in = jack_port_get_buffer(keyboard->m_monitor, frames);
        jack_midi_clear_buffer(out);
        std::lock_guard<std::mutex> guard(keyboard->m_mutex);
        while (!keyboard->m_toSend.empty()) {
            const Packet& packet = keyboard->m_toSend.front();
            if (jack_midi_event_write(out, 0, packet.data(), packet.size()) != 0) {
                break; // this period is full
            }
            keyboard->m_toSend.pop_front();
        }
        const jack_nframes_t count = jack_midi_get_event_count(in);
        for (jack_nframes_t i = 0; i < count; ++i) {
            jack_midi_event_t event;
            if (jack_midi_event_get(&event, in, i) != 0) {
                continue;
            }
            if (Packet(event.buffer, event.buffer + event.size) == kPrimer) {
                ++keyboard->m_primersReceived;
            } else {
                keyboard->m_received.emplace_back(event.buffer, event.buffer + event.size);
            }
        }
        return 0;
    }

    jack_client_t* m_client = nullptr;
    std::atomic<bool> m_dead{false};
    jack_port_t* m_keys = nullptr;
    jack_port_t* m_monitor = nullptr;
    std::mutex m_mutex;
    std::deque<Packet> m_toSend;
    std::vector<Packet> m_received;
    int m_primersReceived = 0;
};

bool JackServerAnswers() {
    jack_status_t status{};
    jack_client_t* client = jack_client_open("scorvia-test-probe", JackNoStartServer, &status);
    if (!client) {
        return false;
    }
    jack_client_close(client);
    return true;
}

/// Scorvia's window on the JACK system with its input on the keyboard's keys and its output on the
/// monitor's port (the keyboard's own, unless another client is given). Without a driver of its
/// own it uses the program's MIDI system on JACK.
struct JackWindow {
    Form1 form;
    std::shared_ptr<SystemMidiDriver> driver;
    std::vector<std::array<std::int32_t, 3>> notes;
    std::vector<std::int32_t> flags;
    int ends = 0;
    int inputsLost = 0;
    int outputsLost = 0;

    explicit JackWindow(const JackKeyboard& keyboard, std::shared_ptr<MidiDriver> other = nullptr,
                        const JackKeyboard* monitor = nullptr) {
        if (!other) {
            SystemMidiDriver::Options options;
            options.api = SystemMidiDriver::Api::Jack;
            options.startAudio = false;
            driver = std::make_shared<SystemMidiDriver>(options);
            other = driver;
        }
        if (!monitor) {
            monitor = &keyboard;
        }
        AttachMidiSystem(form, other);
        form.midi.ProcessNotes = [this](std::int32_t n, std::int32_t v, std::int32_t t) {
            notes.push_back({n, v, t});
        };
        form.midi.OutputEvent10 = [this](std::int32_t flag) { flags.push_back(flag); };
        form.midi.OutputEvent12 = [this] { ++ends; };
        form.midi.MIDIInput1->SetLostListener([this] { ++inputsLost; });
        form.midi.MIDIOutput1->SetLostListener([this] { ++outputsLost; });
        Image6_Click(form, [&] {
            const auto& ins = form.midi.frmMidi.lstMidiIn.items;
            const auto& outs = form.midi.frmMidi.lstMidiOut.items;
            lstMidiIn_Click(form, static_cast<std::int32_t>(
                                      std::find(ins.begin(), ins.end(), keyboard.KeysPort()) - ins.begin()));
            lstMidiOut_Click(form,
                             static_cast<std::int32_t>(
                                 std::find(outs.begin(), outs.end(), monitor->MonitorPort()) - outs.begin()));
            lblOK_Click(form);
        });
        SetMidiInputEvents(form, true);
    }
    /// Waits until a message goes through the keyboard, Scorvia's input and output and back: a new
    /// JACK connection carries nothing until the server's next cycle.
    bool Prime(JackKeyboard& keyboard) {
        int tries = 0;
        return RunUntil([&] {
            if (tries++ % 20 == 0) {
                keyboard.Play(JackKeyboard::kPrimer);
            }
            return keyboard.PrimersReceived() > 0;
        });
    }

    ~JackWindow() {
        CloseMidiINDeviceEX(form);
        CloseMidiOutDeviceEX(form);
    }

    /// Runs the window's side until `done` holds; false after `limit`.
    template <class Done> bool RunUntil(Done done, std::chrono::seconds limit = 10s) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            DrainMidiEvents(form);
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
};

std::vector<int> NotesOf(const std::vector<Packet>& packets) {
    std::vector<int> notes;
    for (const auto& packet : packets) {
        notes.push_back(packet.size() > 1 ? packet[1] : -1);
    }
    return notes;
}

class JackTransport : public testing::Test {
protected:
    void SetUp() override {
        if (!JackServerAnswers()) {
            GTEST_SKIP() << "no JACK server is running; scripts/with-services starts one (jackd -d dummy)";
        }
        ASSERT_TRUE(m_keyboard.Open());
    }
    JackKeyboard m_keyboard;
};

TEST_F(JackTransport, KeyboardNotesAreEchoedAndJudged) {
    JackWindow window(m_keyboard);
    ASSERT_TRUE(window.Prime(m_keyboard));
    if (!std::filesystem::exists("/dev/snd/seq")) {
        EXPECT_EQ(window.driver->ActiveApi(), "jack") << "no ALSA sequencer here: JACK is the fallback";
    }
    ASSERT_EQ(window.form.midi.MIDIInput1->State(), 2);
    ASSERT_EQ(window.form.midi.MIDIOutput1->State(), 1);
    m_keyboard.Play({0x90, 60, 100});
    m_keyboard.Play({0x90, 60, 0});
    m_keyboard.Play({0x80, 64, 64});
    ASSERT_TRUE(
        window.RunUntil([&] { return window.notes.size() == 3 && m_keyboard.Received().size() == 3; }));
    EXPECT_EQ(m_keyboard.Received(), (std::vector<Packet>{{0x90, 60, 100}, {0x90, 60, 0}, {0x80, 64, 64}}));
    EXPECT_EQ(window.notes[0][1], 100);
    EXPECT_EQ(window.notes[1][1], 0);
    EXPECT_EQ(window.notes[2][1], 0);
}

TEST_F(JackTransport, KeyboardThatLeavesIsClosedAndReportedOnce) {
    JackWindow window(m_keyboard);
    ASSERT_TRUE(window.Prime(m_keyboard));
    if (window.driver->ActiveApi() != "jack") {
        GTEST_SKIP() << "the keyboard is a JACK client; this system reads MIDI through ALSA";
    }
    m_keyboard.Play({0x90, 60, 100});
    ASSERT_TRUE(window.RunUntil([&] { return window.notes.size() == 1; }));
    m_keyboard.Close();
    // The output was on the same client: it goes too.
    ASSERT_TRUE(window.RunUntil([&] { return window.inputsLost == 1 && window.outputsLost == 1; }));
    EXPECT_EQ(window.form.midi.MIDIInput1->State(), 0);
    EXPECT_EQ(window.form.midi.MIDIOutput1->State(), 0);
    EXPECT_EQ(window.notes.size(), 1u);
    // Opening it again (the dialog's OK) finds no such device; nothing more is reported.
    OpenMidiINDeviceEX(window.form);
    window.RunUntil([] { return false; }, std::chrono::seconds(1));
    EXPECT_EQ(window.inputsLost, 1);
    EXPECT_EQ(window.outputsLost, 1);
}

TEST_F(JackTransport, OutputThatLeavesMidPlaybackIsReleasedAndThePlaybackPlaysOn) {
    JackKeyboard synth; // another client, as a sound module would be
    ASSERT_TRUE(synth.Open());
    JackWindow window(m_keyboard, nullptr, &synth);
    int tries = 0;
    ASSERT_TRUE(window.RunUntil([&] {
        if (tries++ % 20 == 0) {
            m_keyboard.Play(JackKeyboard::kPrimer); // echoed from the keyboard to the synth
        }
        return synth.PrimersReceived() > 0;
    }));
    MidiOutput& output = *window.form.midi.MIDIOutput1;
    for (int i = 0; i < 6; ++i) {
        QueuedMidiMessage queued;
        queued.timeMs = i * 150;
        queued.eventFlag = 1;
        queued.message.status = 0x95;
        queued.message.data1 = static_cast<std::uint8_t>(60 + i);
        queued.message.data2 = 90;
        output.Enqueue(queued);
    }
    output.Start();
    ASSERT_TRUE(window.RunUntil([&] { return !synth.Received().empty(); }));
    synth.Close();
    ASSERT_TRUE(window.RunUntil([&] { return window.outputsLost == 1; }));
    EXPECT_EQ(output.State(), 0);
    // The playback runs to its end with every event, and the keyboard still plays into the window.
    ASSERT_TRUE(window.RunUntil([&] { return window.ends == 1; }));
    EXPECT_EQ(window.flags.size(), 6u);
    m_keyboard.Play({0x90, 60, 100});
    ASSERT_TRUE(window.RunUntil([&] { return window.notes.size() == 1; }));
    EXPECT_EQ(window.inputsLost, 0);
    EXPECT_EQ(window.outputsLost, 1);
}

// The ALSA sequencer says nothing when a port goes away; the same library over JACK is as quiet,
// so this shows the watch of the open ports finding them gone.
TEST_F(JackTransport, PortsOpenThroughRtMidiThatLeaveAreFoundGoneByTheirWatch) {
    auto rtmidi = std::make_shared<RtMidiDriver>("Scorvia", RtMidiDriver::System::Jack);
    JackWindow window(m_keyboard, rtmidi);
    ASSERT_EQ(window.form.midi.MIDIInput1->State(), 2);
    ASSERT_EQ(window.form.midi.MIDIOutput1->State(), 1);
    ASSERT_TRUE(window.Prime(m_keyboard));
    m_keyboard.Play({0x90, 60, 100});
    ASSERT_TRUE(window.RunUntil([&] { return window.notes.size() == 1; }));
    window.RunUntil([] { return false; }, 2s); // several looks that find both ports
    EXPECT_EQ(window.inputsLost + window.outputsLost, 0);

    m_keyboard.Close();
    ASSERT_TRUE(window.RunUntil([&] { return window.inputsLost == 1 && window.outputsLost == 1; }));
    EXPECT_EQ(window.form.midi.MIDIInput1->State(), 0);
    EXPECT_EQ(window.form.midi.MIDIOutput1->State(), 0);
    EXPECT_EQ(window.notes.size(), 1u);
}

TEST_F(JackTransport, MalformedPacketsAreDroppedAndNothingIsHandledTwice) {
    JackWindow window(m_keyboard);
    ASSERT_TRUE(window.Prime(m_keyboard));
    m_keyboard.Play({0x90, 60, 100, 62, 90}); // running status inside one event
    m_keyboard.Play({0x91, 61});              // truncated
    m_keyboard.Play({0xF4});                  // undefined
    m_keyboard.Play({0xFE});                  // active sensing
    m_keyboard.Play({0x90, 70, 1});           // sentinel
    ASSERT_TRUE(window.RunUntil([&] { return !window.notes.empty() && window.notes.back()[0] == 70; }));
    std::vector<int> judged;
    for (const auto& n : window.notes) {
        judged.push_back(n[0]);
    }
    EXPECT_EQ(judged, (std::vector<int>{60, 62, 70}));
    ASSERT_TRUE(window.RunUntil([&] { return m_keyboard.Received().size() >= 3; }));
    EXPECT_EQ(NotesOf(m_keyboard.Received()), (std::vector<int>{60, 62, 70}));
}

TEST_F(JackTransport, OutputQueueReachesTheOutputPortInOrderWithItsEvents) {
    JackWindow window(m_keyboard);
    ASSERT_TRUE(window.Prime(m_keyboard));
    MidiOutput& output = *window.form.midi.MIDIOutput1;
    for (int i = 0; i < 4; ++i) {
        QueuedMidiMessage queued;
        queued.timeMs = i * 20;
        queued.eventFlag = (i == 1 || i == 2) ? 1 : 0;
        queued.message.status = 0x95;
        queued.message.data1 = static_cast<std::uint8_t>(60 + i);
        queued.message.data2 = 90;
        output.Enqueue(queued);
    }
    output.Start();
    ASSERT_TRUE(window.RunUntil([&] { return window.ends == 1 && m_keyboard.Received().size() == 4; }));
    EXPECT_EQ(NotesOf(m_keyboard.Received()), (std::vector<int>{60, 61, 62, 63}));
    EXPECT_EQ(window.flags, (std::vector<std::int32_t>{1, 1}));
}

TEST_F(JackTransport, FloodOfAHundredThousandMessagesStaysBounded) {
    JackWindow window(m_keyboard);
    ASSERT_TRUE(window.Prime(m_keyboard));
    constexpr int kFlood = 100'000;
    for (int i = 0; i < kFlood; ++i) {
        m_keyboard.Play(
            {0x90, static_cast<std::uint8_t>((i >> 7) & 0x7F), static_cast<std::uint8_t>(i & 0x7F)});
    }
    MidiInput& input = *window.form.midi.MIDIInput1;
    // JACK itself may lose events when a loaded machine misses periods, so the flood is over when
    // everything is accounted for or when nothing has moved for a while after the last was sent.
    std::size_t seen = 0;
    auto lastChange = std::chrono::steady_clock::now();
    ASSERT_TRUE(window.RunUntil(
        [&] {
            const std::size_t now = window.notes.size() + input.DroppedCount();
            if (now != seen) {
                seen = now;
                lastChange = std::chrono::steady_clock::now();
            }
            return now == static_cast<std::size_t>(kFlood) ||
                   (m_keyboard.Unsent() == 0 && std::chrono::steady_clock::now() - lastChange > 2s);
        },
        120s));
    RecordProperty("handled", static_cast<int>(window.notes.size()));
    RecordProperty("dropped_by_queue", static_cast<int>(input.DroppedCount()));
    RecordProperty("lost_in_transport", static_cast<int>(kFlood - seen));
    EXPECT_LE(seen, static_cast<std::size_t>(kFlood));
    // Sequence numbers travel in 14 bits; losses may exceed that, so only a repeat of the message
    // just handled is caught here (the loopback flood test checks order and accounting exactly).
    for (std::size_t i = 1; i < window.notes.size(); ++i) {
        ASSERT_NE(window.notes[i][0] * 128 + window.notes[i][1],
                  window.notes[i - 1][0] * 128 + window.notes[i - 1][1])
            << "handled twice at " << i;
    }
    EXPECT_LE(input.QueueCount(), MidiInputQueue::kDefaultCapacity);
}

TEST(JackAbsent, NoServerMeansNoDevicesAndNoServerIsStarted) {
    setenv("JACK_DEFAULT_SERVER", "scorvia-no-such-server", 1);
    Form1 form;
    SystemMidiDriver::Options options;
    options.api = SystemMidiDriver::Api::Jack;
    options.startAudio = false;
    AttachMidiSystem(form, std::make_shared<SystemMidiDriver>(options));
    form.midi.MidiInDevice = 0;
    Image6_Click(form, nullptr);
    EXPECT_EQ(form.midi.frmMidi.lstMidiOut.items, (std::vector<std::string>{"MIDI Mapper"}));
    EXPECT_TRUE(form.midi.frmMidi.lstMidiIn.items.empty());
    EXPECT_EQ(form.midi.MIDIInput1->State(), 0);
    EXPECT_EQ(form.midi.MIDIOutput1->State(), 1) << "the built-in synthesizer";
    EXPECT_FALSE(JackServerAnswers()) << "nothing started a server";
}

// Aborts the test process when the guarded section hangs, so a hang fails instead of blocking CI.
class Watchdog {
public:
    explicit Watchdog(std::chrono::seconds limit)
        : m_thread([this, limit] {
              std::unique_lock<std::mutex> lock(m_mutex);
              if (!m_done.wait_for(lock, limit, [this] { return m_cancelled; })) {
                  std::fprintf(stderr, "hung after the JACK server died\n");
                  std::abort();
              }
          }) {}
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_cancelled = true;
        }
        m_done.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_cancelled = false;
    std::thread m_thread;
};

// A private JACK server on the dummy driver, by a fixed name: a server killed outright keeps its
// slot in JACK's registry of servers (there are 8) until a server of the same name ends cleanly.
class PrivateJackd {
public:
    static constexpr const char* kName = "scorvia-dying";

    bool Start() {
        setenv("JACK_DEFAULT_SERVER", kName, 1);
        setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
        m_pid = fork();
        if (m_pid == 0) {
            execlp("jackd", "jackd", "-n", kName, "--no-realtime", "-d", "dummy", "-r", "48000", "-p", "256",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int i = 0; i < 100 && m_pid > 0; ++i) {
            std::this_thread::sleep_for(50ms);
            if (JackServerAnswers()) {
                return true;
            }
        }
        Stop(SIGKILL);
        return false;
    }
    void Stop(int signal) {
        if (m_pid > 0) {
            kill(m_pid, signal);
            waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }
    ~PrivateJackd() { Stop(SIGTERM); }

private:
    pid_t m_pid = -1;
};

TEST(JackServerDeath, WindowGoesOnWhenTheServerDiesMidRun) {
    PrivateJackd jackd;
    if (!jackd.Start()) {
        GTEST_SKIP() << "a private jackd could not be started here";
    }
    Watchdog watchdog(60s);
    {
        JackKeyboard keyboard;
        ASSERT_TRUE(keyboard.Open());
        JackWindow window(keyboard);
        ASSERT_TRUE(window.Prime(keyboard));
        keyboard.Play({0x90, 60, 100});
        ASSERT_TRUE(window.RunUntil([&] { return keyboard.Received().size() == 1; }));

        jackd.Stop(SIGKILL);
        std::this_thread::sleep_for(200ms);

        // Far more than the output buffer holds: nothing may wait for a server that is gone.
        for (int i = 0; i < 20'000; ++i) {
            StartNoteEX(window.form, 39);
        }
        QueuedMidiMessage queued;
        queued.message.status = 0x95;
        queued.message.data1 = 60;
        window.form.midi.MIDIOutput1->Enqueue(queued);
        window.form.midi.MIDIOutput1->Start();
        EXPECT_TRUE(window.RunUntil([&] { return window.ends == 1; }));
        // The keyboard's input and the output are closed and the window told, once each.
        EXPECT_TRUE(window.RunUntil([&] { return window.inputsLost == 1 && window.outputsLost == 1; }));
        EXPECT_EQ(window.form.midi.MIDIInput1->State(), 0);
        EXPECT_EQ(window.form.midi.MIDIOutput1->State(), 0);
        // The device dialog looks for the server again while the old connections are still open.
        Image6_Click(window.form, nullptr);
        EXPECT_EQ(window.form.midi.frmMidi.lstMidiOut.items, (std::vector<std::string>{"MIDI Mapper"}));
        EXPECT_EQ(window.form.midi.MIDIInput1->State(), 0);
    }
    // Give the killed server's registry slot back.
    PrivateJackd cleanup;
    if (cleanup.Start()) {
        cleanup.Stop(SIGTERM);
    }
}

} // namespace
} // namespace scorvia
