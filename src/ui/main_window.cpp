/*
 * Builds the main window's widgets and keeps them in step with the Form1 state. Construction lays
 * out the menu, the vertical toolbar and the area: frames, labels, images, the tempo bar, the
 * score picture and the piano. Each bound widget is recorded in m_bindings against the Form1
 * control it mirrors, and Form1_Load then fills the state. Every user event, timer tick and MIDI
 * callback goes through Run, which calls a state procedure, the optional after-event hook and
 * SyncFromState. SyncFromState copies captions, geometry, enablement, pictures, timers and the
 * piano back onto the widgets, while m_syncing keeps the widgets' own change signals from feeding
 * that copy back into the state.
 */
#include "ui/main_window.h"

#include "app/computer_keyboard.h"
#include "app/layout.h"
#include "app/panel_controls.h"
#include "app/playback_control.h"
#include "app/run_control.h"
#include "app/toolbar.h"
#include "app/window_startup.h"
#include "midi/midi_devices.h"
#include "midi/smf_writer.h"
#include "midi/synth/offline_render.h"
#include "pointing/score_pointing.h"
#include "state/form1_controls.h"
#include "ui/app_host.h"
#include "ui/image_label.h"
#include "ui/image_list.h"
#include "ui/main_window_style.h"
#include "ui/piano_widget.h"
#include "ui/picture_box.h"
#include "ui/twips.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QProgressDialog>
#include <QSaveFile>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTextDocument>
#include <QToolBar>

namespace scorvia {

namespace {

/// What the form's width and height add to the score area: the form's twips count the window's
/// border and caption, so the design's 14865 x 8040 leave the area its design size.
constexpr std::int32_t kFrameWidthTw = 100;
// Subtracted from Height in PlaceAtDesignSize and added back in AreaResized, so the two convert
// the same way. Example: 8040 twips less 450 leaves 7590 for the area.
constexpr std::int32_t kFrameHeightTw = 450;
// Toolbar icons are square at this logical size, and ExerciseIcon draws on a grid of the same
// size.
constexpr int kToolbarIconPx = 24;
/// How hard a key of the computer keyboard strikes.
constexpr int kComputerKeyVelocity = 90;
/// Score units one arrow key or a third of a wheel notch scrolls.
constexpr float kLineUnits = 40;

/// The picture of the "New exercise" button: a staff with a note and a plus sign.
QIcon ExerciseIcon() {
    // The pixmap has 24 device pixels and ratio 1; it does not follow the screen scale the way the
    // SVG icons do.
    QPixmap pixmap(kToolbarIconPx, kToolbarIconPx);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 1));
    for (int line = 0; line < 5; ++line) {
        // Five staff lines at y = 6, 9, 12, 15 and 18, running from x = 2 to x = 17.
        p.drawLine(2, 6 + line * 3, 17, 6 + line * 3);
    }
    p.setBrush(QColor(40, 40, 40));
    p.drawEllipse(QRectF(6, 13, 5, 4));
    p.drawLine(QPointF(10.5, 15), QPointF(10.5, 4));
    p.setPen(QPen(QColor(20, 120, 40), 2));
    // A green plus sign, 8 pixels across, centred on (19, 19) in the lower right corner.
    p.drawLine(19, 15, 19, 23);
    p.drawLine(15, 19, 23, 19);
    return QIcon(pixmap);
}

bool IsScoreFile(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    // The test ignores case, so "Song.MXL" is accepted; only the last suffix is looked at.
    return suffix == "xml" || suffix == "musicxml" || suffix == "mxl";
}

} // namespace

MainWindow::MainWindow(Form1& form, AppHost& host) : m_form(form), m_host(host) {
    setObjectName("Form1");
    setStyleSheet(kMainWindowStyle);
    setAcceptDrops(true);
    BuildMenu();
    BuildToolbar();
    BuildArea();
    // The host calls back into this window through these hooks. The destructor clears every hook,
    // so the host never calls a destroyed window.
    m_host.SetWindow(this);
    m_host.SetPictureChanged([this] {
        if (m_picture2 != nullptr) {
            // Each time the host reports a new picture, the PictureBox is handed the host's image
            // again.
            m_picture2->SetImage(&m_host.Picture2Image());
        }
    });
    // The widgets are synced before the host handles its events, and again after MIDI input the
    // same way Run does, so changes caused by MIDI reach the screen.
    m_host.SetBeforeEvents([this] { SyncFromState(); });
    m_host.SetAfterMidi([this] {
        if (m_afterEvent) {
            m_afterEvent();
        }
        SyncFromState();
    });

    // Timer1 runs as a chain of single shots measured against m_timer1Clock, so each deadline is
    // the previous deadline plus the interval and a slow tick does not push later ones back.
    // Example: with an interval of 50, the first tick fires near 50 ms. If its handler ends at 70
    // ms, the next deadline is 100 ms and the timer is started for 30 ms.
    m_timer1.setSingleShot(true);
    m_timer1.setTimerType(Qt::PreciseTimer);
    connect(&m_timer1, &QTimer::timeout, this, [this] {
        // While a tick runs, m_inTimer1 stops the SyncFromState inside Run from starting a fresh
        // chain; the restart below sets the next tick.
        m_inTimer1 = true;
        Run([this] { Timer1_Timer(m_form, m_host); });
        m_inTimer1 = false;
        // If the handler disabled Timer1 or set its interval to 0, the chain ends here, and a
        // later SyncTimers starts a new chain from zero. When a deadline has already passed, the
        // timer starts at 0 and catches up.
        if (m_form.Timer1.enabled && m_form.Timer1.interval > 0) {
            m_timer1DueMs += m_form.Timer1.interval;
            m_timer1.start(static_cast<int>(std::max<qint64>(0, m_timer1DueMs - m_timer1Clock.elapsed())));
        }
    });
    connect(&m_timer2, &QTimer::timeout, this, [this] { Run([this] { Timer2_Timer(m_form, m_host); }); });
    // m_timer3 is still started and stopped by SyncTimers to mirror Timer3, but its tick does
    // nothing in this window.
    connect(&m_timer3, &QTimer::timeout, this, [] {
        // The score slider's tick belongs to the pointing handlers.
    });

    // Keys reach the window whichever of its widgets has the focus: the computer keyboard plays.
    qApp->installEventFilter(this);

    // Twips per pixel come from the vertical logical DPI: 1440/96 gives 15, and 1440/144 gives 10.
    // Without a screen the DPI falls back to 96, and max keeps a zero DPI from dividing by zero.
    const int dpiY = screen() != nullptr ? qRound(screen()->logicalDotsPerInchY()) : 96;
    Form1_Load(m_form, m_host, 1440.0 / std::max(1, dpiY));
    // The first sync after Load places every bound widget before the window is shown.
    SyncFromState();
}

