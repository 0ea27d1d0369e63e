#pragma once

#include "state/form1.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QTimer>

#include <array>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

class QAction;
class QKeyEvent;
class QPainter;
class QLabel;
class QLineEdit;
class QProgressBar;
class QScrollBar;
class QToolBar;

namespace scorvia {

class AppHost;
class ImageLabel;
class PianoWidget;
class PictureBox;
class SliderPicture;

/// The main window `Form1` as Qt widgets: it paints the window state and forwards every event to
/// the window's procedures, then paints the state again (`SyncFromState`). It holds no state of
/// its own beyond its widgets. Widgets carry the control names as object names.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    /// Runs `Form1` Load; the window is not shown yet.
    MainWindow(Form1& form, AppHost& host);
    ~MainWindow() override;

    /// Pushes the window state into the widgets: texts, tooltips, enabled and visible flags,
    /// pictures, places and sizes, the toolbar and the timers.
    void SyncFromState();

    /// Sizes the window for the design size in twips and centres it on its screen.
    void PlaceAtDesignSize();
    /// Sizes the window (frame included, kept inside the screen's free area) and centres it.
    void PlaceAtSize(QSize size);

    /// Runs the procedure of a toolbar button as a click would.
    void ClickToolbar(const std::string& key);
    QAction* ToolbarAction(const std::string& key) const;

    /// Opens a score through the loader set with SetScoreOpener and shows what it did.
    void OpenScore(const QString& path);
    /// The loader used for File > Open, drops and the directory button.
    void SetScoreOpener(std::function<void(const std::string&)> opener) { m_opener = std::move(opener); }
    /// Asks for a score file and opens it.
    void ChooseScoreFile();
    /// File > Export as MIDI… / Export as audio…: the current score, range and options as a standard
    /// MIDI file or a WAV file; false (after telling the user why) when nothing was written.
    bool ExportMidi(const QString& path);
    bool ExportAudio(const QString& path);

    /// What the "New exercise" menu item and toolbar button do.
    void SetNewExercise(std::function<void()> action) { m_newExercise = std::move(action); }
    /// The player's grade the panel shows ("Grade 3").
    void SetGradeText(const QString& text);

    /// Called after each event the window forwards; the program hooks the MIDI drain in here.
    void SetAfterEvent(std::function<void()> after) { m_afterEvent = std::move(after); }

    /// Runs a procedure of the window and paints the state afterwards.
    void Run(const std::function<void()>& procedure);

    /// The score area the form's twips are measured in.
    QWidget* FormArea() const { return m_area; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Binding {
        Control Form1::*control;
        QWidget* widget;
        enum Kind { Plain, Label, Image, Text, Scroll } kind;
    };

    void BuildMenu();
    void BuildToolbar();
    void BuildArea();
    void BuildPanel();
    QLabel* AddLabel(QWidget* parent, Control Form1::*control, const char* name, const char* styleClass);
    QLabel* AddCaption(QWidget* parent, const char* text, int leftTw, int topTw, int widthTw,
                       const char* name);
    ImageLabel* AddImage(QWidget* parent, Control Form1::*control, const char* name);
    QWidget* AddFrame(QWidget* parent, Control Form1::*control, const char* name, const char* styleClass);

    void SyncBinding(const Binding& b);
    void SyncToolbar();
    void SyncTimers();
    bool PianoChanged();
    void AreaResized();
    /// The computer keyboard: notes, octave shifts and scrolling; true when the key was used.
    bool HandleKey(QKeyEvent* event);
    /// What is drawn over the score picture: the pointed note, the measure outline, the help page.
    void PaintOverlay(QPainter& painter);

    Form1& m_form;
    AppHost& m_host;
    QToolBar* m_toolbar = nullptr;
    std::array<QAction*, 19> m_actions{};
    std::map<std::string, QIcon> m_iconCache;
    std::array<std::string, 19> m_shownImage;
    QWidget* m_area = nullptr;
    PictureBox* m_picture2 = nullptr;
    SliderPicture* m_slide = nullptr;
    QProgressBar* m_progress = nullptr;
    QScrollBar* m_tempo = nullptr;
    QLineEdit* m_tempoText = nullptr;
    PianoWidget* m_piano = nullptr;
    /// What the piano showed at its last refresh.
    struct PianoLook {
        std::uint32_t back = 0, fore = 0;
        std::int16_t value = 0;
        bool enabled = false;
        std::int32_t left = -1, width = 0;
        bool operator==(const PianoLook&) const = default;
    };
    std::array<PianoLook, 88> m_pianoShown{};
    /// The piano frame's width and the computer keyboard's octave at the last refresh.
    std::pair<std::int32_t, std::int32_t> m_pianoFrameShown{-1, -1};
    QLabel* m_scoreName = nullptr;
    QLabel* m_grade = nullptr;
    std::function<void()> m_newExercise;
    std::vector<Binding> m_bindings;
    QTimer m_timer1, m_timer2, m_timer3;
    /// Timer1 runs on a schedule of its own: each tick is due at the sum of the intervals so far,
    /// so handler delays never add up.
    QElapsedTimer m_timer1Clock;
    qint64 m_timer1DueMs = 0;
    bool m_inTimer1 = false;
    std::function<void(const std::string&)> m_opener;
    std::function<void()> m_afterEvent;
    bool m_shown = false;
    bool m_syncing = false;
    /// Computer keys held down and the notes they started (an octave shift leaves them alone).
    std::map<int, int> m_heldKeys;
};

} // namespace scorvia
