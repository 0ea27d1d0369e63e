#pragma once

#include <QObject>

#include <atomic>

namespace scorvia {

struct Form1;

/// Brings the MIDI threads' events to the GUI thread: each post into the window's event sink
/// schedules one queued drain (DrainMidiEvents) on this object's thread, coalescing bursts. Emits
/// drained() after each drain so the window can repaint what the handlers changed.
class MidiEventPump : public QObject {
    Q_OBJECT
public:
    explicit MidiEventPump(Form1& form, QObject* parent = nullptr);
    ~MidiEventPump() override;

signals:
    void drained();

private:
    void Drain();

    Form1& m_form;
    std::atomic<bool> m_scheduled{false};
};

} // namespace scorvia
