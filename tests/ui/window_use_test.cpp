// The main window as a new user meets it: the normal start with the splash and the device dialog,
// a run played on the computer keyboard and the on-screen piano, pointing and scrolling on the
// score, failed opens that keep the score, the help page, and the layout at small sizes.

#include "app/computer_keyboard.h"
#include "app/score_open.h"
#include "midi/loopback/loopback_driver.h"
#include "model/score_document.h"
#include "pointing/score_pointing.h"
#include "state/form1.h"
#include "ui/app_host.h"
#include "ui/main_window.h"
#include "ui/picture_box.h"
#include "ui/score_loading.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include "gui_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace scorvia {
namespace {

// The condition never turns true, so the wait lasts as long as WaitFor allows for ms, and the
// window's timers and animations keep running meanwhile.
void Pause(int ms) {
    WaitFor([] { return false; }, ms);
}

// Stands in for the window's message boxes: it records each text shown and answers Yes to a Yes/No
// question and Ok to anything else, so no box ever blocks a test.
struct ScriptedPrompter : Prompter {
    std::vector<std::string> shown, details;
    PromptAnswer MessageBox(const std::string& text, const std::string&, PromptButtons buttons,
                            PromptIcon) override {
        shown.push_back(text);
        return buttons == PromptButtons::YesNo ? PromptAnswer::Yes : PromptAnswer::Ok;
    }
    PromptAnswer MessageBoxWithDetail(const std::string& text, const std::string& detail,
                                      const std::string& title, PromptButtons buttons,
                                      PromptIcon icon) override {
        // The detail is recorded and the call then goes on to MessageBox, so a box with a detail
        // adds one entry to both lists and details[i] belongs to shown[i].
        details.push_back(detail);
        return MessageBox(text, title, buttons, icon);
    }
};

// An eight-note fixture score; the keyboard-run test expects exactly eight notes from it.
const char* const kScale = SCORVIA_SOURCE_DIR "/tests/ui/fixtures/scale.xml";

/// The program's window on the loopback MIDI system; quiet (no splash, no device dialog) unless asked.
struct UseWindow {
    // Shared because the host is built on the same driver, and tests read the MIDI messages it
    // sent from here.
    std::shared_ptr<LoopbackMidiDriver> driver;
    std::unique_ptr<Form1> form = std::make_unique<Form1>();
    ScriptedPrompter prompter;
    std::unique_ptr<AppHost> host;
    // Holds references to form and host, which is why the destructor drops it first and the host
    // second, while the prompter the host points at still exists.
    std::unique_ptr<MainWindow> window;

    // quiet skips the splash and the device dialog; inputs sets the number of loopback MIDI
    // inputs, and 0 leaves the computer keyboard and on-screen piano as the only ways to play. The
    // default QSize{} is invalid, so the window keeps its design size.
    explicit UseWindow(bool quiet = true, int inputs = 1, QSize size = {}) {
        App();
        driver = std::make_shared<LoopbackMidiDriver>(inputs, 1);
        form->AppPath = SCORVIA_APP_DIR;
        host = std::make_unique<AppHost>(*form, driver);
        host->SetQuietStart(quiet);
        host->SetPrompter(&prompter);
        window = std::make_unique<MainWindow>(*form, *host);
        // Every OpenScore call on the window goes through OpenScoreFile with the window's loader,
        // so each test opens scores the way the program does.
        window->SetScoreOpener([this](const std::string& path) {
            OpenScoreFile(*form, *host, path, LoadScoreForWindow(*host));
        });
        window->PlaceAtDesignSize();
        if (size.isValid()) {
            window->PlaceAtSize(size);
        }
        window->show();
    }
    ~UseWindow() {
        window.reset();
        host.reset();
    }
    QString Text(const char* name) const {
        auto* label = window->findChild<QLabel*>(name);
        // A missing label gives the text "<missing name>", so a wrong name fails the comparison
        // with the name in the message rather than dereferencing null.
        return label != nullptr ? label->text() : QStringLiteral("<missing %1>").arg(name);
    }
    PictureBox* Picture() const { return window->findChild<PictureBox*>("Picture2"); }
    // Returns the 0-based piano key indices the judge is waiting for now.
    std::vector<int> ExpectedKeys() const {
        std::vector<int> keys;
        for (const auto& slot : form->run.ExpectedNotes) {
            // A slot counts only when both of its fields are non-negative; the key index is its
            // first field.
            if (slot[0] >= 0 && slot[1] >= 0) {
                keys.push_back(slot[0]);
            }
        }
        return keys;
    }
};

/// Share of the picture's pixels that are (nearly) black, sampled.
double BlackShare(const QImage& image) {
    // Every third pixel in each direction is sampled, about one ninth of the picture: a 300×300
    // grab gives 100×100 = 10000 samples. A grey level under 40 counts as black.
    int black = 0, all = 0;
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3) {
            black += qGray(image.pixel(x, y)) < 40;
            ++all;
        }
    }
    // An empty grab counts as all black, so the later "under 0.3" checks fail on it.
    return all > 0 ? static_cast<double>(black) / all : 1.0;
}

