#include "sim/json_tree.h"

#include <algorithm>
#include <string_view>

namespace lumisim {
namespace {

using Json = nlohmann::ordered_json;
using TokenType = nlohmann::detail::lexer_base<Json>::token_type;

// The parser's message of a syntax error is "syntax error while parsing CONTEXT - PROBLEM", then
// for a malformed token "; last read: 'TOKEN'" with the file's own text, then "; expected WHAT".
// Everything but the token is the parser's own wording. What is kept: the part before the token,
// and the closing "; expected WHAT" only when WHAT is one of the parser's names for a token, so
// that nothing of the file can pass even when the token itself looks like such a tail.
constexpr std::string_view kSyntaxError = "syntax error";
constexpr std::string_view kLastRead = "; last read: '";
constexpr std::string_view kExpected = "'; expected ";
constexpr int kNumberOverflow = 406;

// "line L, column C" of the character at offset (counted from 1) of text.
std::string linePosition(const std::string& text, std::size_t offset) {
  const std::size_t index = std::min(offset > 0 ? offset - 1 : 0, text.size());
  const auto line =
      1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(index), '\n');
  const std::size_t newline = index == 0 ? std::string::npos : text.rfind('\n', index - 1);
  const std::size_t lineStart = newline == std::string::npos ? 0 : newline + 1;
  return "line " + std::to_string(line) + ", column " + std::to_string(index - lineStart + 1);
}

std::string expectedTail(std::string_view message) {
  for (int type = 0; type <= static_cast<int>(TokenType::literal_or_value); ++type) {
    const std::string name =
        nlohmann::detail::lexer_base<Json>::token_type_name(static_cast<TokenType>(type));
    const std::string tail = std::string(kExpected) + name;
    if (message.ends_with(tail)) return std::string(kExpected.substr(1)) + name;  // no quote
  }
  return {};
}

std::string problemOf(const nlohmann::detail::exception& e) {
  const std::string_view message = e.what();
  const std::size_t start = message.find(kSyntaxError);
  if (start != std::string_view::npos) {
    const std::string_view own = message.substr(start);
    const std::size_t token = own.find(kLastRead);
    if (token == std::string_view::npos) return std::string(own);
    return std::string(own.substr(0, token)) + expectedTail(own);
  }
  if (e.id == kNumberOverflow) return "a number too large for a double";
  return {};
}

// Builds the tree through the parser's event interface: deep nesting is refused while reading,
// before a tree exists that later walks over it would recurse through, and a syntax error
// arrives with its position.
class BoundedTree {
 public:
  BoundedTree(Json& root, const std::string& text, int maxNesting)
      : dom_(root, false), text_(text), maxNesting_(maxNesting) {}

  bool null() { return dom_.null(); }
  bool boolean(bool value) { return dom_.boolean(value); }
  bool number_integer(Json::number_integer_t value) { return dom_.number_integer(value); }
  bool number_unsigned(Json::number_unsigned_t value) { return dom_.number_unsigned(value); }
  bool number_float(Json::number_float_t value, const Json::string_t& text) {
    return dom_.number_float(value, text);
  }
  bool string(Json::string_t& value) { return dom_.string(value); }
  bool binary(Json::binary_t& value) { return dom_.binary(value); }
  bool key(Json::string_t& value) { return dom_.key(value); }
  bool start_object(std::size_t size) { return enter() && dom_.start_object(size); }
  bool end_object() {
    --depth_;
    return dom_.end_object();
  }
  bool start_array(std::size_t size) { return enter() && dom_.start_array(size); }
  bool end_array() {
    --depth_;
    return dom_.end_array();
  }
  bool parse_error(std::size_t position, const std::string& /*lastToken*/,
                   const nlohmann::detail::exception& e) {
    error_ = "not valid JSON at " + linePosition(text_, position);
    if (std::string problem = problemOf(e); !problem.empty()) error_ += ": " + problem;
    return false;
  }

  const std::string& error() const { return error_; }

 private:
  bool enter() {
    if (depth_ >= maxNesting_) {
      error_ = "nested deeper than " + std::to_string(maxNesting_) + " levels";
      return false;
    }
    ++depth_;
    return true;
  }

  nlohmann::detail::json_sax_dom_parser<Json> dom_;
  const std::string& text_;
  int maxNesting_;
  int depth_ = 0;
  std::string error_;
};

}  // namespace

std::optional<Json> readJsonTree(const std::string& text, int maxNesting, std::string& error) {
  Json root;
  BoundedTree tree(root, text, maxNesting);
  try {
    if (Json::sax_parse(text, &tree)) return root;
    error = tree.error().empty() ? "not valid JSON" : tree.error();
  } catch (const nlohmann::json::exception&) {
    // Only the building of the tree throws (sizes beyond what the library holds); its message
    // may quote the file, so it is not passed on.
    error = "not valid JSON";
  }
  return std::nullopt;
}

}  // namespace lumisim
