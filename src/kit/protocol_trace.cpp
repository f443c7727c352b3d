/*
 * Formats one host exchange as two text lines and appends them to the trace file, first rotating
 * the file once it has grown to 4 MiB. traceExchange is the only writer. It takes one UTC time
 * stamp for both lines, so a request and its reply share a stamp. When the file cannot be opened
 * it returns without an error.
 */
#include "kit/protocol_trace.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>

namespace lumitag::kit {
namespace {

constexpr std::uintmax_t kMaxTraceBytes = 4u << 20;
constexpr const char* kOldTraceFile = "Lumitag-protocol.old.log";

std::string hexByte(std::uint8_t b) {
  char text[3];
  std::snprintf(text, sizeof text, "%02X", b);
  return text;
}

std::string controlText(std::uint8_t control) {
  return "0x" + hexByte(control);
}

std::string timeStamp() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  char text[32];
  std::tm utc{};
  // gmtime can return null, and the zeroed tm is then printed instead of failing.
  if (const std::tm* t = std::gmtime(&seconds)) utc = *t;
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
  char full[48];
  std::snprintf(full, sizeof full, "%s.%03dZ", text, static_cast<int>(millis));
  return full;
}

// A missing file or a failed size query leaves things as they are. A failed rename is ignored, so
// appending continues to the full file.
void rotateWhenFull() {
  std::error_code ec;
  const auto size = std::filesystem::file_size(kProtocolTraceFile, ec);
  if (ec || size < kMaxTraceBytes) return;
  std::filesystem::rename(kProtocolTraceFile, kOldTraceFile, ec);
}

}  // namespace

std::string traceRequestText(const HostRequest& request) {
  std::string text = "send ";
  text.append(controlText(request.control)).append(":");
  for (std::size_t i = 0; i < request.bytes.size(); ++i) {
    // Bytes from secretOffset up to secretOffset + secretLength print as "**"; a secretLength of 0
    // masks nothing.
    const bool secret =
        i >= request.secretOffset && i < request.secretOffset + request.secretLength;
    text.append(" ").append(secret ? std::string("**") : hexByte(request.bytes[i]));
  }
  return text;
}

std::string traceReplyText(const HostRequest& request, const lumisim::Reply& reply) {
  std::string text = "recv ";
  text.append(controlText(request.control)).append(": ");
  // A negative status is a kit error, and no reply bytes follow it; otherwise the status shows as
  // one hex byte.
  if (reply.status < 0) return text.append("error ").append(std::to_string(reply.status));
  text.append("status 0x").append(hexByte(static_cast<std::uint8_t>(reply.status)));
  if (!reply.data.empty()) {
    text.append(":");
    for (std::uint8_t b : reply.data) text.append(" ").append(hexByte(b));
  }
  return text;
}

void traceExchange(const HostRequest& request, const lumisim::Reply& reply) {
  rotateWhenFull();
  std::ofstream out(kProtocolTraceFile, std::ios::binary | std::ios::app);
  if (!out) return;  // the trace is a help, never a reason for a command to fail
  const std::string stamp = timeStamp();
  out << stamp << " " << traceRequestText(request) << "\n"
      << stamp << " " << traceReplyText(request, reply) << "\n";
}

}  // namespace lumitag::kit
