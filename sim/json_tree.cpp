#include "sim/json_tree.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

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

// A number as significant digits and a decimal exponent: digits times ten to the exponent, the
// digits without leading or trailing zeros. Zero has no digits, no sign and exponent 0, however
// it was written.
struct Decimal {
  bool negative = false;
  std::string digits;
  std::int64_t exponent = 0;
  bool operator==(const Decimal&) const = default;
};

// An exponent written larger than this is held at it. No double comes near, so a number whose
// exponent was held never equals one a double writes, and the sums below stay far from overflow
// whatever the text holds ("0e99999999999999999999").
constexpr std::int64_t kExponentBound = std::int64_t{1} << 40;

std::int64_t exponentOf(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  std::int64_t exponent = 0;
  for (const char c : text) exponent = std::min(exponent * 10 + (c - '0'), kExponentBound);
  return negative ? -exponent : exponent;
}

// The decimal of a JSON number: one the parser accepted, or one the tree writes for a double.
Decimal decimalOf(std::string_view text) {
  Decimal number;
  if (text.starts_with('-')) {
    number.negative = true;
    text.remove_prefix(1);
  }
  const std::size_t e = text.find_first_of("eE");
  const std::string_view mantissa = text.substr(0, e);
  std::int64_t fractionDigits = 0;
  bool fraction = false;
  for (const char c : mantissa) {
    if (c == '.') {
      fraction = true;
      continue;
    }
    if (fraction) ++fractionDigits;
    if (c != '0' || !number.digits.empty()) number.digits.push_back(c);
  }
  if (number.digits.empty()) return {};
  const std::size_t last = number.digits.find_last_not_of('0');
  const auto trailingZeros = static_cast<std::int64_t>(number.digits.size() - last - 1);
  number.digits.resize(last + 1);
  const std::int64_t written = e == std::string_view::npos ? 0 : exponentOf(text.substr(e + 1));
  number.exponent = written - fractionDigits + trailingZeros;
  return number;
}

// Whether the tree writes the number of this text back as the same number. The parser keeps
// every integer within 64 bits as it is, and writes a double in a form that reads back as the
// same double (1.50 as 1.5, 1e3 as 1000.0). The number of the text is lost where the double is
// not that number (an integer beyond 64 bits, more digits than a double holds, a number nearer
// to zero than the smallest double), and where the writer's form of the double is another
// number (1e23 comes back as 9.999999999999999e+22).
bool writtenBackAsRead(Json::number_float_t value, std::string_view text) {
  return decimalOf(text) == decimalOf(Json(value).dump());
}

bool isPlainKey(std::string_view key) {
  return !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
}

// The key as a JSON text of ASCII only: every control character (DEL too) and every character
// beyond ASCII escaped.
std::string quotedKey(const std::string& key) {
  return Json(key).dump(-1, ' ', true, Json::error_handler_t::replace);
}

// Builds the tree through the parser's event interface: deep nesting is refused while reading,
// before a tree exists that later walks over it would recurse through, and a syntax error
// arrives with its position. It follows where each value stands, to name the first number that
// would not be written back as it was read.
class BoundedTree {
 public:
  BoundedTree(Json& root, const std::string& text, int maxNesting)
      : dom_(root, false), text_(text), maxNesting_(maxNesting) {}

  bool null() {
    beginValue();
    return dom_.null();
  }
  bool boolean(bool value) {
    beginValue();
    return dom_.boolean(value);
  }
  bool number_integer(Json::number_integer_t value) {
    beginValue();
    return dom_.number_integer(value);
  }
  bool number_unsigned(Json::number_unsigned_t value) {
    beginValue();
    return dom_.number_unsigned(value);
  }
  bool number_float(Json::number_float_t value, const Json::string_t& text) {
    beginValue();
    if (!unkeptNumber_ && !writtenBackAsRead(value, text)) unkeptNumber_ = path();
    return dom_.number_float(value, text);
  }
  bool string(Json::string_t& value) {
    beginValue();
    return dom_.string(value);
  }
  bool binary(Json::binary_t& value) {
    beginValue();
    return dom_.binary(value);
  }
  bool key(Json::string_t& value) {
    levels_.back().key = value;
    return dom_.key(value);
  }
  bool start_object(std::size_t size) { return enter(false) && dom_.start_object(size); }
  bool end_object() {
    leave();
    return dom_.end_object();
  }
  bool start_array(std::size_t size) { return enter(true) && dom_.start_array(size); }
  bool end_array() {
    leave();
    return dom_.end_array();
  }
  bool parse_error(std::size_t position, const std::string& /*lastToken*/,
                   const nlohmann::detail::exception& e) {
    error_ = "not valid JSON at " + linePosition(text_, position);
    if (std::string problem = problemOf(e); !problem.empty()) error_ += ": " + problem;
    return false;
  }

  const std::string& error() const { return error_; }
  const std::optional<std::string>& unkeptNumber() const { return unkeptNumber_; }

 private:
  // A list or object being read: of a list the count of its values so far, of an object the
  // key of the value being read.
  struct Level {
    bool list = false;
    std::size_t values = 0;
    std::string key;
  };

  void beginValue() {
    if (!levels_.empty() && levels_.back().list) ++levels_.back().values;
  }

  bool enter(bool list) {
    beginValue();
    if (levels_.size() >= static_cast<std::size_t>(maxNesting_)) {
      error_ = "nested deeper than " + std::to_string(maxNesting_) + " levels";
      return false;
    }
    levels_.push_back(Level{list, 0, {}});
    return true;
  }

  void leave() { levels_.pop_back(); }

  // Where the value being read stands: "tags[0].weight", "notes[2]", "tags[0][\"we ight\"]".
  std::string path() const {
    std::string out;
    for (const Level& level : levels_) {
      if (level.list) {
        out += "[" + std::to_string(level.values - 1) + "]";
      } else if (isPlainKey(level.key)) {
        out += (out.empty() ? "" : ".") + level.key;
      } else {
        out += "[" + quotedKey(level.key) + "]";
      }
    }
    return out;
  }

  nlohmann::detail::json_sax_dom_parser<Json> dom_;
  const std::string& text_;
  int maxNesting_;
  std::vector<Level> levels_;
  std::string error_;
  std::optional<std::string> unkeptNumber_;
};

}  // namespace

std::optional<JsonTree> readJsonTree(const std::string& text, int maxNesting, std::string& error) {
  Json root;
  BoundedTree tree(root, text, maxNesting);
  try {
    if (Json::sax_parse(text, &tree)) return JsonTree{std::move(root), tree.unkeptNumber()};
    error = tree.error().empty() ? "not valid JSON" : tree.error();
  } catch (const nlohmann::json::exception&) {
    // Only the building of the tree throws (sizes beyond what the library holds); its message
    // may quote the file, so it is not passed on.
    error = "not valid JSON";
  }
  return std::nullopt;
}

}  // namespace lumisim