MainWindow::~MainWindow() {
    qApp->removeEventFilter(this);
    m_host.SetPictureChanged(nullptr);
    m_host.SetBeforeEvents(nullptr);
    m_host.SetAfterMidi(nullptr);
    m_host.SetWindow(nullptr);
}

// --- building ---------------------------------------------------------------------------------

void MainWindow::BuildMenu() {
    QMenu* file = menuBar()->addMenu(tr("&File"));
    QAction* open = file->addAction(tr("&Open\u2026"));
    open->setObjectName("mnuOpen");
    open->setShortcut(QKeySequence::Open);
    connect(open, &QAction::triggered, this, &MainWindow::ChooseScoreFile);
    QAction* exercise = file->addAction(tr("New exercise"));
    exercise->setObjectName("mnuNewExercise");
    exercise->setShortcut(QKeySequence::New);
    connect(exercise, &QAction::triggered, this, [this] {
        // Until ExerciseControl installs a handler through SetNewExercise, the action does
        // nothing.
        if (m_newExercise) {
            m_newExercise();
        }
    });
    QAction* exportMidi = file->addAction(tr("Export as &MIDI\u2026"));
    exportMidi->setObjectName("mnuExportMidi");
    connect(exportMidi, &QAction::triggered, this, [this] {
        const QString path = QFileDialog::getSaveFileName(this, tr("Export as MIDI"), QString(),
                                                          tr("Standard MIDI files (*.mid *.midi)"));
        // An empty path means the save dialog was cancelled.
        if (!path.isEmpty()) {
            ExportMidi(path);
        }
    });
    QAction* exportAudio = file->addAction(tr("Export as &audio\u2026"));
    exportAudio->setObjectName("mnuExportAudio");
    connect(exportAudio, &QAction::triggered, this, [this] {
        const QString path =
            QFileDialog::getSaveFileName(this, tr("Export as audio"), QString(), tr("WAV audio (*.wav)"));
        if (!path.isEmpty()) {
            ExportAudio(path);
        }
    });
    file->addSeparator();
    QAction* quit = file->addAction(tr("&Quit"));
    quit->setObjectName("mnuQuit");
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // close() goes through closeEvent, so Form1_Unload can still refuse to quit.
    connect(quit, &QAction::triggered, this, &QWidget::close);
}

void MainWindow::BuildToolbar() {
    m_toolbar = new QToolBar(this);
    m_toolbar->setObjectName("ToolbarMus");
    m_toolbar->setOrientation(Qt::Vertical);
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    m_toolbar->setIconSize(QSize(kToolbarIconPx, kToolbarIconPx));
    m_toolbar->setContextMenuPolicy(Qt::PreventContextMenu);
    addToolBar(Qt::LeftToolBarArea, m_toolbar);
    // The positions are fixed; Load gives them their keys, so build from the same table.
    InitToolbar(m_form);
    // There are 19 fixed positions. A separator position keeps its separator action in m_actions
    // so the indices stay aligned.
    for (int i = 0; i < 19; ++i) {
        const ToolbarButton& b = m_form.ToolbarMus[i];
        if (b.separator) {
            m_actions[i] = m_toolbar->addSeparator();
            continue;
        }
        // The key is the action's first text. SyncToolbar then sets text and tooltip from the
        // state's tooltip whenever the two differ.
        QAction* action = m_toolbar->addAction(QString::fromStdString(b.key));
        action->setObjectName(QString::fromStdString("ToolbarMus_" + b.key));
        action->setData(QString::fromStdString(b.key));
        // The key is copied into the lambda; b is a reference into the state.
        const std::string key = b.key;
        connect(action, &QAction::triggered, this, [this, key] { ClickToolbar(key); });
        m_actions[i] = action;
    }
    // Beside the buttons the window state models: a new graded exercise.
    m_toolbar->addSeparator();
    // This action is not one of the 19 positions, so SyncToolbar never changes its icon or
    // enablement. Only the toolbar-wide enablement in SyncFromState reaches it.
    QAction* exercise = m_toolbar->addAction(tr("New exercise"));
    exercise->setObjectName("cmdNewExercise");
    exercise->setToolTip(tr("New exercise"));
    exercise->setIcon(ExerciseIcon());
    connect(exercise, &QAction::triggered, this, [this] {
        if (m_newExercise) {
            m_newExercise();
        }
    });
}

QWidget* MainWindow::AddFrame(QWidget* parent, Control Form1::*control, const char* name, const char*) {
    // No geometry is set here: the first SyncFromState places the frame from its bound control's
    // rectangle.
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    m_bindings.push_back({control, frame, Binding::Plain});
    return frame;
}

QLabel* MainWindow::AddLabel(QWidget* parent, Control Form1::*control, const char* name, const char* role) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    // A dynamic property that style-sheet selectors can match on.
    label->setProperty("role", role);
    m_bindings.push_back({control, label, Binding::Label});
    return label;
}

QLabel* MainWindow::AddCaption(QWidget* parent, const char* text, int leftTw, int topTw, int widthTw,
                               const char* name) {
    // Captions are not bound to a control: they are placed once from twips and never synced again.
    // Example: at 15 twips per pixel, a left of 2340 is 156 px, and the fixed height of 240 twips
    // is 16 px.
    auto* label = new QLabel(tr(text), parent);
    label->setObjectName(name);
    // Captions use the TwipsPerPixel the form holds when the area is built, because construction
    // runs before Form1_Load.
    const int tpp = m_form.TwipsPerPixel;
    label->setGeometry(TwipsToPx(leftTw, tpp), TwipsToPx(topTw, tpp), TwipsToPx(widthTw, tpp),
                       TwipsToPx(240, tpp));
    return label;
}

ImageLabel* MainWindow::AddImage(QWidget* parent, Control Form1::*control, const char* name) {
    auto* image = new ImageLabel(name, parent);
    m_bindings.push_back({control, image, Binding::Image});
    return image;
}

