/*
 * Builds the modal MIDI device dialog from the window's frmMidi state: a caption and a list for
 * the inputs, another pair for the outputs, and a clickable OK label. The lists are filled from
 * the state's items with its ListIndex preselected. A click on a list item passes its row to
 * lstMidiIn_Click or lstMidiOut_Click, and a mouse release on OK calls lblOK_Click and accepts.
 * RunModal gives Image6_Click a callback that builds and runs the dialog, so the dialog exists
 * only inside that call.
 */
#include "ui/midi_dialog.h"

#include "midi/midi_devices.h"
#include "state/form1.h"

#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace scorvia {

namespace {

QListWidget* MakeList(const ListBoxState& state, const char* name, QWidget* parent) {
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    for (const std::string& item : state.items) {
        list->addItem(QString::fromStdString(item));
    }
    // An index of -1 or one past the end leaves no row current.
    list->setCurrentRow(state.ListIndex);
    return list;
}

QLabel* MakeLabel(const Control& control, const char* name, QWidget* parent) {
    auto* label = new QLabel(QString::fromStdString(control.text), parent);
    label->setObjectName(name);
    return label;
}

} // namespace

MidiDialog::MidiDialog(Form1& form, QWidget* parent) : QDialog(parent), m_form(form) {
    const MidiDialogState& state = form.midi.frmMidi;
    setObjectName("frmMidi");
    setWindowTitle(QString::fromStdString(state.Caption));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MakeLabel(state.lblMidiIn, "lblMidiIn", this));
    m_lstMidiIn = MakeList(state.lstMidiIn, "lstMidiIn", this);
    layout->addWidget(m_lstMidiIn);
    // An empty input list gets a hint instead, and the list is squeezed to 40 pixels so the hint
    // takes its room.
    if (state.lstMidiIn.items.empty()) {
        // Said here once, instead of as errors of the sound system.
        auto* none = new QLabel(tr("No MIDI keyboard was found. You can play on the on-screen piano or on "
                                   "the computer keyboard (see Help)."),
                                this);
        none->setObjectName("lblNoMidiIn");
        none->setWordWrap(true);
        layout->addWidget(none);
        m_lstMidiIn->setMaximumHeight(40);
    }
    layout->addWidget(MakeLabel(state.lblMidiOut, "lblMidiOut", this));
    m_lstMidiOut = MakeList(state.lstMidiOut, "lstMidiOut", this);
    layout->addWidget(m_lstMidiOut);
    m_lblOK = MakeLabel(state.lblOK, "lblOK", this);
    m_lblOK->setAlignment(Qt::AlignCenter);
    m_lblOK->setCursor(Qt::PointingHandCursor);
    // QLabel has no click signal, so the dialog watches the label's events in eventFilter.
    m_lblOK->installEventFilter(this);
    layout->addWidget(m_lblOK);
    resize(360, 320);

    // Only the row index reaches the procedure; the lists are not rebuilt from the state
    // afterwards.
    connect(m_lstMidiIn, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { lstMidiIn_Click(m_form, m_lstMidiIn->row(item)); });
    connect(m_lstMidiOut, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { lstMidiOut_Click(m_form, m_lstMidiOut->row(item)); });
}

bool MidiDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_lblOK && event->type() == QEvent::MouseButtonRelease) {
        lblOK_Click(m_form);
        // lblOK_Click runs before accept, so its effects are in place when exec returns in
        // RunModal.
        accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void MidiDialog::RunModal(Form1& form, QWidget* parent) {
    // The dialog lives on this lambda's stack and is destroyed as soon as exec returns.
    Image6_Click(form, [&] {
        MidiDialog dialog(form, parent);
        dialog.exec();
    });
}

} // namespace scorvia
