// Reading a JSON text into a tree for the field file. The text is the author's own and may hold
// secrets (the tags' passwords), so a refusal says where and what was expected, and never
// repeats what it read: a diagnostic goes to standard error and into the host's log.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace lumisim {

struct JsonTree {
  nlohmann::ordered_json root;
  // Where the first number stands that the tree would write back as another number: an integer
  // beyond 64 bits, or a decimal with more digits than a double holds. A path of keys and list
  // positions ("tags[0].weight", "notes[2]"); a key of anything but ASCII letters, digits and
  // '_' is written as a quoted JSON text with every control and non-ASCII character escaped
  // ("tags[0][\"we ight\"]"), so that the path holds neither a line break nor a control
  // character. Nothing when every number is written back as it was read.
  std::optional<std::string> unkeptNumber;
};

// The tree of text, or nothing with error describing the first problem: "nested deeper than
// maxNesting levels", or "not valid JSON at line L, column C: ..." naming only the parser's
// own words for what it met and what it expected there.
std::optional<JsonTree> readJsonTree(const std::string& text, int maxNesting, std::string& error);

}  // namespace lumisim
