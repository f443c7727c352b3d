#include "sim/field_file.h"

#include <fcntl.h>
#if __has_include(<io.h>)
#include <io.h>
#endif
#if __has_include(<unistd.h>)
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "sim/hex.h"
#include "sim/json_tree.h"

namespace lumisim {
namespace {

using Json = nlohmann::ordered_json;

// Deepest nesting of lists and objects a field file may have. The simulation's own keys go four
// levels deep; the bound leaves room for anything an author keeps beside them, and keeps every
// walk over the tree (copying, writing) far from the end of the stack.
constexpr int kMaxNesting = 64;

// Containers down to this depth (the top object is depth 0, a tag's passwords depth 3) are
// written one entry per line; deeper ones on one line.
constexpr int kLaidOutDepth = 3;

// A number of a key the simulation does not read that would be written back as another number:
// kept as it is, the file would change under its author's eyes at the first save.
constexpr const char* kUnkeptNumber = ": a number that cannot be written back as the same number";

class FieldError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes value as dump(2) lays it out down to kLaidOutDepth, and anything deeper on one line:
// a value the simulation does not know is then written back at the size it was read, where
// indenting every level again would make the file grow with the square of its depth.
void layOut(const Json& value, int depth, std::string& out) {
  if (!value.is_structured() || value.empty() || depth > kLaidOutDepth) {
    out += value.dump();
    return;
  }
  const bool object = value.is_object();
  const std::string indent(static_cast<std::size_t>(2 * (depth + 1)), ' ');
  out += object ? "{\n" : "[\n";
  for (auto it = value.begin(); it != value.end(); ++it) {
    if (it != value.begin()) out += ",\n";
    out += indent;
    if (object) out += Json(it.key()).dump() + ": ";
    layOut(*it, depth + 1, out);
  }
  out += "\n" + std::string(static_cast<std::size_t>(2 * depth), ' ') + (object ? "}" : "]");
}

template <std::size_t N>
std::array<std::uint8_t, N> hexBytes(const Json& value, const std::string& where) {
  if (!value.is_string()) throw FieldError(where + ": expected a text of hex digits");
  auto bytes = parseHex(value.get<std::string>());
  if (!bytes || bytes->size() != N) {
    throw FieldError(where + ": expected " + std::to_string(2 * N) + " hex digits");
  }
  std::array<std::uint8_t, N> out{};
  std::copy(bytes->begin(), bytes->end(), out.begin());
  return out;
}

std::uint8_t hexByte(const Json& value, const std::string& where) {
  return hexBytes<1>(value, where)[0];
}

bool flag(const Json& object, const char* key, bool defaultValue, const std::string& where) {
  if (!object.contains(key)) return defaultValue;
  const Json& value = object[key];
  if (!value.is_boolean()) throw FieldError(where + "." + key + ": expected true or false");
  return value.get<bool>();
}

// The number value holds, when it is a whole number that a signed 64-bit integer holds. The
// parser keeps large positive numbers unsigned: taken as signed, 2^64 - 1 would read as -1.
std::optional<std::int64_t> wholeNumber(const Json& value) {
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return std::nullopt;
    }
    return static_cast<std::int64_t>(number);
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  return std::nullopt;
}

int integerFrom(const Json& value, int low, int high, const std::string& where) {
  const std::optional<std::int64_t> number = wholeNumber(value);
  if (!number || *number < low || *number > high) {
    throw FieldError(where + ": expected a whole number from " + std::to_string(low) + " to " +
                     std::to_string(high));
  }
  return static_cast<int>(*number);
}

// Every number of the simulation is an int: a value beyond its range is refused rather than
// wrapped, since a wrapped count or result would quietly change what the field does and would
// then be written back into the file.
int integer(const Json& value, const std::string& where) {
  return integerFrom(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                     where);
}

bool failSwitch(const Json& root, const char* key) {
  if (!root.contains(key)) return false;
  const Json& value = root[key];
  if (value == "ok") return false;
  if (value == "fail") return true;
  throw FieldError(std::string(key) + ": expected \"ok\" or \"fail\"");
}

const Json& objectAt(const Json& parent, const char* key, const std::string& where) {
  static const Json kEmpty = Json::object();
  if (!parent.contains(key)) return kEmpty;
  const Json& value = parent[key];
  if (!value.is_object()) throw FieldError(where + "." + key + ": expected an object");
  return value;
}

ShortRead parseShortRead(const Json& j, const std::string& where) {
  if (!j.is_object()) throw FieldError(where + ": expected an object");
  ShortRead cut;
  if (j.contains("blocks")) {
    cut.blocks = integerFrom(j["blocks"], 0, static_cast<int>(kTagBlocks), where + ".blocks");
  }
  if (j.contains("blockSize")) {
    cut.blockSize =
        integerFrom(j["blockSize"], 1, static_cast<int>(kTagBlockSize), where + ".blockSize");
  }
  return cut;
}

TagState parseTag(const Json& j, const std::string& where) {
  if (!j.is_object()) throw FieldError(where + ": expected an object");
  if (!j.contains("uid")) throw FieldError(where + ": the uid is missing");
  TagState tag;
  tag.uid = hexBytes<8>(j["uid"], where + ".uid");
  if (j.contains("blocks")) tag.blocks = hexBytes<kTagMemoryBytes>(j["blocks"], where + ".blocks");
  if (j.contains("dsfid")) tag.dsfid = hexByte(j["dsfid"], where + ".dsfid");
  if (j.contains("afi")) tag.afi = hexByte(j["afi"], where + ".afi");
  tag.eas = flag(j, "eas", false, where);
  const Json& passwords = objectAt(j, "passwords", where);
  if (passwords.contains("easAfi")) {
    tag.easAfiPassword = hexBytes<4>(passwords["easAfi"], where + ".passwords.easAfi");
  }
  if (passwords.contains("destroy")) {
    tag.destroyPassword = hexBytes<4>(passwords["destroy"], where + ".passwords.destroy");
  }
  const Json& protection = objectAt(j, "protected", where);
  tag.easProtected = flag(protection, "eas", false, where + ".protected");
  tag.afiProtected = flag(protection, "afi", false, where + ".protected");
  tag.present = flag(j, "present", true, where);
  tag.destroyed = flag(j, "destroyed", false, where);
  if (j.contains("shortRead")) tag.shortRead = parseShortRead(j["shortRead"], where + ".shortRead");
  return tag;
}

Fault parseFault(const Json& j, const std::string& where) {
  if (!j.is_object()) throw FieldError(where + ": expected an object");
  if (!j.contains("command") || !j["command"].is_string()) {
    throw FieldError(where + ".command: expected a text such as \"B0:24\"");
  }
  if (!j.contains("result")) throw FieldError(where + ": the result is missing");
  Fault fault{j["command"].get<std::string>(), integer(j["result"], where + ".result"), {}};
  if (j.contains("count")) fault.count = integer(j["count"], where + ".count");
  return fault;
}

const Json& arrayAt(const Json& root, const char* key) {
  static const Json kEmpty = Json::array();
  if (!root.contains(key)) return kEmpty;
  if (!root[key].is_array()) throw FieldError(std::string(key) + ": expected a list");
  return root[key];
}

Field parseRoot(const Json& root) {
  if (!root.is_object()) throw FieldError("expected an object at the top");
  Field field;
  field.source = root;
  if (root.contains("readers")) field.readers = integer(root["readers"], "readers");
  field.connectFails = failSwitch(root, "connect");
  field.closeFails = failSwitch(root, "close");
  const Json& sizes = arrayAt(root, "scanListSizes");
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    field.scanListSizes.push_back(integer(sizes[i], "scanListSizes[" + std::to_string(i) + "]"));
  }
  const Json& faults = arrayAt(root, "faults");
  for (std::size_t i = 0; i < faults.size(); ++i) {
    field.faults.push_back(parseFault(faults[i], "faults[" + std::to_string(i) + "]"));
  }
  const Json& tags = arrayAt(root, "tags");
  for (std::size_t i = 0; i < tags.size(); ++i) {
    field.tags.emplace_back(parseTag(tags[i], "tags[" + std::to_string(i) + "]"));
  }
  return field;
}