/// Clicks, as the user would, a label inside each modal dialog that comes up (by the dialog's
/// name). Modal dialogs run event loops of their own, so this watches from a timer.
struct DialogClicker {
    // A dialog is matched by objectName, and the widget clicked inside it is found by its own
    // name.
    std::vector<std::pair<QString, QString>> targets; ///< dialog name, label name
    std::vector<QString> clicked;
    QTimer timer;
    explicit DialogClicker(std::vector<std::pair<QString, QString>> t) : targets(std::move(t)) {
        // Modal dialogs block the test's own code, so polling every 30 ms from a timer is how the
        // clicks reach them.
        timer.setInterval(30);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr || !modal->isVisible()) {
                return;
            }
            for (const auto& [dialog, label] : targets) {
                // Once as many clicks have been made as there are targets, nothing more is
                // clicked, even if a dialog stays up.
                if (modal->objectName() != dialog || clicked.size() >= targets.size()) {
                    continue;
                }
                if (auto* target = modal->findChild<QWidget*>(label)) {
                    clicked.push_back(dialog);
                    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->rect().center());
                    // Only one click per tick; the next dialog is handled on a later tick once it
                    // is the active modal widget.
                    return;
                }
            }
        });
        timer.start();
    }
};

TEST(WindowUse, NormalStartShowsTheScoreOnItsPictureNotBlack) {
    // As the program starts with a score on its command line: the score opens while the splash is up.
    UseWindow w(false);
    DialogClicker clicker({{"frmSplash", "lblClose"}, {"frmMidi", "lblOK"}});
    // A zero-delay single shot runs only once the event loop turns, so the open happens while the
    // splash is already up.
    QTimer::singleShot(0, w.window.get(), [&] { w.window->OpenScore(kScale); });
    ASSERT_TRUE(WaitFor([&] {
        // Both clicks must have been made and no modal must still be showing, so neither dialog is
        // left open.
        return clicker.clicked.size() == 2 && QApplication::activeModalWidget() == nullptr;
    })) << "the splash and the device dialog did not come and go";
    ASSERT_TRUE(w.form->Activated);
    ASSERT_TRUE(w.form->ScoreLoaded);
    Pause(400); // several run-timer ticks replay the view
    const QImage shot = w.Picture()->grab().toImage();
    shot.save(SCORVIA_BINARY_DIR "/gui-normal-start.png");
    EXPECT_LT(BlackShare(shot), 0.3) << "the score area is black";
    // The picture's corner holds the grey background expected for a shown score.
    EXPECT_EQ(w.host->Picture2Image().pixelColor(3, 3), QColor(0xC0, 0xC0, 0xC0));
}