void MainWindow::BuildArea() {
    m_area = new QWidget(this);
    m_area->setObjectName("FormArea");
    // The area's resize events reach eventFilter, which turns them into Form1_Resize through
    // AreaResized.
    m_area->installEventFilter(this);
    setCentralWidget(m_area);

    // Bottom to top: the score picture, the slider, the progress bar, the panel, the piano.
    m_picture2 = new PictureBox("Picture2", m_area);
    // A Plain binding syncs only geometry, tooltip, enabled and visible.
    m_bindings.push_back({&Form1::Picture2, m_picture2, Binding::Plain});
    PictureBox::MouseHandlers mouse;
    mouse.press = [this](QPoint p) {
        // Press and release go through Run. update() then repaints the overlay that PaintOverlay
        // draws from the state.
        Run([this, p] { Picture2_MouseDown(m_form, m_host, p.x(), p.y()); });
        m_picture2->update();
    };
    mouse.move = [this](QPoint p, bool down) {
        // A move while dragging runs through Run and syncs the widgets. A plain hover calls the
        // procedure directly with no sync, so only the cursor follows HandPointer.
        if (down && m_form.DragInProgress) {
            Run([this, p] { Picture2_MouseMove(m_form, m_host, true, p.x(), p.y()); });
            m_picture2->update();
        } else {
            Picture2_MouseMove(m_form, m_host, false, p.x(), p.y());
        }
        m_picture2->setCursor(m_form.HandPointer ? Qt::PointingHandCursor : Qt::ArrowCursor);
    };
    mouse.release = [this] {
        Run([this] { Picture2_MouseUp(m_form, m_host); });
        m_picture2->update();
    };
    mouse.wheel = [this](int eighths) {
        // One notch (15 degrees) moves three lines.
        Run([this, eighths] {
            // Wheel deltas come in eighths of a degree, so one 15-degree notch is 120. That notch
            // gives -120/120 × 3 × 40 = -120 units, so rolling forward scrolls the score up.
            ScrollScoreBy(m_form, m_host, -static_cast<float>(eighths) / 120.0f * 3 * kLineUnits);
        });
    };
    m_picture2->SetMouseHandlers(std::move(mouse));
    m_picture2->SetOverlayPainter([this](QPainter& p) { PaintOverlay(p); });

    QWidget* slideFrame = AddFrame(m_area, &Form1::fraVSlide, "fraVSlide", "");
    // Three parts are bound separately: fraVSlide is the frame, PictureSlide is the track, and the
    // thumb is placed inside SyncBinding from imgVSlide.
    m_slide = new SliderPicture(slideFrame);
    m_bindings.push_back({&Form1::PictureSlide, m_slide, Binding::Plain});
    m_slide->SetDragged([this](int topPx) {
        // The drag reports the thumb's top in pixels, and the procedure takes twips. Example: 40
        // px at 15 twips per pixel is 600 twips.
        Run([this, topPx] { imgVSlide_Drag(m_form, m_host, topPx * m_form.TwipsPerPixel); });
    });

    m_progress = new QProgressBar(m_area);
    m_progress->setObjectName("ProgressBar1");
    m_progress->setTextVisible(false);
    m_bindings.push_back({&Form1::ProgressBar1, m_progress, Binding::Plain});

    BuildPanel();

    QWidget* pianoBase = AddFrame(m_area, &Form1::fraPianoBase, "fraPianoBase", "");
    m_piano = new PianoWidget(m_form, pianoBase);
    m_bindings.push_back({&Form1::fraPiano, m_piano, Binding::Plain});
    // SyncBinding keeps this image at the right end of the piano frame.
    ImageLabel* close = AddImage(pianoBase, &Form1::imgPianoClose, "imgPianoClose");
    close->SetPicture("PIANOCLOSE");
    connect(close, &ImageLabel::clicked, this, [this] { Run([this] { imgPianoClose_Click(m_form); }); });
}