// The entry at index of the source list, or a new object.
Json sourceEntry(const Json& source, const char* key, std::size_t index) {
  if (source.contains(key) && source[key].is_array() && index < source[key].size() &&
      source[key][index].is_object()) {
    return source[key][index];
  }
  return Json::object();
}

Json tagJson(const TagState& tag, Json j) {
  j["uid"] = toHex(tag.uid);
  j["blocks"] = toHex(tag.blocks);
  j["dsfid"] = toHex(std::span(&tag.dsfid, 1));
  j["afi"] = toHex(std::span(&tag.afi, 1));
  j["eas"] = tag.eas;
  if (!j.contains("passwords") || !j["passwords"].is_object()) j["passwords"] = Json::object();
  j["passwords"]["easAfi"] = toHex(tag.easAfiPassword);
  j["passwords"]["destroy"] = toHex(tag.destroyPassword);
  if (!j.contains("protected") || !j["protected"].is_object()) j["protected"] = Json::object();
  j["protected"]["eas"] = tag.easProtected;
  j["protected"]["afi"] = tag.afiProtected;
  j["present"] = tag.present;
  j["destroyed"] = tag.destroyed;
  if (tag.shortRead) {
    if (!j.contains("shortRead") || !j["shortRead"].is_object()) j["shortRead"] = Json::object();
    j["shortRead"]["blocks"] = tag.shortRead->blocks;
    j["shortRead"]["blockSize"] = tag.shortRead->blockSize;
  }
  return j;
}