TEST(WindowUse, AWholeRunPlayedOnTheComputerKeyboardCountsEveryNote) {
    // No MIDI keyboard at all: the loopback system has outputs only.
    UseWindow w(true, 0);
    ASSERT_TRUE(WaitFor([&] { return w.form->Activated; }));
    w.window->OpenScore(kScale);
    ASSERT_TRUE(w.form->ScoreLoaded);
    // The time accuracy window at the end is closed as the player would.
    bool rated = false;
    QTimer watch;
    watch.setInterval(20);
    // The time dialog is modal, so it is closed from a timer; accept() stands in for the player's
    // button press.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != nullptr && modal->objectName() == "frmTime" && modal->isVisible()) {
            rated = true;
            static_cast<QDialog*>(modal)->accept();
        }
    });
    watch.start();

    w.window->ToolbarAction("START")->trigger();
    ASSERT_TRUE(w.form->run.RunActive);
    int played = 0;
    // Twenty chords is a cap so a run that never ends cannot loop forever; the loop also stops
    // when the run ends or nothing is expected.
    for (int chord = 0; chord < 20 && w.form->run.RunActive; ++chord) {
        const std::vector<int> keys = w.ExpectedKeys();
        if (keys.empty()) {
            break;
        }
        for (int k : keys) {
            // k + 21 turns the 0-based key index into a MIDI note number, key 0 being note 21.
            // KeyOf returns 0 when the note lies outside the keys the current base reaches.
            char c = ComputerKeyboard::KeyOf(k + 21, w.form->KeyboardBase);
            ASSERT_NE(c, 0) << "key " << k << " is out of the computer keyboard's reach";
            QTest::keyPress(w.window.get(), Qt::Key(c));
            ++played;
        }
        // All of a chord's keys go down before any is released, then are held for 60 ms so the
        // judge sees them together.
        Pause(60);
        for (int k : keys) {
            QTest::keyRelease(w.window.get(), Qt::Key(ComputerKeyboard::KeyOf(k + 21, w.form->KeyboardBase)));
        }
        // The 120 ms after the release lets the run move on to the next expected chord before
        // ExpectedKeys is read again.
        Pause(120);
        if (chord == 0) {
            // While a key is down the piano draws it pressed; released, it is up again.
            EXPECT_EQ(w.form->piano.key[static_cast<std::size_t>(keys.front())].Value, 0);
        }
    }
    ASSERT_TRUE(WaitFor([&] { return rated; })) << "the run did not end";
    // Eight presses in all, one per note of the scale, and every one must be judged correct.
    EXPECT_EQ(played, 8);
    EXPECT_EQ(w.Text("lblCorrect"), "8");
    EXPECT_EQ(w.Text("lblWrong"), "0");
    EXPECT_EQ(w.Text("lblNotesPlayed"), "8");
    // After the run the piano button is there again for the next one.
    EXPECT_TRUE(w.window->ToolbarAction("PIANO")->isEnabled());
}

TEST(WindowUse, OctaveKeysMoveTheComputerKeyboardAndThePianoClicksReachTheJudge) {
    UseWindow w(true, 0);
    ASSERT_TRUE(WaitFor([&] { return w.form->Activated; }));
    w.window->OpenScore(kScale);
    // '=' moves the base up 12 and '-' down 12: 60 after one '=' means it started at 48, and two
    // '-' give 60 - 24 = 36.
    QTest::keyClick(w.window.get(), Qt::Key_Equal);
    EXPECT_EQ(w.form->KeyboardBase, 60);
    QTest::keyClick(w.window.get(), Qt::Key_Minus);
    QTest::keyClick(w.window.get(), Qt::Key_Minus);
    EXPECT_EQ(w.form->KeyboardBase, 36);
    // The base goes back up to 48, its value before the test.
    QTest::keyClick(w.window.get(), Qt::Key_Equal);

    // A click on the piano's key of the first expected note counts as that note played.
    w.window->ClickToolbar("PIANO");
    w.window->ToolbarAction("START")->trigger();
    ASSERT_TRUE(w.form->run.RunActive);
    const std::vector<int> keys = w.ExpectedKeys();
    ASSERT_EQ(keys.size(), 1u);
    ASSERT_TRUE(WaitFor([&] { return w.window->findChild<QWidget*>("fraPianoBase")->isVisible(); }));
    QWidget* key = nullptr;
    // Piano keys share the object name "key" and are told apart by their Index property, which
    // matches the judge's key index.
    for (QWidget* k : w.window->findChildren<QWidget*>("key")) {
        if (k->property("Index").toInt() == keys.front()) {
            key = k;
        }
    }
    ASSERT_NE(key, nullptr);
    // The press lands near the key's lower edge, 5 pixels up from the bottom and halfway across.
    QTest::mousePress(key, Qt::LeftButton, Qt::NoModifier, QPoint(key->width() / 2, key->height() - 5));
    Pause(60);
    QTest::mouseRelease(key, Qt::LeftButton, Qt::NoModifier, QPoint(key->width() / 2, key->height() - 5));
    EXPECT_TRUE(WaitFor([&] { return w.Text("lblCorrect") == "1"; })) << w.Text("lblCorrect").toStdString();
    // START also stops a running run, so a second trigger ends it.
    w.window->ToolbarAction("START")->trigger();
    EXPECT_FALSE(w.form->run.RunActive);
}