void MainWindow::BuildPanel() {
    QWidget* panel = AddFrame(m_area, &Form1::fraPanel, "fraPanel", "");

    // Scores: the totals box and the counters beside it.
    QWidget* scores = AddFrame(panel, &Form1::fraScores, "fraScores", "");
    QWidget* totals = AddFrame(scores, &Form1::fraTotals, "fraTotals", "");
    // Each row has its caption and the percent sign after its value. The rows are 300 twips apart,
    // starting at 45.
    const char* const kTotals[3][2] = {{"Total:", "%"}, {"Rhythm:", "%"}, {"Notes:", "%"}};
    for (int row = 0; row < 3; ++row) {
        // The caption gets an empty name here and is renamed with its row number, giving
        // lblTotalsCaption0 to lblTotalsCaption2 and lblPercent0 to lblPercent2.
        AddCaption(totals, kTotals[row][0], 120, 45 + row * 300, 660, "")
            ->setObjectName(QStringLiteral("lblTotalsCaption%1").arg(row));
        AddCaption(totals, kTotals[row][1], 1470, 45 + row * 300, 240, "")
            ->setObjectName(QStringLiteral("lblPercent%1").arg(row));
    }
    // Each pair holds a pointer to a Form1 member and the object name of its label.
    for (auto [member, name] :
         {std::pair{&Form1::lblScore, "lblScore"}, std::pair{&Form1::lblRhythm, "lblRhythm"},
          std::pair{&Form1::lblNotes, "lblNotes"}}) {
        AddLabel(totals, member, name, "value")->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    ImageLabel* open = AddImage(totals, &Form1::imgOpenTotals, "imgOpenTotals");
    open->SetPicture("OPENTOTALS");
    connect(open, &ImageLabel::clicked, this, [this] { Run([this] { imgOpenTotals_Click(m_form); }); });
    ImageLabel* closeTotals = AddImage(totals, &Form1::imgCloseTotals, "imgCloseTotals");
    closeTotals->SetPicture("CLOSETOTALS");
    connect(closeTotals, &ImageLabel::clicked, this,
            [this] { Run([this] { imgCloseTotals_Click(m_form); }); });
    AddCaption(scores, "Correct:", 2340, 105, 1020, "lblCorrectCaption");
    AddCaption(scores, "Incorrect:", 2340, 405, 1020, "lblWrongCaption");
    AddLabel(scores, &Form1::lblCorrect, "lblCorrect", "value");
    AddLabel(scores, &Form1::lblWrong, "lblWrong", "value");

    // Title: the score's name, its level and the measure range.
    QWidget* title = AddFrame(panel, &Form1::fraTitle, "fraTitle", "");
    // The score name is not bound; SyncFromState sets it from FilePath and ScoreLoaded.
    m_scoreName = new QLabel(title);
    m_scoreName->setObjectName("lblScoreName");
    m_scoreName->setProperty("role", "name");
    m_scoreName->setAlignment(Qt::AlignCenter);
    const int tpp = m_form.TwipsPerPixel;
    m_scoreName->setGeometry(TwipsToPx(120, tpp), TwipsToPx(90, tpp), TwipsToPx(4560, tpp),
                             TwipsToPx(390, tpp));
    AddCaption(title, "Level:", 240, 600, 600, "lblPageCaption");
    // Only SetGradeText changes this label after it is built.
    m_grade = AddCaption(title, "", 240, 840, 2400, "lblGrade");
    AddLabel(title, &Form1::lblPage, "lblPage", "value");
    // A click on a range label arms that end: the next click on the score sets it.
    for (auto [member, name, role] : {std::tuple{&Form1::lblStartMeas, "lblStartMeas", "link"},
                                      std::tuple{&Form1::lblMeasStart, "lblMeasStart", "value"},
                                      std::tuple{&Form1::lblEndMeas, "lblEndMeas", "link"},
                                      std::tuple{&Form1::lblMeasEnd, "lblMeasEnd", "value"}}) {
        // Each label keeps its text binding. eventFilter matches its release by object name, so a
        // caption label and its value label arm the same end of the range.
        QLabel* label = AddLabel(title, member, name, role);
        label->setCursor(Qt::PointingHandCursor);
        label->installEventFilter(this);
    }

    // Options: the note counts, the metronome, the tempo and the quit label.
    QWidget* options = AddFrame(panel, &Form1::fraOptions, "fraOptions", "");
    AddCaption(options, "Notes in Music:", 120, 105, 1440, "lblNotesInMusicCaption");
    AddCaption(options, "Notes Played:", 120, 405, 1440, "lblNotesPlayedCaption");
    AddCaption(options, "Difference:", 120, 705, 1440, "lblNotesDiffCaption");
    AddLabel(options, &Form1::lblNotesInMusic, "lblNotesInMusic", "value");
    AddLabel(options, &Form1::lblNotesPlayed, "lblNotesPlayed", "value");
    AddLabel(options, &Form1::lblNotesDiff, "lblNotesDiff", "value");
    ImageLabel* metronome = AddImage(options, &Form1::imgMetronome, "imgMetronome");
    connect(metronome, &ImageLabel::clicked, this, [this] { Run([this] { imgMetronome_Click(m_form); }); });

    // Up is faster: the thumb, the up arrow and the wheel all raise the tempo. The bar holds the
    // tempo negated, so its top (its minimum) is the highest tempo and its up arrow (which lowers
    // the value) raises the tempo.
    m_tempo = new QScrollBar(Qt::Vertical, options);
    m_tempo->setObjectName("VScroll1");
    // Tempos 40 to 260 are held negated. Tempo 120 is value -120, and the minimum of -260, the
    // highest tempo, sits at the top.
    m_tempo->setRange(-260, -40);
    m_tempo->setPageStep(10);
    m_tempo->setToolTip(tr("Tempo"));
    m_bindings.push_back({&Form1::VScroll1, m_tempo, Binding::Scroll});
    connect(m_tempo, &QScrollBar::valueChanged, this, [this](int value) {
        // While SyncFromState sets the value from the state, m_syncing keeps this from calling
        // VScroll1_Change and re-entering Run.
        if (!m_syncing) {
            // The value is negated back, so -120 becomes tempo 120.
            Run([this, value] { VScroll1_Change(m_form, -value); });
        }
    });
    m_tempoText = new QLineEdit(options);
    m_tempoText->setObjectName("txtTempo");
    // Read-only and unfocusable, the field shows the state's txtTempo text and nothing else.
    m_tempoText->setReadOnly(true);
    m_tempoText->setAlignment(Qt::AlignCenter);
    m_tempoText->setFocusPolicy(Qt::NoFocus);
    m_tempoText->setToolTip(tr("Tempo"));
    m_bindings.push_back({&Form1::txtTempo, m_tempoText, Binding::Text});

    QLabel* quit = AddLabel(options, &Form1::lblQuit, "lblQuit", "");
    quit->setAlignment(Qt::AlignCenter);
    quit->setCursor(Qt::PointingHandCursor);
    // The quit label acts on mouse release through eventFilter rather than through a signal.
    quit->installEventFilter(this);
}

// --- painting the state ---------------------------------------------------------------------------

void MainWindow::SyncBinding(const Binding& b) {
    // b.control points to a Control member of Form1, so this one routine reads any bound control.
    const Control& c = m_form.*(b.control);
    QWidget* w = b.widget;
    const int tpp = m_form.TwipsPerPixel;
    QRect r = ControlRectPx(c, tpp);
    if (b.control == &Form1::PictureSlide) {
        // The thumb rides on the centre line of the track.
        const Control& thumb = m_form.imgVSlide;
        QRect t = ControlRectPx(thumb, tpp);
        // The thumb is centred across the track. Example: a 20 px track and a 14 px thumb put the
        // thumb's left at 3; its top stays as imgVSlide gives it.
        t.moveLeft((r.width() - t.width()) / 2);
        m_slide->Thumb()->setGeometry(t);
    }
    if (b.control == &Form1::imgPianoClose) {
        // Kept at the right end of the piano frame, whatever the window's width.
        r.moveLeft(TwipsToPx(m_form.fraPianoBase.width, tpp) - r.width() - 6);
        r.moveTop(4);
    }
    // Geometry is set only when it changed, so a sync with nothing new causes no move or resize
    // events.
    if (w->geometry() != r) {
        w->setGeometry(r);
    }
    const QString tip = QString::fromStdString(c.tooltip);
    // An empty tooltip in the state does not clear the tooltips the tempo bar and the tempo field
    // were given in BuildPanel.
    if (w->toolTip() != tip && !(tip.isEmpty() && (b.kind == Binding::Scroll || b.kind == Binding::Text))) {
        w->setToolTip(tip);
    }
    w->setEnabled(c.enabled);
    w->setVisible(c.visible);
    switch (b.kind) {
    case Binding::Label: {
        auto* label = static_cast<QLabel*>(w);
        const QString text = QString::fromStdString(c.text);
        if (label->text() != text) {
            label->setText(text);
        }
        break;
    }
    case Binding::Image:
        // ImageId::None leaves the widget's current picture alone, such as the fixed pictures set
        // when the panel was built.
        if (c.picture != ImageId::None) {
            static_cast<ImageLabel*>(w)->SetPicture(ImageKey(c.picture));
        }
        break;
    case Binding::Text: {
        auto* edit = static_cast<QLineEdit*>(w);
        const QString text = QString::fromStdString(c.text);
        if (edit->text() != text) {
            edit->setText(text);
        }
        break;
    }
    case Binding::Scroll: {
        bool ok = false;
        // The state keeps the tempo as text, and the bar stores it negated: "120" becomes -120.
        // Text that is not a number leaves the bar where it is.
        const int value = -QString::fromStdString(c.text).toInt(&ok);
        if (ok && static_cast<QScrollBar*>(w)->value() != value &&
            !static_cast<QScrollBar*>(w)->isSliderDown()) {
            static_cast<QScrollBar*>(w)->setValue(value);
        }
        break;
    }
    case Binding::Plain:
        break;
    }
}

void MainWindow::SyncToolbar() {
    const qreal dpr = devicePixelRatioF();
    for (int i = 0; i < 19; ++i) {
        const ToolbarButton& b = m_form.ToolbarMus[i];
        QAction* action = m_actions[i];
        if (b.separator || action == nullptr) {
            continue;
        }
        // An icon is replaced only when a position's image key changes. Each key is rendered once
        // into m_iconCache, at the pixel ratio of its first use.
        if (m_shownImage[i] != b.image) {
            auto it = m_iconCache.find(b.image);
            if (it == m_iconCache.end()) {
                it = m_iconCache.emplace(b.image, ImageList::Icon(b.image, kToolbarIconPx, dpr)).first;
            }
            action->setIcon(it->second);
            m_shownImage[i] = b.image;
        }
        const QString tip = QString::fromStdString(b.tooltip);
        if (action->toolTip() != tip) {
            action->setToolTip(tip);
            // The text is kept equal to the tooltip.
            action->setText(tip);
        }
        action->setEnabled(b.enabled);
    }
}

void MainWindow::SyncTimers() {
    if (m_form.Timer1.enabled && m_form.Timer1.interval > 0) {
        // Timer1 starts only when idle and never during its own tick, because the timeout handler
        // schedules the chain itself. An interval changed while the chain runs takes effect in the
        // handler's next addition.
        if (!m_timer1.isActive() && !m_inTimer1) {
            m_timer1Clock.start();
            m_timer1DueMs = m_form.Timer1.interval;
            m_timer1.start(m_form.Timer1.interval);
        }
    } else if (m_timer1.isActive()) {
        m_timer1.stop();
    }
    // Timer2 and Timer3 are plain repeating timers. Their interval is updated in place, and they
    // start or stop with the state.
    const std::pair<QTimer*, const TimerState*> timers[] = {{&m_timer2, &m_form.Timer2},
                                                            {&m_timer3, &m_form.Timer3}};
    for (auto [timer, state] : timers) {
        if (state->enabled && state->interval > 0) {
            if (timer->interval() != state->interval) {
                timer->setInterval(state->interval);
            }
            if (!timer->isActive()) {
                timer->start();
            }
        } else if (timer->isActive()) {
            timer->stop();
        }
    }
}

bool MainWindow::PianoChanged() {
    // 88 key widgets repaint only when a key's look changed since the last refresh.
    bool changed = m_pianoFrameShown != std::pair{m_form.fraPiano.width, m_form.KeyboardBase};
    m_pianoFrameShown = {m_form.fraPiano.width, m_form.KeyboardBase};
    for (std::size_t k = 0; k < m_form.piano.key.size(); ++k) {
        const PianoKey& now = m_form.piano.key[k];
        PianoLook& was = m_pianoShown[k];
        // The stored look is updated as the keys are compared, so each change is reported by one
        // call only.
        const PianoLook look{now.backColour, now.foreColour, now.Value, now.enabled, now.left, now.width};
        if (!(look == was)) {
            was = look;
            changed = true;
        }
    }
    return changed;
}

void MainWindow::SyncFromState() {
    // m_syncing stays set for the whole sync, so widget signals raised by these updates, such as
    // the tempo bar's valueChanged, are ignored.
    m_syncing = true;
    const QString caption = QString::fromStdString(m_form.Caption);
    if (windowTitle() != caption) {
        setWindowTitle(caption);
    }
    m_area->setEnabled(m_form.Enabled);
    m_toolbar->setEnabled(m_form.Enabled);
    QPalette pal = m_area->palette();
    const QColor back = ColourFromBgr(m_form.BackColour);
    if (pal.color(QPalette::Window) != back) {
        pal.setColor(QPalette::Window, back);
        m_area->setPalette(pal);
        // The area fills its background itself so the palette's Window colour is painted.
        m_area->setAutoFillBackground(true);
    }
    if (m_form.BusyPointer) {
        setCursor(Qt::WaitCursor);
    } else {
        unsetCursor();
    }
    // The toolbar goes first, then the bindings in build order, so a frame is placed before the
    // widgets inside it.
    SyncToolbar();
    for (const Binding& b : m_bindings) {
        SyncBinding(b);
    }
    m_picture2->SetBackColour(ColourFromBgr(m_form.Picture2.backColour));
    if (PianoChanged()) {
        m_piano->Refresh();
    }
    // A negative ProgressMax is treated as 0, and the value is clamped into range. Example: a
    // value of 130 with a max of 100 shows 100.
    m_progress->setRange(0, std::max(0, m_form.ProgressMax));
    m_progress->setValue(std::clamp(m_form.ProgressValue, 0, std::max(0, m_form.ProgressMax)));
    const bool named = m_form.ScoreLoaded && !m_form.FilePath.empty();
    // completeBaseName drops only the last suffix, so "/x/Song.v2.musicxml" shows as "Song.v2".
    const QString name = named ? QFileInfo(QString::fromStdString(m_form.FilePath)).completeBaseName()
                               : tr("Open a score: File \u203a Open (Ctrl+O)");
    // The "empty" property is stale when it equals named. Qt does not re-evaluate property
    // selectors by itself, so the style is unpolished and polished again.
    if (m_scoreName->text() != name || m_scoreName->property("empty").toBool() == named) {
        m_scoreName->setText(name);
        m_scoreName->setProperty("empty", !named);
        m_scoreName->style()->unpolish(m_scoreName);
        m_scoreName->style()->polish(m_scoreName);
    }
    SyncTimers();
    m_syncing = false;
}

// --- events ---------------------------------------------------------------------------------------

void MainWindow::Run(const std::function<void()>& procedure) {
    // Every event handler passes through here. The procedure changes Form1, the after-event hook
    // runs if one is set, and the widgets are brought up to date.
    procedure();
    if (m_afterEvent) {
        m_afterEvent();
    }
    SyncFromState();
}

void MainWindow::ClickToolbar(const std::string& key) {
    // key is captured by reference; the lambda runs inside Run while key is still alive.
    Run([this, &key] { ToolbarMus_ButtonClick(m_form, m_host, key); });
}

QAction* MainWindow::ToolbarAction(const std::string& key) const {
    // Separators are skipped. An unknown key gives nullptr.
    for (int i = 0; i < 19; ++i) {
        if (!m_form.ToolbarMus[i].separator && m_form.ToolbarMus[i].key == key) {
            return m_actions[i];
        }
    }
    return nullptr;
}

void MainWindow::PlaceAtDesignSize() {
    const int tpp = m_form.TwipsPerPixel;
    // Example at 15 twips per pixel: 14865 less 100 is about 984 px wide, and 8040 less 450 is 506
    // px high. The toolbar's width and the menu's height are then added.
    const QSize area(TwipsToPx(m_form.Width - kFrameWidthTw, tpp),
                     TwipsToPx(m_form.Height - kFrameHeightTw, tpp));
    // The minimum size is cleared so it cannot stop the resize below.
    m_area->setMinimumSize(0, 0);
    resize(area + QSize(m_toolbar->sizeHint().width(), menuBar()->sizeHint().height()));
    if (QScreen* s = screen()) {
        QRect free = s->availableGeometry();
        // The window is centred in the screen's available area.
        move(free.center() - QPoint(width() / 2, height() / 2));
    }
}

void MainWindow::PlaceAtSize(QSize size) {
    QRect free = screen() != nullptr ? screen()->availableGeometry() : QRect(QPoint(0, 0), size);
    // The frame the window manager adds is not known before the window is shown: the client area
    // takes the size asked for, less what the frame took the last time.
    const QSize frame = frameGeometry().size() - geometry().size();
    // Example: a 2560x1400 free area, a 0x30 frame and a request of 3000x1500 give a client of
    // 2560x1370.
    const QSize client = size.boundedTo(free.size() - frame);
    resize(client);
    move(free.center() - QPoint(client.width() / 2, client.height() / 2));
}

void MainWindow::AreaResized() {
    const int tpp = m_form.TwipsPerPixel;
    // The reverse of PlaceAtDesignSize. Example: a 984 px area at 15 twips per pixel gives 14760 +
    // 100 = 14860 twips.
    const std::int32_t w = PxToTwips(m_area->width(), tpp) + kFrameWidthTw;
    const std::int32_t h = PxToTwips(m_area->height(), tpp) + kFrameHeightTw;
    Run([this, w, h] {
        Form1_Resize(m_form, m_host, w, h);
        // The title picture is drawn for the picture's size, so a new size draws it again.
        if (!m_form.ScoreShown) {
            m_host.ClearPicture(m_form.Picture1.backColour);
            m_host.PaintTitle();
        }
    });
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_area && event->type() == QEvent::Resize) {
        // The resize is not consumed; the area still receives it.
        AreaResized();
    } else if (watched->objectName() == "lblQuit" && event->type() == QEvent::MouseButtonRelease) {
        Run([this] { lblQuit_Click(m_form, m_host); });
        // Returning true stops the label from handling the release itself. Presses still reach the
        // label.
        return true;
    } else if (event->type() == QEvent::MouseButtonRelease &&
               (watched->objectName() == "lblStartMeas" || watched->objectName() == "lblMeasStart")) {
        Run([this] { lblMeasStart_Click(m_form, m_host); });
        return true;
    } else if (event->type() == QEvent::MouseButtonRelease &&
               (watched->objectName() == "lblEndMeas" || watched->objectName() == "lblMeasEnd")) {
        Run([this] { lblMeasEnd_Click(m_form, m_host); });
        return true;
    } else if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) &&
               watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == this &&
               QApplication::activeModalWidget() == nullptr) {
        // Keys typed into this window (not into a dialog); seen once, before the widget with the focus.
        return HandleKey(static_cast<QKeyEvent*>(event));
    }
    // Every other event goes on to its widget unchanged.
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // m_shown limits the activation to the first show, so later shows, such as after a minimise,
    // skip it. The zero-delay timer lets the window appear before Form1_Activate opens dialogs
    // over it.
    if (!m_shown) {
        m_shown = true;
        // The first activation shows the splash and the device dialog over the shown window.
        QTimer::singleShot(0, this, [this] { Run([this] { Form1_Activate(m_form, m_host); }); });
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    bool close = false;
    Run([this, &close] { close = Form1_Unload(m_form, m_host); });
    // When Form1_Unload returns false, the event is ignored and the window stays open.
    if (!close) {
        event->ignore();
        return;
    }
    // The timers stop before the other windows close, so no tick runs Run while the program shuts
    // down.
    m_timer1.stop();
    m_timer2.stop();
    m_timer3.stop();
    // Every other window of the program goes with the main window, the last opened first.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        // Windows that are already hidden are left as they are.
        if (*it != this && (*it)->isVisible()) {
            (*it)->close();
        }
    }
    event->accept();
}

