/*
 * Checks that options.grade is a 1-based index into the grade table and composes from that row.
 * The MusicXML is written only when composing succeeds; otherwise out.xml is left untouched.
 */
#include "generate/generate.h"

#include "generate/musicxml_writer.h"

namespace scorvia::generate {

bool GenerateExercise(const std::vector<GradeRow>& grades, const GenerateOptions& options,
                      GeneratedExercise& out, std::string& error) {
    if (options.grade < 1 || options.grade > static_cast<int>(grades.size())) {
        error = "grade must be 1 to " + std::to_string(grades.size());
        return false;
    }
    if (!ComposeExercise(grades[static_cast<std::size_t>(options.grade - 1)], options, out.exercise, error)) {
        return false;
    }
    out.xml = WriteMusicXml(out.exercise);
    return true;
}

} // namespace scorvia::generate
