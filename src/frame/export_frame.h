// The frame every export runs in: entry record, clearing of the result text, connection check,
// index check, CRC check, the export's own work, success record; on failure a WARNING record
// with the status, lastError := status, status returned. An export states which steps it has
// and supplies its own work; nothing else repeats the frame.
#pragma once

#include <string>
#include <utility>

#include "frame/log.h"

namespace lumitag {

enum FrameStep : unsigned {
  kStepNone = 0,
  kStepClear = 1u << 0,       // all 256 bytes of the result text set to 0
  kStepConnection = 1u << 1,  // no reader connection open: -6
  kStepIndex = 1u << 2,       // trp outside the tag table: -14, without a record
  kStepCrc = 1u << 3,         // the export's CRC test fails: -10
  kStepTrace = 1u << 4,       // records "trp=%d" and every check passed
};

inline constexpr unsigned kFrameConnection = kStepClear | kStepConnection;
inline constexpr unsigned kFrameTag = kStepClear | kStepConnection | kStepIndex;

struct ExportSpec {
  const char* name;  // the name in the records
  unsigned steps = kStepNone;
  // The CRC test of the tag's memory image; true when the stored CRC matches (or the data
  // model has none). Only for exports with kStepCrc.
  bool (*crcMatches)(int trp) = nullptr;
};

class ExportFrame {
 public:
  ExportFrame(const ExportSpec& spec, int trp) : spec_(spec), trp_(trp) {}

  // The steps before the export's own work; 0 when all passed, else the failure status.
  int enter();
  // Failure: WARNING record of status, lastError := status, status returned.
  int fail(int status);
  // Success record "<name> -> OK", then result returned.
  int ok(int result = 0);
  void info(const std::string& message) const;

  const char* name() const { return spec_.name; }
  int trp() const { return trp_; }

 private:
  void trace(const char* message) const;

  const ExportSpec& spec_;
  int trp_;
};

// Status of an export whose own work failed in a way it does not name (an allocation).
inline constexpr int kStatusReaderLibrary = -9;

// Runs work(frame) inside the frame; no exception leaves it.
template <typename Work>
int runExport(const ExportSpec& spec, int trp, Work&& work) {
  ExportFrame frame(spec, trp);
  try {
    if (int status = frame.enter(); status != 0) return status;
    return std::forward<Work>(work)(frame);
  } catch (...) {
    return frame.fail(kStatusReaderLibrary);
  }
}

template <typename Work>
int runExport(const ExportSpec& spec, Work&& work) {
  return runExport(spec, 0, std::forward<Work>(work));
}

// Tests the connection as the frame's connection step does.
bool readerConnected();

}  // namespace lumitag
