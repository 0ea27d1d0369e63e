#pragma once

#include <QWidget>

#include <vector>

namespace scorvia {

struct Form1;
class PianoKeyWidget;

/// The on-screen piano `fraPiano`: one child widget per key (object name "key", property "Index"),
/// black keys in front of white ones, each painted from the key's state in the window (back and
/// text colour, dot caption, pressed value). Mouse down and up go to the key procedures, which
/// sound the note on the output control. Call Refresh after the window state changed.
class PianoWidget : public QWidget {
public:
    explicit PianoWidget(Form1& form, QWidget* parent = nullptr);

    /// Reads every key's place, enabled state and look from the window again and repaints.
    void Refresh();

private:
    Form1& m_form;
    std::vector<PianoKeyWidget*> m_keys;
};

} // namespace scorvia