TEST(WindowUse, AFailedOpenKeepsTheScoreAndItsRange) {
    UseWindow w;
    ASSERT_TRUE(WaitFor([&] { return w.form->Activated; }));
    w.window->OpenScore(kScale);
    ASSERT_TRUE(w.form->ScoreLoaded);
    const std::string start = w.form->lblMeasStart.text, end = w.form->lblMeasEnd.text;
    QTemporaryDir dir;
    // A file with an .mxl name whose bytes are not a zip archive.
    const QString notZip = dir.filePath("broken.mxl");
    {
        QFile f(notZip);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("this is no zip archive");
    }
    struct Case {
        QString path;
        const char* says;
        LoadErrorCode code;
    } cases[] = {
        {dir.filePath("missing.musicxml"), "cannot find", LoadErrorCode::NotFound},
        {notZip, "compressed score", LoadErrorCode::BadArchive},
        {SCORVIA_SOURCE_DIR "/tests/ui/window_use_test.cpp", "not a MusicXML score",
         LoadErrorCode::ParseError},
    };
    for (const Case& c : cases) {
        // The lists are cleared so each case must produce exactly one box of its own.
        w.prompter.shown.clear();
        w.prompter.details.clear();
        w.window->OpenScore(c.path);
        ASSERT_EQ(w.prompter.shown.size(), 1u) << c.path.toStdString();
        EXPECT_NE(w.prompter.shown[0].find(c.says), std::string::npos) << w.prompter.shown[0];
        // The detail names the code as its integer value, e.g. "Error Code: " followed by
        // static_cast<int>(code).
        EXPECT_NE(w.prompter.details[0].find("Error Code: " + std::to_string(static_cast<int>(c.code))),
                  std::string::npos)
            << w.prompter.details[0];
        // The score that was loaded is still loaded, shown, named and ranged as before.
        EXPECT_TRUE(w.form->ScoreLoaded);
        EXPECT_TRUE(w.form->ScoreShown);
        EXPECT_EQ(w.Text("lblScoreName"), "scale");
        EXPECT_EQ(w.form->lblMeasStart.text, start);
        EXPECT_EQ(w.form->lblMeasEnd.text, end);
        EXPECT_TRUE(w.window->ToolbarAction("START")->isEnabled());
        // The picture still shows the loaded score's grey background, not an empty or cleared
        // view.
        EXPECT_EQ(w.host->Picture2Image().pixelColor(3, 3), QColor(0xC0, 0xC0, 0xC0));
    }
}

TEST(WindowUse, AMissingStartScoreIsReportedNotReplacedByTheLevelFile) {
    UseWindow w;
    ASSERT_TRUE(WaitFor([&] { return w.form->Activated; }));
    // The path's folder does not exist; the message must name the file, and no other score may be
    // loaded in its place.
    w.window->OpenScore("/nonexistent/folder/etude.musicxml");
    ASSERT_EQ(w.prompter.shown.size(), 1u);
    EXPECT_NE(w.prompter.shown[0].find("etude.musicxml"), std::string::npos) << w.prompter.shown[0];
    EXPECT_FALSE(w.form->ScoreLoaded);
    EXPECT_NE(w.Text("lblScoreName"), "etude");
}

