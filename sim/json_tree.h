// Reading a JSON text into a tree for the field file. The text is the author's own and may hold
// secrets (the tags' passwords), so a refusal says where and what was expected, and never
// repeats what it read: a diagnostic goes to standard error and into the host's log.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace lumisim {

// The tree of text, or nothing with error describing the first problem: "nested deeper than
// maxNesting levels", or "not valid JSON at line L, column C: ..." naming only the parser's
// own words for what it met and what it expected there.
std::optional<nlohmann::ordered_json> readJsonTree(const std::string& text, int maxNesting,
                                                   std::string& error);

}  // namespace lumisim
