#include "app/score_loader.h"
#include "state/colours.h"

#include "layout/layout_pass.h"
#include "model/note_reader.h"

#include <cctype>
#include <filesystem>

namespace scorvia {

using namespace colours;
namespace {

/// The reader's window effects on the window state.
class FormReaderObserver : public ReaderObserver {
public:
    FormReaderObserver(Form1& form, WindowHost* host) : m_form(form), m_host(host) {}

    void ReaderStarted() override {
        m_form.Enabled = false;
        m_form.BusyPointer = true;
        m_form.engraving.BeatUnit.assign(1, 'q'); // "q"; assigning the literal trips a GCC 12 warning
        m_form.engraving.BeatUnitDotted = false;
        m_form.engraving.ScoreTempo = 0;
        m_form.Timer1.enabled = false;
        m_form.Timer2.enabled = false;
    }
    void ProgressRange(std::int32_t last) override {
        m_form.ProgressValue = 0;
        m_form.ProgressMax = last;
    }
    void ProgressStep(std::int32_t position) override {
        m_form.ProgressValue = position;
        if (m_host) {
            m_host->ShowProgress();
        }
        m_form.BusyPointer = true;
    }
    void ReaderFinished() override {
        m_form.ProgressBar1.visible = false;
        m_form.Timer1.enabled = true;
        m_form.Timer2.enabled = true;
        m_form.Enabled = true;
        m_form.BusyPointer = false;
    }

private:
    Form1& m_form;
    WindowHost* m_host;
};

// A score the directory chose: an address on a server, or a file below a library's "xml" folder.
bool IsDirectoryScore(const std::string& path) {
    return IsRemoteAddress(path) || path.find("/xml/") != std::string::npos;
}

/// The window after a failed load: the user can start over.
void EnableAfterFailure(Form1& form) {
    form.CanQuit = true;
    for (Control* c :
         {&form.imgStart, &form.imgPlayMusic, &form.imgOptions, &form.Image6, &form.imgMode, &form.imgStat}) {
        c->enabled = true;
    }
    form.imgStart.picture = ImageId::Start;
    form.imgPlayMusic.picture = ImageId::Play;
    form.imgOptions.picture = ImageId::Options;
    form.imgMode.picture = ImageId::Mode;
    form.imgStat.picture = ImageId::Stats;
    form.run.Stopped = true;
    // Not left busy: the pointer and the progress bar would otherwise stay until the next load.
    form.BusyPointer = false;
    form.ProgressBar1.visible = false;
}

} // namespace

std::string EffectiveServerBase(const Form1& form) {
    return form.ServerBase.empty() ? form.AppPath : form.ServerBase;
}

std::string LevelFilePath(const Form1& form) {
    std::string name = "Sight";
    name += std::to_string(form.LevelNumber);
    name += ".xml";
    return (std::filesystem::path(form.AppPath) / "sight" / name).string();
}

void ReadLoadedScore(Form1& form, DocumentSource& source, WindowHost* host) {
    if (host) {
        host->ClearPicture(form.Picture1.backColour);
    }
    ReaderSettings settings;
    settings.ServerBase = EffectiveServerBase(form);
    settings.AppPath = form.AppPath;
    settings.TraceEnabled = form.TraceEnabled;
    settings.TwipsPerPixel = form.TwipsPerPixel;
    FormReaderObserver observer(form, host);
    // The layout the file leaves out is filled in first, so that the reader and the engraving
    // both see the same note places and system breaks.
    if (form.score.Document) {
        LayOutScore(*form.score.Document);
    }
    static const pugi::xml_document kEmpty;
    SortNotesEX(form.score.Document ? *form.score.Document : kEmpty, form.score, form.score.range, settings,
                source, &observer);
    form.Picture1.backColour = kScoreBackground;
    // The first engraving of the whole score sets the tempo box from the score's own tempo.
    form.ApplyScoreTempo = true;
    if (host) {
        host->DrawMusic(true);
    }
    form.ScoreShown = true;
}

LoadError LoadNextLevel(Form1& form, ScoreLoaderServices& services) {
    // Only an address on the network needs the network; a local file loads offline. Online means
    // that the server answered: a server that sends nothing is reported like a missing
    // connection, before anything changes.
    const auto offline = [&] {
        services.host.prompter().MessageBox("Unable to establish an Internet Connection", "Connection Status",
                                            PromptButtons::Ok, PromptIcon::Warning);
        return LoadError{LoadErrorCode::NoConnection, "Unable to establish an Internet Connection"};
    };
    if (IsRemoteAddress(form.FilePath) && !services.connection.IsConnected()) {
        return offline();
    }
    const FetchResult fetched = services.source.Fetch(form.FilePath);
    if (fetched.status == FetchStatus::NoAnswer) {
        return offline();
    }
    LoadedDocument loaded = ParseFetchedDocument(fetched, true, form.FilePath);
    // A score of the directory that the server no longer has is replaced by the local level file.
    // A file of this computer that is not there is reported instead: the level file shown under
    // its name would pass for the score the player chose.
    if (!loaded && loaded.error.code == LoadErrorCode::NotFound && IsDirectoryScore(form.FilePath)) {
        const std::int16_t level =
            form.LevelNumber < 21 ? 1 : static_cast<std::int16_t>(form.LevelNumber - 20);
        Form1 probe;
        probe.AppPath = form.AppPath;
        probe.LevelNumber = level;
        loaded = LoadMusicXml(services.source, LevelFilePath(probe), true);
        form.LevelNumber = level;
    }
    if (!loaded) {
        // The score that was loaded before stays loaded.
        EnableAfterFailure(form);
        return loaded.error;
    }
    form.ScoreLoaded = false;
    form.ProgressBar1.visible = true;
    form.imgMode.picture = ImageId::ModeBusy;
    form.imgStat.picture = ImageId::StatsDisabled;
    form.BusyPointer = true;

    form.score.Document = std::move(loaded.document);
    form.lblPage.text = std::to_string(form.LevelNumber);
    form.BusyPointer = false;
    form.view.FollowOffset = 0;
    form.run.FollowTarget = 0;
    form.view.ScrollOffset = 0;
    form.LastDragY = 0;
    form.PointedMeasure = 0;
    form.score.range.FirstMeasureNumber = 1;
    form.engraving.ViewTop = 0;
    form.ScoreLoaded = true;
    ReadLoadedScore(form, services.source, &services.host);
    return {};
}

} // namespace scorvia
