// Calling one export by name with arguments given as text, and printing what it returned.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "library_loader.h"

namespace lumitag::host {

// Runs one call: words[0] is the export's name, the rest its arguments. Prints one line
// "NAME ARG... -> RESULT" (with a handed-back text or byte), and after a negative status a
// second line with the text of BibResult. Returns false when the call could not be made.
bool runCall(const LoadedModule& module, const std::vector<std::string>& words, std::ostream& out,
             std::ostream& err);

// Splits a script line into words: blanks separate them, "double quotes" keep a text together
// (\" and \\ inside), # at the start of a word starts a comment.
std::vector<std::string> splitWords(const std::string& line);

}  // namespace lumitag::host