/// The centre of note i's hit box in Picture2's pixels (the view at the top).
QPoint NoteCentre(const Form1& f, int i) {
    const NoteRecord& n = f.score.Notes[static_cast<std::size_t>(i)];
    return {(n.HitLeft + n.HitRight) / 2, (n.HitTop + n.HitBottom) / 2};
}

TEST(WindowUse, ClickingANoteNamesAndSoundsItAndArmedClicksSetTheRange) {
    UseWindow w;
    ASSERT_TRUE(WaitFor([&] { return w.form->Activated; }));
    w.window->OpenScore(kScale);
    ASSERT_TRUE(w.form->ScoreShown);
    PictureBox* picture = w.Picture();
    // Counting the messages already sent lets the checks below look only at what the click sends.
    const std::size_t sentBefore = w.driver->SentMessages().size();
    // Index 2 is the scale's third note, an E; as MIDI note 64 it is E4.
    const QPoint third = NoteCentre(*w.form, 2);
    QTest::mousePress(picture, Qt::LeftButton, Qt::NoModifier, third);
    // The name is shown only while the button is down; the release hides it again.
    EXPECT_TRUE(w.form->overlay.noteShown);
    EXPECT_EQ(w.form->overlay.noteName, "E");
    const QImage held = picture->grab().toImage();
    held.save(SCORVIA_BINARY_DIR "/gui-pointed-note.png");
    QTest::mouseRelease(picture, Qt::LeftButton, Qt::NoModifier, third);
    EXPECT_FALSE(w.form->overlay.noteShown);
    // A note-on of E4 while held and its note-off at the release.
    const auto sent = w.driver->SentMessages();
    ASSERT_GE(sent.size(), sentBefore + 2);
    EXPECT_EQ(sent[sentBefore].bytes[1], 64);
    // The high nibble of the status byte gives the message type regardless of channel: 0x90 is
    // note-on and 0x80 is note-off.
    EXPECT_EQ(sent[sentBefore].bytes[0] & 0xF0, 0x90);
    EXPECT_EQ(sent[sentBefore + 1].bytes[0] & 0xF0, 0x80);
    EXPECT_EQ(w.form->lblMeasStart.text, "1") << "an unarmed click leaves the range alone";

    // Start armed, then the third note: the range starts there.
    QTest::mouseClick(w.window->findChild<QLabel*>("lblStartMeas"), Qt::LeftButton);
    EXPECT_TRUE(w.form->ArmStart);
    QTest::mouseClick(picture, Qt::LeftButton, Qt::NoModifier, NoteCentre(*w.form, 2));
    EXPECT_FALSE(w.form->ArmStart);
    // The range starts at the note's start time, and the label shows that note's measure number.
    EXPECT_EQ(w.form->score.range.RangeStartOrdinal, w.form->score.Notes[2].StartTime);
    EXPECT_EQ(w.Text("lblMeasStart").toStdString(), std::to_string(w.form->score.Notes[2].MeasureNumber));
    // The run now begins at that note.
    w.window->ToolbarAction("START")->trigger();
    ASSERT_TRUE(w.form->run.RunActive);
    // With the range starting there, the run's first expected key is that note's key alone.
    EXPECT_EQ(w.ExpectedKeys(), std::vector<int>{w.form->score.Notes[2].KeyIndex});
    w.window->ToolbarAction("START")->trigger();
}

