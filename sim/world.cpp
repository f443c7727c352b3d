#include "sim/world.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "sim/field_file.h"

namespace lumisim {
namespace {

std::optional<std::string> readText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::function<RandomNumber()> systemRandom() {
  auto engine = std::make_shared<std::mt19937>(std::random_device{}());
  return [engine] {
    std::uniform_int_distribution<int> byte(0, 255);
    return RandomNumber{static_cast<std::uint8_t>(byte(*engine)),
                        static_cast<std::uint8_t>(byte(*engine))};
  };
}

}  // namespace

void reportProblem(const std::string& problem) {
  std::fprintf(stderr, "lumisim: %s\n", problem.c_str());
  std::fflush(stderr);
}

World::World(std::filesystem::path path) : path_(std::move(path)), random_(systemRandom()) {
  refresh();
}

World::World(Field field) : field_(std::move(field)), random_(systemRandom()) {}

void World::report(const std::string& problem) {
  diagnostic_ = problem;
  reportProblem(problem);
}

void World::load(const std::string& text) {
  std::string error;
  std::optional<Field> fresh = parseField(text, error);
  if (!fresh) {
    report("field file " + path_->string() + " is malformed (" + error + "); the field is empty");
    empty();
    return;
  }
  diagnostic_.clear();
  readable_ = true;
  savedForm_ = serializeField(*fresh);
  // Tags still in the field keep their power state; new ones start unpowered.
  for (SimTag& tag : fresh->tags) {
    if (const SimTag* old = field_.findTag(tag.state().uid)) {
      tag = SimTag(tag.state(), old->session());
    }
  }
  field_ = std::move(*fresh);
}

void World::refresh() {
  if (!path_) return;
  std::optional<std::string> text = readText(*path_);
  if (!text) {
    if (lastText_ || diagnostic_.empty()) {
      report("field file " + path_->string() + " cannot be read; the field is empty");
      empty();
      lastText_.reset();
    }
    return;
  }
  if (lastText_ && *lastText_ == *text) return;
  lastText_ = *text;
  load(*text);
}

void World::empty() {
  field_ = Field{};
  field_.readers = 0;
  readable_ = false;
  savedForm_.clear();
}

bool World::commit() {
  // A field that could not be read is not written: the file stays as its author left it.
  if (!path_ || !lastText_ || !readable_) return true;
  std::string text = serializeField(field_);
  // The file holds this field already: writing it would change nothing but the risk of a save
  // that fails.
  if (text == savedForm_) return true;
  std::string error;
  if (!writeFileAtomically(*path_, text, error)) {
    // Back to what the file holds, so that this process goes on from what the next one sees.
    load(*lastText_);
    // Said now, and only now: the diagnostic is about reading the file, and the host writes it
    // into its log again at every open of the reader, long after a later save worked.
    reportProblem("field file not saved: " + error + "; the change is not made");
    return false;
  }
  lastText_ = text;
  savedForm_ = std::move(text);
  return true;
}

void World::powerDownAll() {
  for (SimTag& tag : field_.tags) tag.powerDown();
}

RandomNumber World::nextRandom() {
  return random_();
}

}  // namespace lumisim
