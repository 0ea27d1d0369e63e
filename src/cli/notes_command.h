#pragma once

#include <iosfwd>
#include <string>

namespace scorvia {

struct Form1;

/// Loads file (plain or compressed MusicXML) as the window's loader does, without the fallback to
/// a level file, into form. On failure prints "error <code>: <reason>" to err and returns false.
bool LoadForNotes(Form1& form, const std::string& file, std::ostream& err);

/// Prints the note table as JSON lines, one object per note in index order, then one line
/// {"tables": {...}} with the derived tables.
void PrintNotes(const Form1& form, std::ostream& out);

} // namespace scorvia
