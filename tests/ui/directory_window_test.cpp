// The directory window over the bundled library in the real main window: the toolbar's directory
// button opens it, a title is picked and the score is engraved.

#include "midi/loopback/loopback_driver.h"
#include "state/form1.h"
#include "ui/app_host.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include "gui_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace scorvia {
namespace {

// Every message box text is recorded and answered with Ok, so a message raised during loading
// neither blocks the run nor goes unseen: it shows in the failure output of the empty-check below.
struct ScriptedPrompter : Prompter {
    std::vector<std::string> shown;
    PromptAnswer MessageBox(const std::string& text, const std::string&, PromptButtons, PromptIcon) override {
        shown.push_back(text);
        return PromptAnswer::Ok;
    }
};

// The iterator walks every item at every depth. An item matches on the key stored under
// Qt::UserRole in column 0, not on its visible text. If nothing matches, the result is nullptr.
QTreeWidgetItem* FindNode(QTreeWidget* tree, const QString& key) {
    QTreeWidgetItemIterator it(tree);
    for (; *it != nullptr; ++it) {
        if ((*it)->data(0, Qt::UserRole).toString() == key) {
            return *it;
        }
    }
    return nullptr;
}

TEST(DirectoryWindow, PickingAScoreOfTheBundledLibraryEngravesIt) {
    App();
    auto form = std::make_unique<Form1>();
    form->AppPath = SCORVIA_APP_DIR; // the bundled library is its xml folder
    ScriptedPrompter prompter;
    AppHost host(*form, std::make_shared<LoopbackMidiDriver>(1, 1));
    host.SetQuietStart(true);
    host.SetPrompter(&prompter);
    MainWindow window(*form, host);
    window.PlaceAtDesignSize();
    window.show();
    // Nothing else is clicked until the form reports Activated, or the default 5 s run out.
    ASSERT_TRUE(WaitFor([&] { return form->Activated; }));

    // The dialog is modal: it is driven from the event loop it runs.
    struct Seen {
        bool dialog = false;
        QString captionAfterComposer, caption;
        bool okAfterGrade = true, okAfterTitle = false;
        int topLevel = 0;
        QString rootText;
    } seen;
    // ClickToolbar("DIRECTORY") opens a modal dialog that returns only when closed, so the checks
    // run from this 20 ms timer inside the dialog's own event loop. The dialog is found by object
    // name, seen.dialog stops the handler from running twice, and ok->click() closes the dialog,
    // which lets ClickToolbar return.
    QTimer driver;
    driver.setInterval(20);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || modal->objectName() != "frmInet" || seen.dialog) {
            return;
        }
        seen.dialog = true;
        auto* tree = modal->findChild<QTreeWidget*>("trvDir");
        auto* ok = modal->findChild<QPushButton*>("cmdOK");
        ASSERT_NE(tree, nullptr);
        ASSERT_NE(ok, nullptr);
        seen.topLevel = tree->topLevelItemCount();
        seen.rootText = tree->topLevelItem(0)->text(0);
        // The expectations below require that a grade node G11 leaves OK disabled and that only
        // the title T111 enables it.
        tree->setCurrentItem(FindNode(tree, "G11"));
        seen.okAfterGrade = ok->isEnabled();
        tree->setCurrentItem(FindNode(tree, "T111"));
        seen.okAfterTitle = ok->isEnabled();
        seen.caption = modal->windowTitle();
        // Scrolling and processing events first makes the saved picture show the selected title.
        tree->scrollToItem(FindNode(tree, "T111"));
        QApplication::processEvents();
        modal->grab().save(SCORVIA_BINARY_DIR "/gui-directory-dialog.png");
        ok->click();
    });
    driver.start();
    window.ClickToolbar("DIRECTORY");
    driver.stop();

    ASSERT_TRUE(seen.dialog);
    EXPECT_EQ(seen.topLevel, 1);
    EXPECT_EQ(seen.rootText, "Directory 4.0.0");
    EXPECT_FALSE(seen.okAfterGrade);
    EXPECT_TRUE(seen.okAfterTitle);
    EXPECT_EQ(seen.caption, "Directory - Morning Walk, Scorvia");
    EXPECT_TRUE(prompter.shown.empty()) << prompter.shown.front();
    EXPECT_TRUE(form->ScoreLoaded);
    EXPECT_EQ(form->FilePath, std::string(SCORVIA_APP_DIR) + "/xml/Grade 1/morning_walk.xml");
    EXPECT_GT(form->score.NoteCount, 30);
    EXPECT_TRUE(window.ToolbarAction("START")->isEnabled());

    // The engraved score is on the grey picture, with dark notes on it.
    WaitFor([] { return false; }, 300);
    const QImage& shown = host.Picture2Image();
    // Every second pixel on every second row is sampled, and a gray level under 60 counts as dark.
    // More than 500 dark samples means notes were drawn on the grey picture.
    int dark = 0;
    for (int y = 0; y < shown.height(); y += 2) {
        for (int x = 0; x < shown.width(); x += 2) {
            dark += qGray(shown.pixel(x, y)) < 60;
        }
    }
    EXPECT_GT(dark, 500);
    EXPECT_TRUE(window.grab().save(SCORVIA_BINARY_DIR "/gui-directory.png"));
}

} // namespace
} // namespace scorvia
