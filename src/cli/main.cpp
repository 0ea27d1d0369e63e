#include "app/form1.h"
#include "cli/engrave_commands.h"
#include "cli/generate_command.h"
#include "cli/judge_command.h"
#include "cli/notes_command.h"
#include "cli/play_command.h"
#include "engrave/draw_music.h"

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {

int Usage() {
    std::cerr << "usage: scorvia-cli notes FILE [--server BASE]\n"
                 "       scorvia-cli judge FILE (--events EVENTS | --midi PERF.mid) [options]\n"
                 "       scorvia-cli render FILE -o OUT.png [--width PX] [--server BASE]\n"
                 "       scorvia-cli dlist FILE [--server BASE]\n"
                 "       scorvia-cli play FILE [--tempo BPM] [--smf OUT.mid] [--wav OUT.wav] [options]\n"
                 "       scorvia-cli generate --grade N [--seed S] [options] -o OUT.musicxml\n";
    return 2;
}

/// The application folder: the bundled files of the build tree, or the program's own folder once
/// installed.
std::string AppFolder(const char* argv0) {
    std::error_code ec;
    if (std::filesystem::is_directory(SCORVIA_APP_DIR, ec)) {
        return SCORVIA_APP_DIR;
    }
    auto exe = std::filesystem::canonical("/proc/self/exe", ec);
    if (!ec) {
        return exe.parent_path().string();
    }
    return std::filesystem::absolute(argv0, ec).parent_path().string();
}

int Notes(const std::vector<std::string>& args, const char* argv0) {
    std::string file;
    std::string server;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--server") {
            if (i + 1 >= args.size()) {
                return Usage();
            }
            server = args[++i];
        } else if (file.empty() && !args[i].empty() && args[i].rfind("--", 0) != 0) {
            file = args[i];
        } else {
            return Usage();
        }
    }
    if (file.empty()) {
        return Usage();
    }
    scorvia::Form1 form;
    form.AppPath = AppFolder(argv0);
    form.ServerBase = server;
    if (!scorvia::LoadForNotes(form, file, std::cerr)) {
        return 1;
    }
    // The engraving pass writes the fields only it knows (durations, measures, picture fields).
    scorvia::DrawMusic(form, true);
    std::ios::sync_with_stdio(false);
    scorvia::PrintNotes(form, std::cout);
    std::cout.flush();
    return std::cout ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return Usage();
    }
    std::string command = argv[1];
    std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "notes") {
        return Notes(args, argv[0]);
    }
    if (command == "judge") {
        return scorvia::JudgeCommand(args, AppFolder(argv[0]));
    }
    if (command == "play") {
        return scorvia::PlayCommand(args, AppFolder(argv[0]));
    }
    if (command == "render") {
        return scorvia::cli::RunRender(argc, argv, AppFolder(argv[0]));
    }
    if (command == "generate") {
        return scorvia::GenerateCommand(args, AppFolder(argv[0]));
    }
    if (command == "dlist") {
        return scorvia::cli::RunDlist(argc, argv, AppFolder(argv[0]));
    }
    return Usage();
}
