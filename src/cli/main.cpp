/*
 * Dispatches the first argument to a subcommand and passes the remaining arguments to it. Most
 * commands also get the application folder. A missing or unknown command prints the usage text and
 * exits with 2. Only generate runs before the application object is created; every other command
 * runs while it exists. The layout and notes commands are implemented here: layout loads a local
 * file, runs the layout pass and writes MusicXML to stdout, while notes loads through the
 * network-capable loader, engraves and prints the note table.
 */
#include "app/engrave_score.h"
#include "cli/directory_command.h"
#include "cli/engrave_commands.h"
#include "cli/generate_command.h"
#include "cli/judge_command.h"
#include "cli/notes_command.h"
#include "cli/play_command.h"
#include "layout/layout_pass.h"
#include "model/document_source.h"
#include "model/score_document.h"
#include "state/form1.h"

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Exit code 2 marks a usage error, and callers return it unchanged as the process exit code.
int Usage() {
    std::cerr << "usage: scorvia-cli notes FILE [--server BASE]\n"
                 "       scorvia-cli judge FILE (--events EVENTS | --midi PERF.mid) [options]\n"
                 "       scorvia-cli render FILE -o OUT.png [--width PX] [--server BASE]\n"
                 "       scorvia-cli dlist FILE [--server BASE]\n"
                 "       scorvia-cli play FILE [--tempo BPM] [--smf OUT.mid] [--wav OUT.wav] [options]\n"
                 "       scorvia-cli generate --grade N [--seed S] [options] -o OUT.musicxml\n"
                 "       scorvia-cli layout FILE\n"
                 "       scorvia-cli directory [--server BASE] [--choose KEY]\n";
    return 2;
}

/// The application folder: the bundled files of the build tree, or the program's own folder once
/// installed.
std::string AppFolder(const char* argv0) {
    std::error_code ec;
    // When the build-time folder exists it takes precedence, so a run from the build tree uses its
    // bundled files. The error_code overloads make filesystem failures fall through to the next
    // choice instead of throwing.
    if (std::filesystem::is_directory(SCORVIA_APP_DIR, ec)) {
        return SCORVIA_APP_DIR;
    }
    // Where /proc/self/exe cannot be resolved, ec is set and the folder comes from argv0, made
    // absolute against the current directory.
    auto exe = std::filesystem::canonical("/proc/self/exe", ec);
    if (!ec) {
        return exe.parent_path().string();
    }
    return std::filesystem::absolute(argv0, ec).parent_path().string();
}

/// Prints the score as MusicXML after the layout pass, with the layout Scorvia filled in.
int Layout(const std::vector<std::string>& args) {
    // Takes exactly one argument, which must be non-empty and must not start with "--".
    if (args.size() != 1 || args[0].empty() || args[0].rfind("--", 0) == 0) {
        return Usage();
    }
    scorvia::LocalDocumentSource source;
    scorvia::LoadedDocument loaded = scorvia::LoadMusicXml(source, args[0], true);
    if (!loaded) {
        std::cerr << "error " << static_cast<int>(loaded.error.code) << ": " << loaded.error.reason << "\n";
        return 1;
    }
    scorvia::LayOutScore(*loaded.document);
    loaded.document->save(std::cout, "  ");
    std::cout.flush();
    // Returns 1 when any write to stdout failed, for example into a closed pipe.
    return std::cout ? 0 : 1;
}

int Notes(const std::vector<std::string>& args, const char* argv0) {
    std::string file;
    std::string server;
    // --server consumes the next argument, and the first non-empty argument not starting with "--"
    // is the file. A second file, an empty argument or any other option is a usage error.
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
    scorvia::EngraveScore(form, true);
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
    if (command == "generate") {
        return scorvia::GenerateCommand(args, AppFolder(argv[0]));
    }
    // The painting commands and the network fetcher run on the application object.
    const auto app = scorvia::cli::MakeApp();
    if (command == "render") {
        return scorvia::cli::RunRender(argc, argv, AppFolder(argv[0]));
    }
    if (command == "dlist") {
        return scorvia::cli::RunDlist(argc, argv, AppFolder(argv[0]));
    }
    if (command == "directory") {
        return scorvia::DirectoryCommand(args, AppFolder(argv[0]));
    }
    if (command == "notes") {
        return Notes(args, argv[0]);
    }
    if (command == "judge") {
        return scorvia::JudgeCommand(args, AppFolder(argv[0]));
    }
    if (command == "layout") {
        return Layout(args);
    }
    if (command == "play") {
        return scorvia::PlayCommand(args, AppFolder(argv[0]));
    }
    return Usage();
}
