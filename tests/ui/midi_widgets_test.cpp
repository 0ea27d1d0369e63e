/*
 * Drives the MIDI widgets against Form1's MIDI state through a loopback driver: the mapper
 * dialog's lists and OK label, the piano widget's key stacking and mouse-played notes, and the
 * pump that moves input from a device thread onto the GUI thread. Window bundles one Form1 with a
 * LoopbackMidiDriver, attaches the driver and sets up the piano keys before a test touches them.
 * Results are checked both in the form's fields and in the driver's record of device openings and
 * sent messages.
 */
#include "midi/loopback/loopback_driver.h"
#include "midi/midi_devices.h"
#include "midi/midi_input.h"
#include "midi/midi_output.h"
#include "midi/sounding_notes.h"
#include "state/form1.h"
#include "ui/midi_dialog.h"
#include "ui/midi_event_pump.h"
#include "ui/piano_widget.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QTimer>
#include <gtest/gtest.h>
#include <thread>

namespace scorvia {
namespace {

// Widgets need a QApplication rather than a QGuiApplication. The static pointer creates it once,
// and the offscreen platform needs no display.
QApplication& App() {
    static int argc = 1;
    static char name[] = "midi_widgets_test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

struct Window {
    Form1 form;
    std::shared_ptr<LoopbackMidiDriver> driver = std::make_shared<LoopbackMidiDriver>(2, 1);
    // App() runs first, so the application exists before any widget is built from this form.
    Window() {
        App();
        AttachMidiSystem(form, driver);
        InitPianoKeys(form);
    }
};

// A press carries LeftButton among the held buttons, while a release carries NoButton because the
// button is no longer down. sendEvent delivers the event synchronously, so its effects can be
// checked on the next line.
void Click(QWidget* widget, QPoint at, QEvent::Type type) {
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// The picture goes to the system temp folder under scorvia-ui for viewing only, and nothing checks
// it.
void SavePicture(QWidget& widget, const char* file) {
    const QString dir = QDir::temp().filePath("scorvia-ui");
    QDir().mkpath(dir);
    widget.grab().save(dir + "/" + file);
}

TEST(MidiDialogWidget, ShowsTheDialogStateAndForwardsClicks) {
    Window window;
    window.form.midi.MidiOutDevice = 1;
    bool shown = false;
    // The checks run inside the callback Image6_Click is given, while the dialog built there is
    // alive.
    Image6_Click(window.form, [&] {
        MidiDialog dialog(window.form);
        shown = true;
        EXPECT_EQ(dialog.objectName(), "frmMidi");
        EXPECT_EQ(dialog.windowTitle(), "Midi Mapper");
        EXPECT_EQ(dialog.findChild<QLabel*>("lblMidiIn")->text(), "Midi In");
        EXPECT_EQ(dialog.findChild<QLabel*>("lblMidiOut")->text(), "Midi Out");
        auto* lstMidiOut = dialog.findChild<QListWidget*>("lstMidiOut");
        auto* lstMidiIn = dialog.findChild<QListWidget*>("lstMidiIn");
        ASSERT_TRUE(lstMidiOut && lstMidiIn);
        EXPECT_EQ(lstMidiOut->count(), 2);
        EXPECT_EQ(lstMidiOut->item(0)->text(), "MIDI Mapper");
        // Row 1 is selected because MidiOutDevice was set to 1 before the dialog was built.
        EXPECT_EQ(lstMidiOut->currentRow(), 1);
        EXPECT_EQ(lstMidiIn->count(), 2);
        dialog.show();
        SavePicture(dialog, "frmMidi.png");
        // Emitting itemClicked directly stands in for clicks: input row 1 and output row 0 are
        // what the form fields must hold afterwards.
        emit lstMidiIn->itemClicked(lstMidiIn->item(1));
        emit lstMidiOut->itemClicked(lstMidiOut->item(0));
        QLabel* ok = dialog.findChild<QLabel*>("lblOK");
        ASSERT_TRUE(ok);
        EXPECT_EQ(ok->text(), "OK");
        // OK is a QLabel, and only a release is sent to it; the dialog is expected to accept.
        Click(ok, QPoint(2, 2), QEvent::MouseButtonRelease);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    });
    EXPECT_TRUE(shown);
    EXPECT_EQ(window.form.midi.MidiInDevice, 1);
    EXPECT_EQ(window.form.midi.MidiOutDevice, 0);
    EXPECT_FALSE(window.form.midi.frmMidi.Visible);
    // The driver records one input opening as "1" and one output opening as "out:-1", in that
    // order.
    EXPECT_EQ(window.driver->Openings(), (std::vector<std::string>{"1", "out:-1"}));
}

TEST(PianoWidgetTest, BlackKeysLieInFrontAndTheMouseSoundsKeys) {
    Window window;
    window.form.midi.MidiOutPresent = true;
    OpenMidiOUTDeviceEX(window.form);
    // A chord highlighted and one key held, as a run shows them.
    for (std::size_t k : {39u, 40u, 42u}) {
        PianoKey& key = window.form.piano.key[k];
        key.backColour = key.IsBlack ? 0xFFFF00 : 0xFFFF80;
        key.foreColour = key.backColour;
    }
    window.form.piano.key[43].foreColour = 0xFF0000;
    PianoWidget piano(window.form);
    piano.show();
    const auto keys = piano.findChildren<QWidget*>("key");
    ASSERT_EQ(keys.size(), 88);
    // Between C4 and D4 the black C#4 is on top.
    QWidget* c4 = nullptr;
    QWidget* cSharp4 = nullptr;
    for (QWidget* key : keys) {
        if (key->property("Index").toInt() == 39) {
            c4 = key;
        }
        if (key->property("Index").toInt() == 40) {
            cSharp4 = key;
        }
    }
    ASSERT_TRUE(c4 && cSharp4);
    // This point, 1 px inside the black key's left edge and 5 px down, also lies in C4's
    // rectangle. childAt returning C#4 therefore shows the black key is stacked above the white
    // one.
    const QPoint overlap(cSharp4->geometry().left() + 1, cSharp4->geometry().top() + 5);
    EXPECT_TRUE(c4->geometry().contains(overlap));
    EXPECT_EQ(piano.childAt(overlap), cSharp4);
    EXPECT_EQ(c4->width(), 22);
    EXPECT_EQ(c4->height(), 89);
    EXPECT_EQ(cSharp4->width(), 17);

    // Pressing low on the white key (y = 80 of 89) sets Value to 1, and releasing clears it. The
    // driver must then hold exactly a note-on 0x90 for note 60 at velocity 69, followed by a
    // note-off 0x80 for note 60, so key index 39 sounds MIDI note 60.
    Click(c4, QPoint(5, 80), QEvent::MouseButtonPress);
    EXPECT_EQ(window.form.piano.key[39].Value, 1);
    SavePicture(piano, "piano.png");
    Click(c4, QPoint(5, 80), QEvent::MouseButtonRelease);
    EXPECT_EQ(window.form.piano.key[39].Value, 0);
    const auto sent = window.driver->SentMessages();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].bytes, (std::vector<std::uint8_t>{0x90, 60, 69}));
    EXPECT_EQ(sent[1].bytes, (std::vector<std::uint8_t>{0x80, 60, 0}));
}

TEST(MidiEventPumpTest, DrainsDeviceEventsOnTheGuiThread) {
    Window window;
    MidiEventPump pump(window.form);
    std::vector<int> notes;
    std::thread::id handlerThread;
    // The handler records each note and the thread it ran on.
    window.form.midi.ProcessNotes = [&](std::int32_t note, std::int32_t, std::int32_t) {
        notes.push_back(note);
        handlerThread = std::this_thread::get_id();
    };
    window.form.midi.MidiInPresent = true;
    OpenMidiINDeviceEX(window.form);
    SetMidiInputEvents(window.form, true);
    // Ten note-ons, 60 to 69, are played from a separate thread, which is joined before the event
    // loop starts, so every event is waiting for the pump.
    std::thread device([&] {
        for (std::uint8_t note = 60; note < 70; ++note) {
            window.driver->Play(0, {0x90, note, 100});
        }
    });
    device.join();
    QTimer::singleShot(5000, &App(), &QApplication::quit); // a bound, not a timing check
    // The loop ends as soon as a drain has delivered all ten notes, or after 5 s at most. Matching
    // thread ids then prove the handler ran on the GUI thread.
    QObject::connect(&pump, &MidiEventPump::drained, &App(), [&] {
        if (notes.size() == 10) {
            QApplication::quit();
        }
    });
    QApplication::exec();
    EXPECT_EQ(notes.size(), 10u);
    EXPECT_EQ(handlerThread, std::this_thread::get_id());
}

} // namespace
} // namespace scorvia
