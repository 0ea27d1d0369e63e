#include "cli/engrave_commands.h"

#include "app/engrave_score.h"
#include "cli/notes_command.h"
#include "cli/output_file.h"
#include "engrave/display_list_text.h"
#include "engrave/replay.h"
#include "state/colours.h"
#include "state/form1.h"
#include "ui/qt_canvas.h"

#include <QGuiApplication>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

namespace scorvia::cli {

namespace {

constexpr int kMaxImageHeight = 32000;            // beyond this QPainter cannot paint an image
constexpr long long kMaxImagePixels = 64LL << 20; // 256 MB of image at most, whatever the width

struct Options {
    std::string file;
    std::string out;
    std::string server;
    int width = 1200;
    bool ok = true;
};

Options ParseOptions(int argc, char** argv, bool wantsOutput) {
    Options o;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "-o" && hasValue && wantsOutput) {
            o.out = argv[++i];
        } else if (a == "--width" && hasValue && wantsOutput) {
            char* end = nullptr;
            const long w = std::strtol(argv[++i], &end, 10);
            o.ok = o.ok && *end == '\0' && w >= 100 && w <= 10000;
            o.width = static_cast<int>(w);
        } else if (a == "--server" && hasValue) {
            o.server = argv[++i];
        } else if (o.file.empty() && !a.empty() && a[0] != '-') {
            o.file = a;
        } else {
            o.ok = false;
        }
    }
    o.ok = o.ok && !o.file.empty() && (!wantsOutput || !o.out.empty());
    return o;
}

// Loads the score into the window state as the notes command does (reader included).
bool LoadScore(Form1& form, const Options& o, const std::string& appPath) {
    form.AppPath = appPath;
    form.ServerBase = o.server;
    return LoadForNotes(form, o.file, std::cerr);
}

// Engraves at a picture width, with the picture tall enough that the width binds the mapping.
void Engrave(Form1& form, QtCanvas& canvas, int width) {
    form.view.Picture1 = &canvas;
    form.Picture1.width = width * form.TwipsPerPixel;
    form.Height = std::max(form.Height, width * 2 * form.TwipsPerPixel);
    form.Picture1.backColour = colours::kWhite;
    EngraveScore(form, true);
}

} // namespace

std::unique_ptr<QGuiApplication> MakeApp() {
    if (QCoreApplication::instance() != nullptr) {
        return nullptr;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Without a session the offscreen platform warns about its runtime folder; give it the folder
    // it would fall back to anyway.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const std::string dir = "/tmp/runtime-" + std::to_string(getuid());
        if (mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST) {
            qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(dir));
        }
    }
    static int argc = 1;
    static char name[] = "scorvia-cli";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
}

int RunRender(int argc, char** argv, const std::string& appPath) {
    const Options o = ParseOptions(argc, argv, true);
    if (!o.ok) {
        std::fprintf(stderr, "usage: scorvia-cli render FILE -o OUT.png [--width PX] [--server BASE]\n");
        return 2;
    }
    Form1 form;
    if (!LoadScore(form, o, appPath)) {
        return 1;
    }
    auto app = MakeApp();
    QtCanvas canvas(o.width, 100);
    Engrave(form, canvas, o.width);

    // One tall picture holding every band, replayed from the top.
    const double scale = ScoreMappingFor(o.width, 1 << 20, form.view.Zoom).Scale();
    const std::int32_t bottom = form.view.Bands[static_cast<std::size_t>(form.view.CurrentBand)].y;
    const int maxHeight = static_cast<int>(std::min<long long>(kMaxImageHeight, kMaxImagePixels / o.width));
    const int height = std::clamp(static_cast<int>(std::ceil((bottom + 150) * scale)), 100, maxHeight);
    // The picture must stay tall enough for its width to bind the isotropic mapping; what lies
    // below the music is cut off afterwards.
    const int pictureHeight = std::max(height, static_cast<int>(std::ceil(o.width * 5000.0 / 14000.0)) + 1);
    form.Picture1.width = o.width * form.TwipsPerPixel;
    form.Picture1.height = pictureHeight * form.TwipsPerPixel;
    form.view.FollowOffset = 0;
    form.view.ScrollOffset = 0;
    ReplayDisplayList(form, true, true);
    std::string error;
    if (!cli::WriteOutputPng(o.out, canvas.Picture2().copy(0, 0, o.width, height), error)) {
        std::fprintf(stderr, "scorvia-cli: cannot write %s: %s\n", o.out.c_str(), error.c_str());
        return 1;
    }
    return 0;
}

int RunDlist(int argc, char** argv, const std::string& appPath) {
    const Options o = ParseOptions(argc, argv, false);
    if (!o.ok) {
        std::fprintf(stderr, "usage: scorvia-cli dlist FILE [--server BASE]\n");
        return 2;
    }
    Form1 form;
    if (!LoadScore(form, o, appPath)) {
        return 1;
    }
    auto app = MakeApp();
    QtCanvas canvas(1200, 100);
    Engrave(form, canvas, 1200);
    std::string out;
    for (std::int32_t b = 0;
         b <= form.view.CurrentBand && b < static_cast<std::int32_t>(form.view.Bands.size()); ++b) {
        AppendBandJson(out, form.view, b);
        std::fwrite(out.data(), 1, out.size(), stdout);
        out.clear();
    }
    return 0;
}

} // namespace scorvia::cli
