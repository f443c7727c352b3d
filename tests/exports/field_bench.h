// One simulated tag with a chosen memory image, the library open under a chosen data model and
// an inventory taken: the starting point of the field-export tests. Images are written as hex
// text ("11 01 01" from byte 0 on, or at an offset), compared as hex text so that a failure
// shows the bytes, and read back from the simulated tag after the page write-back.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "exports/tag_fixture.h"

namespace lumitag::test {

inline std::string modelIni(int model) {
  return "[DefaultDataModel]\r\nIsoItemLabel=" + std::to_string(model) + "\r\n";
}

// Writes the bytes of hex text ("31 03 4B", blanks ignored) into blocks from offset on.
inline SimBlocks& put(SimBlocks& blocks, std::size_t offset, const std::string& hex) {
  std::string digits;
  for (char c : hex)
    if (c != ' ') digits.push_back(c);
  for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
    blocks.at(offset + i / 2) =
        static_cast<std::uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16));
  return blocks;
}

// An image holding the bytes of hex text from byte 0 on, every other byte 0.
inline SimBlocks image(const std::string& hex, std::size_t offset = 0) {
  SimBlocks blocks{};
  return put(blocks, offset, hex);
}

// The first count bytes of the image as hex text, one blank between bytes.
inline std::string hexHead(const SimBlocks& blocks, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count && i < blocks.size(); ++i) {
    char byte[4];
    std::snprintf(byte, sizeof byte, "%02X", blocks[i]);
    if (!text.empty()) text += ' ';
    text += byte;
  }
  return text;
}

// The image as hex text, one blank between bytes, trailing 0 bytes left out.
inline std::string hexOf(const SimBlocks& blocks) {
  std::size_t used = blocks.size();
  while (used > 0 && blocks[used - 1] == 0) --used;
  return hexHead(blocks, used);
}

// The image's bytes as far as the hex text list reaches ("14 01 00": three bytes), so that a 0
// byte at its end counts.
inline std::string hexAsFar(const SimBlocks& blocks, const std::string& list) {
  return hexHead(blocks, (list.size() + 1) / 3);
}

// An image with a valid basic-block CRC.
inline SimBlocks withCrc(SimBlocks blocks) {
  storeLabelCrc(blocks);
  return blocks;
}

inline SimTag tagWith(const SimBlocks& blocks, std::uint8_t afi = 0x07) {
  SimTag tag = freshTag();
  tag.blocks = blocks;
  tag.afi = afi;
  return tag;
}

class FieldBench : public TagBench {
 public:
  FieldBench(int model, const SimBlocks& blocks, std::vector<SimFault> faults = {},
             std::uint8_t afi = 0x07)
      : TagBench({tagWith(blocks, afi)}, std::move(faults), modelIni(model)) {}

  // A getter of an int on tag 0.
  int get(const char* name) const { return lib.call<int>(name, 0); }
  // A setter of an int or a text on tag 0.
  template <typename Value>
  int set(const char* name, Value value) const {
    return lib.call<int>(name, 0, value);
  }
  // A text getter on tag 0: its status and the text its pointer was given ("<unset>" when the
  // pointer was left alone).
  std::pair<int, std::string> text(const char* name) const {
    char* text = nullptr;
    int status = lib.call<int>(name, 0, &text);
    return {status, text != nullptr ? std::string(text) : std::string("<unset>")};
  }
  // Writes the image of tag 0 back and returns the blocks the simulated tag then holds.
  SimBlocks written() const {
    EXPECT_EQ(lib.call<int>("BibWriteChangedPages", 0), 0);
    return tag(0).blocks;
  }
};

}  // namespace lumitag::test
