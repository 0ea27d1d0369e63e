#pragma once

#include <QDialog>

class QLabel;
class QListWidget;

namespace scorvia {

struct Form1;

/// The device dialog `frmMidi` ("Midi Mapper"): two lists, "Midi In" and "Midi Out", and an "OK"
/// label that closes it. It shows the window's dialog state (filled by frmMidi_Load) and forwards
/// clicks to the dialog's procedures; it keeps no state of its own.
class MidiDialog : public QDialog {
public:
    MidiDialog(Form1& form, QWidget* parent = nullptr);

    /// Runs the "Midi Manager" command with this dialog shown modally: the callback that
    /// Image6_Click expects.
    static void RunModal(Form1& form, QWidget* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Form1& m_form;
    QListWidget* m_lstMidiIn;
    QListWidget* m_lstMidiOut;
    QLabel* m_lblOK;
};

} // namespace scorvia