bool MainWindow::HandleKey(QKeyEvent* event) {
    // The return value goes back through eventFilter: true means the key was used here, and the
    // widget with the focus never sees it.
    const bool press = event->type() == QEvent::KeyPress;
    const int key = event->key();
    // Releases of held notes go through whatever the modifiers are now.
    if (!press) {
        const auto held = m_heldKeys.find(key);
        // Only releases of keys recorded in m_heldKeys belong to this method; other releases go
        // on.
        if (held == m_heldKeys.end()) {
            return false;
        }
        if (event->isAutoRepeat()) {
            // Auto-repeat sends release and press pairs while a key is held. The repeated releases
            // are swallowed so the note keeps sounding.
            return true;
        }
        const int note = held->second;
        m_heldKeys.erase(held);
        Run([this, note] {
            // Velocity 0 ends the note, and Value 0 clears the key's pressed mark. The index
            // counts from note 21, the lowest of the 88 keys, so note 60 is key 39.
            PlayWindowNote(m_form, note, 0);
            m_form.piano.key[static_cast<std::size_t>(note - 21)].Value = 0;
        });
        return true;
    }
    // The keypad flag is removed so keypad keys count as unmodified.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods != Qt::NoModifier && mods != Qt::ShiftModifier) {
        // Ctrl, Alt and Meta combinations are left to the shortcuts, such as Ctrl+O.
        return false;
    }
    // Scrolling, outside a run (a run moves the view itself).
    if (!m_form.run.RunActive && m_form.ScoreShown && mods == Qt::NoModifier) {
        // A page is 90% of the view's height, so consecutive pages overlap by a tenth.
        const float page = ViewHeightUnits(m_form) * 0.9f;
        std::function<void()> scroll;
        switch (key) {
        case Qt::Key_Up:
            scroll = [this] { ScrollScoreBy(m_form, m_host, -kLineUnits); };
            break;
        case Qt::Key_Down:
            scroll = [this] { ScrollScoreBy(m_form, m_host, kLineUnits); };
            break;
        case Qt::Key_PageUp:
            scroll = [this, page] { ScrollScoreBy(m_form, m_host, -page); };
            break;
        case Qt::Key_PageDown:
            scroll = [this, page] { ScrollScoreBy(m_form, m_host, page); };
            break;
        case Qt::Key_Home:
            scroll = [this] { ScrollScoreTo(m_form, m_host, 0); };
            break;
        case Qt::Key_End:
            scroll = [this] { ScrollScoreTo(m_form, m_host, MaxScrollOffset(m_form)); };
            break;
        default:
            break;
        }
        if (scroll) {
            Run(scroll);
            return true;
        }
    }
    // Only printable ASCII from '!' to '~' can play, and only without Shift. Letter key codes are
    // upper-case ASCII, so Key_Z gives 'Z' whatever the state of Caps Lock.
    if (key <= 0x20 || key > 0x7E || mods != Qt::NoModifier) {
        return false;
    }
    const char c = static_cast<char>(key);
    // An octave-shift key moves KeyboardBase and plays nothing.
    if (const int shift = ComputerKeyboard::OctaveShiftOf(c); shift != 0) {
        Run([this, shift] { m_form.KeyboardBase = ComputerKeyboard::Shifted(m_form.KeyboardBase, shift); });
        return true;
    }
    const int note = ComputerKeyboard::NoteOf(c, m_form.KeyboardBase);
    if (note < 0) {
        // A negative note means the character plays nothing, and the event goes on to its widget.
        return false;
    }
    // A second press before the release, whether auto-repeated or not, does not restart the note
    // but still counts as handled.
    if (event->isAutoRepeat() || m_heldKeys.count(key) != 0) {
        return true;
    }
    // The note that was started is recorded with the key, so the release stops that note even if
    // KeyboardBase has moved in between.
    m_heldKeys[key] = note;
    Run([this, note] {
        m_form.piano.key[static_cast<std::size_t>(note - 21)].Value = 1;
        PlayWindowNote(m_form, note, kComputerKeyVelocity);
    });
    return true;
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    // Form1_KeyPress is given 0 whatever key was pressed; the event then goes on to QMainWindow.
    Form1_KeyPress(m_form, 0);
    QMainWindow::keyPressEvent(event);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    // Accepted only for exactly one local file with a score suffix. Anything else shows the drop
    // as refused.
    if (urls.size() == 1 && urls.front().isLocalFile() && IsScoreFile(urls.front().toLocalFile())) {
        event->acceptProposedAction();
    }
}

