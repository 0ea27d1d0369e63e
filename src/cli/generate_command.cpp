/*
 * Builds a graded exercise from command-line options and writes it as MusicXML. Arguments are read
 * in option-value pairs into GenerateOptions. The grade table is then read from the application
 * folder to bound the grade, and a seed is drawn when none was given. GenerateExercise produces
 * the XML text that WriteOutputFile stores. Usage errors and generator failures return 2; an
 * unreadable grade table or an unwritable file returns 1.
 */
#include "cli/generate_command.h"

#include "cli/output_file.h"
#include "generate/generate.h"

#include <charconv>
#include <iostream>
#include <random>

namespace scorvia {

namespace {

int Usage(const std::string& why = {}) {
    if (!why.empty()) {
        std::cerr << "scorvia-cli generate: " << why << "\n";
    }
    std::cerr
        << "usage: scorvia-cli generate --grade N [--seed S] [--measures M] [--key FIFTHS[m]] [--time B/T]\n"
           "                             [--hands both|left|right] -o OUT.musicxml\n";
    return 2;
}

// Accepts only text that is wholly a number of type T. "12" passes, while "12x", "" and values
// outside T's range fail.
template <typename T> bool ParseNumber(const std::string& text, T& value) {
    auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && r.ec == std::errc{} && r.ptr == text.data() + text.size();
}

} // namespace

int GenerateCommand(const std::vector<std::string>& args, const std::string& appFolder) {
    generate::GenerateOptions options;
    // Grade 0 means "not given", because --grade refuses any value below 1.
    options.grade = 0;
    bool hasSeed = false;
    std::string out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Every option takes a value, so a lone last word is reported as unexpected before its
        // name is even checked.
        if (i + 1 >= args.size()) {
            return Usage("unexpected argument '" + a + "'");
        }
        const std::string& v = args[++i];
        if (a == "--grade") {
            if (!ParseNumber(v, options.grade) || options.grade < 1)
                return Usage("--grade needs a number from 1");
        } else if (a == "--seed") {
            if (!ParseNumber(v, options.seed))
                return Usage("--seed needs a whole number");
            hasSeed = true;
        } else if (a == "--measures") {
            if (!ParseNumber(v, options.measures) || options.measures < 1 || options.measures > 64)
                return Usage("--measures needs a number from 1 to 64");
        } else if (a == "--key") {
            generate::KeySpec key;
            if (!generate::ParseKey(v, key))
                return Usage("--key needs FIFTHS (-7..7), with m for minor");
            options.key = key;
        } else if (a == "--time") {
            generate::TimeSignature time;
            if (!generate::ParseTimeSignature(v, time))
                return Usage("--time needs B/T (1..16 over 2, 4, 8 or 16)");
            options.time = time;
        } else if (a == "--hands") {
            if (v == "both")
                options.hands = generate::HandChoice::Both;
            else if (v == "left")
                options.hands = generate::HandChoice::Left;
            else if (v == "right")
                options.hands = generate::HandChoice::Right;
            else
                return Usage("unknown hand choice '" + v + "'");
        } else if (a == "-o") {
            out = v;
        } else {
            return Usage("unexpected argument '" + a + "'");
        }
    }
    if (options.grade == 0) {
        return Usage("no grade given");
    }
    if (out.empty()) {
        return Usage("no output file given");
    }
    std::vector<generate::GradeRow> grades;
    std::string error;
    if (!generate::GradesForAppFolder(appFolder, grades, error)) {
        std::cerr << "scorvia-cli generate: " << error << "\n";
        return 1;
    }
    // The upper bound is known only once the table is read. With 8 rows, for example, --grade 9 is
    // refused here.
    if (options.grade > static_cast<int>(grades.size())) {
        return Usage("--grade needs a number from 1 to " + std::to_string(grades.size()));
    }
    if (!hasSeed) {
        std::random_device device;
        // Two draws are joined into 64 bits and reduced modulo 10^9, so a drawn seed has at most
        // nine digits. It is printed on standard output.
        options.seed = (static_cast<std::uint64_t>(device()) << 32 | device()) % 1000000000ULL;
        std::cout << "seed " << options.seed << "\n";
    }
    generate::GeneratedExercise exercise;
    if (!generate::GenerateExercise(grades, options, exercise, error)) {
        // A generation failure is reported like a usage error, with exit code 2 and the
        // generator's message as the reason.
        return Usage(error);
    }
    if (!cli::WriteOutputFile(out, exercise.xml, error)) {
        std::cerr << "scorvia-cli generate: cannot write " << out << ": " << error << "\n";
        return 1;
    }
    return 0;
}

} // namespace scorvia