// A new file only: a name that is taken (a file, a link, even one to nothing, a directory) is
// never opened, so a save neither writes through a link planted there nor into a file that is
// not its own. Without a translation of line ends (Windows), and not inherited by a program the
// host starts meanwhile.
int newFileFlags() {
  int flags = O_WRONLY | O_CREAT | O_EXCL;
#ifdef O_BINARY
  flags |= O_BINARY;
#endif
#ifdef O_CLOEXEC
  flags |= O_CLOEXEC;
#endif
  return flags;
}

// What the system says of an error number: "No space left on device", "File exists".
std::string reason(int number) {
  return std::generic_category().message(number);
}

// Writes all of text to file: 0, or the error number of the write that failed.
int writeAll(int file, std::string_view text) {
  // Each write within what every platform's write takes (an unsigned int count on Windows).
  constexpr std::size_t kMostAtOnce = std::numeric_limits<int>::max();
  while (!text.empty()) {
    const auto count = static_cast<unsigned int>(std::min(text.size(), kMostAtOnce));
    const auto written = ::write(file, text.data(), count);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // A file that takes nothing would be asked forever.
    if (written == 0) return EIO;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

}  // namespace

std::optional<Field> parseField(const std::string& text, std::string& error) {
  std::optional<JsonTree> tree = readJsonTree(text, kMaxNesting, error);
  if (!tree) return std::nullopt;
  try {
    Field field = parseRoot(tree->root);
    // Checked only now, so that a number of a key the simulation reads keeps the message that
    // says what that key takes.
    if (tree->unkeptNumber) throw FieldError(*tree->unkeptNumber + kUnkeptNumber);
    return field;
  } catch (const FieldError& e) {
    error = e.what();
  } catch (const nlohmann::json::exception&) {
    // Not expected once the tree is read; its message could quote the file, so it stays here.
    error = "not a field description";
  }
  return std::nullopt;
}

std::string serializeField(const Field& field) {
  Json j = field.source.is_object() ? field.source : Json::object();
  j["readers"] = field.readers;
  j["connect"] = field.connectFails ? "fail" : "ok";
  j["close"] = field.closeFails ? "fail" : "ok";
  if (j.contains("scanListSizes") || !field.scanListSizes.empty()) {
    j["scanListSizes"] = field.scanListSizes;
  }
  Json faults = Json::array();
  for (std::size_t i = 0; i < field.faults.size(); ++i) {
    Json f = sourceEntry(field.source, "faults", i);
    f["command"] = field.faults[i].command;
    f["result"] = field.faults[i].result;
    if (field.faults[i].count) f["count"] = *field.faults[i].count;
    faults.push_back(std::move(f));
  }
  j["faults"] = std::move(faults);
  Json tags = Json::array();
  for (std::size_t i = 0; i < field.tags.size(); ++i) {
    tags.push_back(tagJson(field.tags[i].state(), sourceEntry(field.source, "tags", i)));
  }
  j["tags"] = std::move(tags);
  std::string text;
  layOut(j, 0, text);
  return text + "\n";
}

std::filesystem::path temporaryPathFor(const std::filesystem::path& path) {
  std::filesystem::path temporary = path;
  temporary += "." + std::to_string(::getpid()) + ".tmp";
  return temporary;
}

bool writeFileAtomically(const std::filesystem::path& path, const std::string& text,
                         std::string& error) {
  const std::filesystem::path temporary = temporaryPathFor(path);
  const int file = ::open(temporary.string().c_str(), newFileFlags(), 0666);
  // Nothing was created: whatever stands at that name is not ours to write or remove.
  if (file < 0) {
    error = "cannot create " + temporary.string() + ": " + reason(errno);
    return false;
  }
  int problem = writeAll(file, text);
  if (::close(file) != 0 && problem == 0) problem = errno;
  std::error_code ignored;
  if (problem != 0) {
    error = "cannot write " + temporary.string() + ": " + reason(problem);
    std::filesystem::remove(temporary, ignored);
    return false;
  }
  std::error_code ec;
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    error = "cannot replace " + path.string() + ": " + ec.message();
    std::filesystem::remove(temporary, ignored);
    return false;
  }
  return true;
}

}  // namespace lumisim
