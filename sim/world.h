// The world the simulated readers act on: the field, where it comes from and where its changes
// go. With a field file every change is written back at once, and only a change: a command that
// leaves the field as the file holds it writes nothing. Someone else changing the file (a test
// making a tag leave the field) is seen at the next command. What the tags keep while powered
// is not in the file; it survives such a reload for every tag that is still there.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>

#include "sim/field.h"

namespace lumisim {

class World {
 public:
  // The field of the file at path; a file that cannot be read or is malformed gives an empty
  // field and a diagnostic.
  explicit World(std::filesystem::path path);
  // A field held in memory only (the demo field, tests).
  explicit World(Field field);

  Field& field() { return field_; }
  // Reads the file again when its content is no longer what was last read or written.
  void refresh();
  // Writes the field back to its file when it is no longer what the file holds (nothing without
  // a file, or when the file could not be read; what the tags keep while powered is no change).
  // false when the write failed: the failure is printed on standard error, and the field is then
  // as the file still holds it, so that no change is kept that a second process would not see.
  // The next commit tries afresh.
  bool commit();
  // Every tag loses what it keeps while powered (RF reset or RF off).
  void powerDownAll();

  RandomNumber nextRandom();
  void setRandomSource(std::function<RandomNumber()> source) { random_ = std::move(source); }

  // The last problem with reading the field file (it cannot be read, it is malformed), empty
  // when there is none. A failed save is not one: it is printed once, when it happens.
  const std::string& diagnostic() const { return diagnostic_; }

 private:
  void load(const std::string& text);
  void report(const std::string& problem);
  void empty();

  std::optional<std::filesystem::path> path_;
  // The file's content as last read or written; the field is this text plus the changes since.
  std::optional<std::string> lastText_;
  // The field as the file holds it, written as a save would write it: a commit that would write
  // this has nothing to save. Not the file's own text, which its author may have laid out
  // otherwise.
  std::string savedForm_;
  // The file was read and understood: only then is it ever written.
  bool readable_ = false;
  Field field_;
  std::string diagnostic_;
  std::function<RandomNumber()> random_;
};

// Prints a problem of the simulated hardware on standard error.
void reportProblem(const std::string& problem);

}  // namespace lumisim