TEST(WindowUse, TheHelpPageComesAndASecondPressReturnsToTheScore) {
    UseWindow w;
    ASSERT_TRUE(WaitFor([&] { return w.form->Activated; }));
    w.window->OpenScore(kScale);
    w.window->ClickToolbar("HELP");
    EXPECT_TRUE(w.form->HelpShown);
    EXPECT_FALSE(w.form->ScoreShown);
    const QImage help = w.Picture()->grab().toImage();
    help.save(SCORVIA_BINARY_DIR "/gui-help.png");
    w.window->ClickToolbar("HELP");
    EXPECT_FALSE(w.form->HelpShown);
    EXPECT_TRUE(w.form->ScoreShown);
    Pause(300);
    const QImage back = w.Picture()->grab().toImage();
    // The help page and the returned score must look different, and the score must not come back
    // black.
    EXPECT_NE(help, back);
    EXPECT_LT(BlackShare(back), 0.3);
}

TEST(WindowUse, TheTempoBarsUpArrowRaisesTheTempo) {
    UseWindow w;
    ASSERT_TRUE(WaitFor([&] { return w.form->Activated; }));
    auto* bar = w.window->findChild<QScrollBar*>("VScroll1");
    ASSERT_NE(bar, nullptr);
    const int before = std::stoi(w.form->txtTempo.text);
    // The bar is inverted: stepping its value down, as the up arrow does, raises the tempo.
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub); // the up arrow
    EXPECT_GT(std::stoi(w.form->txtTempo.text), before);
    bar->triggerAction(QAbstractSlider::SliderToMinimum); // the thumb at the top
    // With the thumb at the bar's minimum the tempo reads 260.
    EXPECT_EQ(w.form->txtTempo.text, "260");
}

} // namespace
} // namespace scorvia