void MainWindow::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    // Only a single local file is taken.
    if (urls.size() == 1 && urls.front().isLocalFile()) {
        event->acceptProposedAction();
        const QString path = urls.front().toLocalFile();
        // Loading shows dialogs of its own; let the drop finish first.
        QTimer::singleShot(0, this, [this, path] { OpenScore(path); });
    }
}

// --- opening scores -------------------------------------------------------------------------------

void MainWindow::ChooseScoreFile() {
    // No file dialog is shown during a run; OpenScore checks for a run again.
    if (m_form.run.RunActive) {
        return;
    }
    const QString path = QFileDialog::getOpenFileName(
        this, tr("Open Score"), QString(), tr("MusicXML scores (*.xml *.musicxml *.mxl);;All files (*)"));
    if (!path.isEmpty()) {
        OpenScore(path);
    }
}

void MainWindow::OpenScore(const QString& path) {
    // Without an opener from SetScoreOpener, or during a run, the request is dropped.
    if (!m_opener || m_form.run.RunActive) {
        return;
    }
    const std::string file = path.toStdString();
    Run([this, &file] { m_opener(file); });
}

bool MainWindow::ExportMidi(const QString& path) {
    if (!m_form.ScoreLoaded || m_form.run.RunActive) {
        return false;
    }
    // The same tempo sets both the queue's timing and the clock written into the file.
    const double tempo = TempoOfForm(m_form);
    const PlaybackQueue queue = BuildQueueForForm(m_form, tempo);
    const auto bytes =
        WriteStandardMidiFile(ToQueuedMessages(queue.messages), ClockOfForm(m_form, tempo).quartersPerMinute);
    // Committed only when complete: a failed write leaves a file already there untouched. Flushed
    // first, since a commit does not look at an error of its own last write.
    QSaveFile file(path);
    // Failure at any step, whether the open, a short write, the flush or the commit, ends in the
    // same message. Without a commit, QSaveFile discards its temporary file.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size())) !=
            static_cast<qint64>(bytes.size()) ||
        !file.flush() || !file.commit()) {
        m_host.prompter().MessageBox("Cannot write " + path.toStdString() + ".", "Export as MIDI",
                                     PromptButtons::Ok, PromptIcon::Critical);
        return false;
    }
    return true;
}

