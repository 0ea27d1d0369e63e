#include "ui/midi_event_pump.h"

#include "midi/midi_devices.h"
#include "midi/midi_event_sink.h"
#include "state/form1.h"

namespace scorvia {

MidiEventPump::MidiEventPump(Form1& form, QObject* parent) : QObject(parent), m_form(form) {
    if (!m_form.midi.Events) {
        return;
    }
    m_form.midi.Events->SetWake([this] {
        if (!m_scheduled.exchange(true)) {
            QMetaObject::invokeMethod(this, &MidiEventPump::Drain, Qt::QueuedConnection);
        }
    });
    // Whatever was posted before the pump existed.
    if (m_form.midi.Events->Size() > 0) {
        m_scheduled = true;
        QMetaObject::invokeMethod(this, &MidiEventPump::Drain, Qt::QueuedConnection);
    }
}

MidiEventPump::~MidiEventPump() {
    if (m_form.midi.Events) {
        m_form.midi.Events->SetWake(nullptr);
    }
}

void MidiEventPump::Drain() {
    // Cleared first: a post during the drain schedules another one.
    m_scheduled = false;
    DrainMidiEvents(m_form);
    emit drained();
}

} // namespace scorvia