namespace scorvia {
namespace {

TEST(WindowUse, TheWheelKeysDragAndSliderScrollTheScoreOutsideARun) {
    UseWindow w;
    ASSERT_TRUE(WaitFor([&] { return w.form->Activated; }));
    // This score is longer than the view, which the next assertion checks, so there is room to
    // scroll.
    w.window->OpenScore(SCORVIA_SOURCE_DIR "/library/Grade 3/minuet_in_g.xml");
    ASSERT_TRUE(w.form->ScoreShown);
    const float most = MaxScrollOffset(*w.form);
    ASSERT_GT(most, 0.0f) << "the score fits the view: nothing to scroll";
    PictureBox* picture = w.Picture();
    // The picture is copied now so later frames can be compared with the view at the top.
    const QImage top = w.host->Picture2Image().copy();

    // The wheel, one notch down.
    QWheelEvent wheel(QPointF(100, 100), picture->mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(picture, &wheel);
    const float afterWheel = w.form->view.ScrollOffset;
    EXPECT_GT(afterWheel, 0.0f);
    EXPECT_NE(w.host->Picture2Image(), top) << "the view did not move";
    EXPECT_GT(w.form->imgVSlide.top, 0) << "the slider thumb did not follow";

    // Keys: End, Home, Page Down, the arrows.
    QTest::keyClick(w.window.get(), Qt::Key_End);
    // End goes to the largest offset; Page Down from there stays clamped to it.
    EXPECT_FLOAT_EQ(w.form->view.ScrollOffset, most);
    QTest::keyClick(w.window.get(), Qt::Key_PageDown);
    EXPECT_FLOAT_EQ(w.form->view.ScrollOffset, most) << "never past the end";
    QTest::keyClick(w.window.get(), Qt::Key_Home);
    EXPECT_FLOAT_EQ(w.form->view.ScrollOffset, 0.0f);
    EXPECT_EQ(w.form->imgVSlide.top, 0);
    QTest::keyClick(w.window.get(), Qt::Key_PageDown);
    const float page = w.form->view.ScrollOffset;
    // One page moves further than one wheel notch.
    EXPECT_GT(page, afterWheel);
    QTest::keyClick(w.window.get(), Qt::Key_Up);
    EXPECT_LT(w.form->view.ScrollOffset, page);
    QTest::keyClick(w.window.get(), Qt::Key_Home);

    // Dragging the score up brings later measures into view.
    QTest::mousePress(picture, Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
    // Ten moves from y 290 up to 200 with the button held drag the score 100 pixels up.
    for (int y = 290; y >= 200; y -= 10) {
        QMouseEvent move(QEvent::MouseMove, QPointF(300, y), picture->mapToGlobal(QPointF(300, y)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(picture, &move);
    }
    QTest::mouseRelease(picture, Qt::LeftButton, Qt::NoModifier, QPoint(300, 200));
    EXPECT_GT(w.form->view.ScrollOffset, 0.0f);

    // The slider's thumb dragged to the bottom of its track shows the end.
    QWidget* thumb = w.window->findChild<QWidget*>("imgVSlide");
    ASSERT_NE(thumb, nullptr);
    ASSERT_TRUE(thumb->isVisible());
    QTest::mousePress(thumb, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    // The move goes far below the thumb's track; the offset is clamped to its largest value, so
    // this shows the end.
    QMouseEvent down(QEvent::MouseMove, QPointF(5, 2000), thumb->mapToGlobal(QPointF(5, 2000)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(thumb, &down);
    EXPECT_FLOAT_EQ(w.form->view.ScrollOffset, most);

    // A run moves the view itself: the keys leave it alone then.
    w.window->ToolbarAction("START")->trigger();
    ASSERT_TRUE(w.form->run.RunActive);
    // During a run the keys do nothing, so End must leave the run's own offset unchanged.
    const float during = w.form->view.ScrollOffset;
    QTest::keyClick(w.window.get(), Qt::Key_End);
    EXPECT_FLOAT_EQ(w.form->view.ScrollOffset, during);
    w.window->ToolbarAction("START")->trigger();
}

TEST(WindowUse, AtEightHundredBySixHundredThePanelAndPianoFitAndTheHiddenPianoLeavesNoStrip) {
    UseWindow w(true, 1, QSize(800, 600));
    ASSERT_TRUE(WaitFor([&] { return w.form->Activated; }));
    w.window->OpenScore(kScale);
    QWidget* area = w.window->FormArea();
    QWidget* panel = w.window->findChild<QWidget*>("fraPanel");
    // Each named part must lie wholly inside the form area at 800×600; contains() fails even when
    // a single pixel is cut off.
    const QRect inArea = area->rect();
    for (const char* name : {"fraScores", "fraTitle", "fraOptions", "lblQuit", "lblCorrect", "txtTempo"}) {
        QWidget* part = w.window->findChild<QWidget*>(name);
        ASSERT_NE(part, nullptr) << name;
        const QRect r(part->mapTo(area, QPoint(0, 0)), part->size());
        EXPECT_TRUE(inArea.contains(r)) << name << " is cut off";
    }
    // The piano slides up onto the panel's top edge: all of it in view, nothing of the panel covered.
    w.window->ClickToolbar("PIANO");
    QWidget* piano = w.window->findChild<QWidget*>("fraPianoBase");
    QWidget* keys = w.window->findChild<QWidget*>("fraPiano");
    // The piano slides in over time, so the wait, up to 15 seconds, lasts until the form's own
    // layout puts the piano's bottom at or above the panel's top.
    ASSERT_TRUE(WaitFor(
        [&] { return w.form->fraPianoBase.top + w.form->fraPianoBase.height <= w.form->fraPanel.top; },
        15000));
    // The extra 200 ms lets the widgets reach the position the form already holds before their
    // geometry is read.
    Pause(200);
    const QRect pianoRect(piano->mapTo(area, QPoint(0, 0)), piano->size());
    const QRect keysRect(keys->mapTo(area, QPoint(0, 0)), keys->size());
    EXPECT_LE(pianoRect.bottom(), panel->geometry().top()) << "the piano covers the panel";
    EXPECT_TRUE(inArea.contains(keysRect)) << "the piano is cut off";
    w.window->grab().save(SCORVIA_BINARY_DIR "/gui-800x600-piano.png");
    // Hidden again: wholly out of view.
    w.window->ClickToolbar("PIANO");
    // Sliding out is also animated; only a piano no longer visible counts as fully hidden.
    ASSERT_TRUE(WaitFor([&] { return !piano->isVisible(); }, 15000)) << "a strip of keys stays in view";
}

/// WCAG contrast ratio of two colours.
double Contrast(QColor a, QColor b) {
    // Relative luminance: each sRGB channel is linearised, then weighted 0.2126, 0.7152 and
    // 0.0722.
    const auto lum = [](QColor c) {
        const auto ch = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * ch(c.redF()) + 0.7152 * ch(c.greenF()) + 0.0722 * ch(c.blueF());
    };
    const double la = lum(a), lb = lum(b);
    // The lighter colour goes on top, so the ratio runs from 1 for equal colours to 21 for black
    // on white: (1 + 0.05) / (0 + 0.05) = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(WindowUse, MessageTextIsReadable) {
    UseWindow w;
    ASSERT_TRUE(WaitFor([&] { return w.form->Activated; }));
    // A message box of the window, as the window's styles paint it.
    QMessageBox box(w.window.get());
    box.setText("The score could not be opened.");
    box.show();
    // Processing events lets the box lay out and paint before it is grabbed.
    QApplication::processEvents();
    const QImage shot = box.grab().toImage();
    QLabel* text = nullptr;
    for (QLabel* l : box.findChildren<QLabel*>()) {
        if (l->text().startsWith("The score")) {
            text = l;
        }
    }
    ASSERT_NE(text, nullptr);
    const QColor fore = text->palette().color(text->foregroundRole());
    // The corner pixel of the grabbed box is taken as the background the text is drawn on.
    const QColor back = shot.pixelColor(2, 2);
    // 4.5 is the WCAG minimum contrast for normal-size text.
    EXPECT_GE(Contrast(fore, back), 4.5) << fore.name().toStdString() << " on " << back.name().toStdString();
    box.close();
}

} // namespace
} // namespace scorvia

namespace scorvia {
namespace {

TEST(WindowUse, PressingAnOrnamentSignShowsItsCloseUpUntilTheRelease) {
    UseWindow w;
    ASSERT_TRUE(WaitFor([&] { return w.form->Activated; }));
    // ServerBase is set to the fixtures folder before the score opens.
    w.form->ServerBase = SCORVIA_SOURCE_DIR "/tests/cli/fixtures";
    w.window->OpenScore(SCORVIA_SOURCE_DIR "/tests/cli/fixtures/turn_score.musicxml");
    ASSERT_TRUE(w.form->ScoreShown);
    const InsertRecord* turn = nullptr;
    for (const InsertRecord& r : w.form->score.Inserts) {
        // An insert with one or more realized notes is the turn; if there are several, the last
        // one is used.
        if (r.InsertNoteCount > 0) {
            turn = &r;
        }
    }
    ASSERT_NE(turn, nullptr) << "the realization was not read";
    const QPoint sign((turn->BoxLeft + turn->BoxRight) / 2, (turn->BoxTop + turn->BoxBottom) / 2);
    const QImage before = w.host->Picture2Image().copy();
    PictureBox* picture = w.Picture();
    // While the button is down over the sign, overlay.closeUpInsert holds a non-negative insert
    // index and the close-up is drawn into the picture.
    QTest::mousePress(picture, Qt::LeftButton, Qt::NoModifier, sign);
    EXPECT_GE(w.form->overlay.closeUpInsert, 0);
    const QImage shown = w.host->Picture2Image().copy();
    shown.save(SCORVIA_BINARY_DIR "/gui-close-up.png");
    EXPECT_NE(shown, before) << "no close-up was drawn";
    // The close-up's white frame lies above and left of the sign: a point inside its top-left corner.
    EXPECT_EQ(shown.pixelColor(turn->BoxLeft - 153, turn->BoxTop - 85), QColor(Qt::white));
    QTest::mouseRelease(picture, Qt::LeftButton, Qt::NoModifier, sign);
    // -1 means no close-up, and the picture must match the frame taken before the press pixel for
    // pixel.
    EXPECT_EQ(w.form->overlay.closeUpInsert, -1);
    EXPECT_EQ(w.host->Picture2Image(), before) << "the close-up stayed after the release";
}

} // namespace
} // namespace scorvia