bool MainWindow::ExportAudio(const QString& path) {
    if (!m_form.ScoreLoaded || m_form.run.RunActive) {
        return false;
    }
    const PlaybackQueue queue = BuildQueueForForm(m_form, TempoOfForm(m_form));
    // Progress runs over 0 to 1000, so a fraction of 0.37 shows as 370.
    QProgressDialog progress(tr("Rendering the score\u2026"), tr("Cancel"), 0, 1000, this);
    progress.setObjectName("dlgExportProgress");
    progress.setWindowTitle(tr("Export as audio"));
    progress.setWindowModality(Qt::WindowModal);
    // With a minimum duration of 0, the dialog appears at once.
    progress.setMinimumDuration(0);
    std::string error;
    const std::vector<float> samples =
        RenderQueue(ToQueuedMessages(queue.messages), error, [&progress](double fraction) {
            progress.setValue(static_cast<int>(fraction * 1000));
            // The render runs on this thread. processEvents keeps the dialog painted and lets
            // Cancel be pressed, and returning false asks RenderQueue to stop.
            QCoreApplication::processEvents();
            return !progress.wasCanceled();
        });
    progress.setValue(1000);
    // An empty render, a failed write and a cancel all return false. Only the error text
    // "cancelled" ends without a message.
    if (samples.empty() || !WriteWav(path.toStdString(), samples, kRenderRate, error)) {
        if (error != "cancelled") {
            m_host.prompter().MessageBox(error, "Export as audio", PromptButtons::Ok, PromptIcon::Critical);
        }
        return false;
    }
    return true;
}

} // namespace scorvia

