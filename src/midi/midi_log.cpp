/*
 * Keeps one process-wide log sink behind a mutex and gives each caller a shared copy of it.
 */
#include "midi/midi_log.h"

#include <memory>
#include <mutex>

namespace scorvia {

namespace {

std::mutex& SinkMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<std::function<void(MidiLogLevel, const std::string&)>>& Sink() {
    static std::shared_ptr<std::function<void(MidiLogLevel, const std::string&)>> sink;
    return sink;
}

} // namespace

// An empty sink is stored as null, so later lines are dropped.
void SetMidiLogSink(std::function<void(MidiLogLevel, const std::string&)> sink) {
    auto shared =
        sink ? std::make_shared<std::function<void(MidiLogLevel, const std::string&)>>(std::move(sink))
             : nullptr;
    std::lock_guard<std::mutex> guard(SinkMutex());
    Sink() = std::move(shared);
}

void MidiLog(MidiLogLevel level, const std::string& text) {
    std::shared_ptr<std::function<void(MidiLogLevel, const std::string&)>> sink;
    {
        std::lock_guard<std::mutex> guard(SinkMutex());
        // The sink is copied under the lock and called outside it, so a replaced sink lives until
        // this call ends and a sink that logs cannot deadlock.
        sink = Sink();
    }
    if (sink) {
        (*sink)(level, text);
    }
}

} // namespace scorvia