namespace scorvia {

void MainWindow::SetGradeText(const QString& text) {
    // m_grade exists once BuildPanel has run.
    if (m_grade != nullptr) {
        m_grade->setText(text);
    }
}

} // namespace scorvia

namespace scorvia {

namespace {

// HTML that PaintOverlay lays out with QTextDocument while help is shown and no score is.
const char* const kHelpText =
    "<h2>Scorvia</h2>"
    "<p><b>Start</b> practises the score: play each chord as it turns magenta. <b>Play Music</b> plays it "
    "to you. The mode button chooses learning (waits for each chord), play (never waits) or guide (plays "
    "along). The hand button practises one hand or both.</p>"
    "<p><b>Practice range:</b> click <b>Start:</b> or <b>End:</b> in the panel, then a measure or a note "
    "of the score. The range button switches between the range and the whole score.</p>"
    "<p><b>On the score:</b> click a note to hear and name it. Drag the score, use the slider at the right, "
    "the mouse wheel, the arrow keys, Page Up / Page Down and Home / End to move through it.</p>"
    "<p><b>Without a MIDI keyboard:</b> click the keys of the on-screen piano (the keyboard button), or "
    "play on the computer keyboard: Z X C V B N M are the white keys C to B, S D G H J the black keys; "
    "Q W E R T Y U I O P go on an octave higher with 2 3 5 6 7 9 0 as black keys. The - and = keys move "
    "both rows an octave down or up; the piano shows the letters.</p>"
    "<p><b>Shortcuts:</b> Ctrl+O open a score, Ctrl+N new exercise, Ctrl+Q quit.</p>"
    "<p>Press the help button again to return to the score.</p>";

} // namespace

void MainWindow::PaintOverlay(QPainter& p) {
    const ScoreOverlay& o = m_form.overlay;
    // measureBox and noteBox hold two corners each: left, top, right and bottom in picture pixels.
    if (o.measureShown) {
        p.setPen(QPen(QColor(0xFF, 0xFF, 0x00), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRect(QPoint(o.measureBox[0], o.measureBox[1]), QPoint(o.measureBox[2], o.measureBox[3])));
    }
    if (o.noteShown) {
        // The note's name in a small cyan box just above its head.
        const QRect box(QPoint(o.noteBox[0], o.noteBox[1]), QPoint(o.noteBox[2], o.noteBox[3]));
        QFont font("Times New Roman");
        font.setPixelSize(18);
        font.setBold(true);
        p.setFont(font);
        QString name = QString::fromStdString(o.noteName);
        // "##" is replaced before "#", so a double sharp becomes one ×. Example: "F##" shows as
        // "F×", and "C#" as "C♯".
        name.replace("##", QString::fromUtf8("\u00D7")).replace("#", QString::fromUtf8("\u266F"));
        // The first character is kept, so the note letter B is never turned into a flat. Example:
        // "Bb" becomes "B♭", and "Ebb" becomes "E♭♭".
        if (name.size() > 1) {
            name = name.left(1) + name.mid(1)
                                      .replace("bb", QString::fromUtf8("\u266D\u266D"))
                                      .replace("b", QString::fromUtf8("\u266D"));
        }
        QRect label = p.fontMetrics().boundingRect(name).adjusted(-4, -2, 4, 2);
        // The label is centred over the box, with its bottom on the box's top edge.
        label.moveCenter(QPoint(box.center().x(), box.top() - label.height() / 2));
        p.setPen(Qt::black);
        p.setBrush(QColor(0x00, 0xFF, 0xFF));
        p.drawRect(box);
        p.drawRect(label);
        p.setPen(QColor(0x00, 0x00, 0xC0));
        p.drawText(label, Qt::AlignCenter, name);
    }
    if (m_form.HelpShown && !m_form.ScoreShown) {
        const QRect area = m_picture2->rect();
        const int panelTop = TwipsToPx(m_form.fraPanel.top, m_form.TwipsPerPixel);
        QRect page = area.adjusted(24, 16, -24, 0);
        // The page ends 16 px above the panel top or the picture's bottom, whichever is higher,
        // but at least 100 px below its own top. Example: area bottom 700, panel top 500 and page
        // top 16 give a bottom of 484.
        page.setBottom(std::max(page.top() + 100, std::min(area.bottom(), panelTop) - 16));
        p.setPen(QColor(0x60, 0x60, 0x60));
        p.setBrush(QColor(0xFA, 0xFA, 0xF5));
        p.drawRoundedRect(page, 8, 8);
        QTextDocument doc;
        QFont font("Arial");
        // The text shrinks to 13 px on pages narrower than 700 px.
        font.setPixelSize(page.width() < 700 ? 13 : 15);
        doc.setDefaultFont(font);
        doc.setDefaultStyleSheet("body, p { color: #1A1A1A; } h2 { color: #3A1A5A; }");
        doc.setHtml(QString::fromUtf8(kHelpText));
        doc.setTextWidth(page.width() - 32);
        // The text keeps 16 px margins on each side. save and restore keep the translation from
        // affecting any later painting.
        p.save();
        p.translate(page.topLeft() + QPoint(16, 8));
        doc.drawContents(&p, QRectF(0, 0, page.width() - 32, page.height() - 16));
        p.restore();
    }
}

} // namespace scorvia
