#include "datamodel/extension_blocks.h"

#include <algorithm>
#include <functional>
#include <numeric>
#include <utility>

#include "frame/log.h"
#include "frame/text_format.h"

namespace lumitag {
namespace {

std::uint8_t byteAt(std::string_view bytes, std::size_t i) {
  return static_cast<std::uint8_t>(bytes[i]);
}

// The length byte read as a signed byte.
int lengthOf(std::string_view block) {
  return static_cast<std::int8_t>(byteAt(block, ExtensionBlock::kLength));
}

char xorOf(std::string_view bytes) {
  return std::accumulate(bytes.begin(), bytes.end(), '\0', std::bit_xor<char>());
}

bool isLibraryType(std::uint8_t blockType) {
  return blockType == static_cast<std::uint8_t>(ExtensionType::Ext1) ||
         blockType == static_cast<std::uint8_t>(ExtensionType::Ext2);
}

ExtensionType otherType(ExtensionType type) {
  return type == ExtensionType::Ext1 ? ExtensionType::Ext2 : ExtensionType::Ext1;
}

const char* getName(ExtensionType type) {
  return type == ExtensionType::Ext1 ? "getExt1Data" : "getExt2Data";
}

const char* setName(ExtensionType type) {
  return type == ExtensionType::Ext1 ? "setExt1Data" : "setExt2Data";
}

int headerStatus(ExtensionType type) {
  return type == ExtensionType::Ext1 ? kStatusExt1HeaderMalformed : kStatusExt2HeaderMalformed;
}

// Fields joined without a 0 byte before them: Ext1's header, item-type byte and application
// data 1; Ext2's header and application data 2.
std::size_t directFields(ExtensionType type) {
  return type == ExtensionType::Ext1 ? 3 : 2;
}

// The raw block of the other type as the rebuild copies it: byte for byte, its checksum
// included, except for a block that was cut at the end of the area (its length byte negative or
// past the bytes that were left). Copied with that length, it would swallow the block placed
// after it, or end the walk before it, and the new data would be lost while the rebuild
// reported success; so its length byte is set to the bytes it keeps.
ByteString keptBlock(ByteString block) {
  if (!block.empty() && lengthOf(block) != static_cast<int>(block.size())) {
    block[ExtensionBlock::kLength] = static_cast<char>(block.size());
  }
  return block;
}

std::string_view extensionArea(const TagPages& pages) {
  return {reinterpret_cast<const char*>(pages.data()) + kExtensionAreaStart, kExtensionAreaSize};
}

// One block of the chain as the walk finds it: its bytes, cut at the end of the area when its
// length runs past it (or is negative), and its type byte. A block of one byte, a length byte
// alone, has no type (0): the byte after it is the next block's length byte, which would
// otherwise make it a later Ext1 or Ext2 block that hides the real one before it.
struct ChainBlock {
  std::string_view bytes;
  std::uint8_t type = 0;
};

// The blocks from the area's first byte up to a length of 0, the end of the area, or a block
// cut at the end of the area, which is the last one.
std::vector<ChainBlock> walkExtensionChain(std::string_view area) {
  std::vector<ChainBlock> chain;
  while (!area.empty()) {
    const int length = lengthOf(area);
    if (length == 0) break;
    const bool cut = length < 0 || static_cast<std::size_t>(length) > area.size();
    const std::string_view bytes = cut ? area : area.substr(0, static_cast<std::size_t>(length));
    const std::uint8_t blockType =
        bytes.size() > ExtensionBlock::kBlockType ? byteAt(bytes, ExtensionBlock::kBlockType) : 0;
    chain.push_back({bytes, blockType});
    if (cut) break;
    area.remove_prefix(static_cast<std::size_t>(length));
  }
  return chain;
}

// The 0 bytes at the end of the last kept block, after its type byte, are the area's free
// space, not its data: the rebuild writes 0 bytes behind the blocks anyway. Counted as the
// block's own, they would grow it: a block cut at the end of the area would take in the bytes
// that a rebuild frees behind it, and so would one whose length, once a rebuild has moved it
// earlier, ends inside the area; the next rebuild would then refuse to give those bytes back.
// Every other byte, the length byte included, stays as it stands, so that a rebuild that moves
// the block back restores it byte for byte.
void dropFreeSpace(ByteString& blocks, std::size_t lastBlock) {
  const std::size_t ownBytes = blocks.find_last_not_of('\0') + 1;
  blocks.erase(std::max(ownBytes, lastBlock + ExtensionBlock::kBlockType + 1));
}

}  // namespace

ByteString findExtensionBlock(std::string_view area, ExtensionType type) {
  std::string_view found;
  for (const ChainBlock& block : walkExtensionChain(area))
    if (block.type == static_cast<std::uint8_t>(type)) found = block.bytes;
  if (found.size() < ExtensionBlock::minimumSize(type)) return {};
  return ByteString(found);
}

ByteString findOtherSystemsBlocks(std::string_view area) {
  ByteString blocks;
  std::size_t lastBlock = 0;
  for (const ChainBlock& block : walkExtensionChain(area)) {
    // A block of one byte is its length byte alone: no type and no data.
    if (block.bytes.size() > 1 && !isLibraryType(block.type)) {
      lastBlock = blocks.size();
      blocks += block.bytes;
    }
  }
  if (!blocks.empty()) dropFreeSpace(blocks, lastBlock);
  return blocks;
}

void appendExtensionFields(ExtensionType type, std::string_view block, ExtensionFields& fields) {
  if (block.size() < ExtensionBlock::minimumSize(type)) return;
  fields.emplace_back(block.substr(0, ExtensionBlock::kHeaderSize));
  std::size_t texts = ExtensionBlock::kHeaderSize;
  if (type == ExtensionType::Ext1) fields.emplace_back(block.substr(texts++, 1));
  for (std::string& piece : splitAtNul(block.substr(texts))) fields.push_back(std::move(piece));
}

std::optional<ByteString> encodeExtensionBlock(ExtensionType type, const ExtensionFields& fields) {
  ByteString block = fields.empty() ? ByteString() : fields.front();
  if (block.size() > ExtensionBlock::kHeaderSize) return std::nullopt;
  block.resize(ExtensionBlock::kHeaderSize, '\0');
  for (std::size_t i = 1; i < fields.size(); ++i) {
    if (i >= directFields(type)) block.push_back('\0');
    block += fields[i];
  }
  // Trailing 0 bytes are never stored: a block whose content is all 0 bytes goes.
  block.erase(block.find_last_not_of('\0') + 1);
  if (block.size() <= ExtensionBlock::kHeaderSize) return ByteString();
  block[ExtensionBlock::kLength] = static_cast<char>(block.size() & 0xFF);
  block[ExtensionBlock::kBlockType] = static_cast<char>(type);
  block[ExtensionBlock::kReserved] = '\0';
  block[ExtensionBlock::kChecksum] = '\0';
  block[ExtensionBlock::kChecksum] = xorOf(block);
  return block;
}

void placeExtensionField(ExtensionType type, std::size_t index, ByteString value,
                         ExtensionFields& fields) {
  while (fields.size() <= index) {
    const bool itemType = type == ExtensionType::Ext1 && fields.size() == 1;
    fields.push_back(itemType ? ByteString(1, '\0') : ByteString());
  }
  fields[index] = std::move(value);
}

ByteString getExtData(ExtensionType type, const TagPages& pages, ExtensionFields& fields) {
  LT_LOG_INFO(getName(type));
  ByteString block = findExtensionBlock(extensionArea(pages), type);
  appendExtensionFields(type, block, fields);
  LT_LOG_INFO(textf("%s -> OK", getName(type)));
  return block;
}

int setExtData(ExtensionType type, const ExtensionFields& fields, TagPages& pages) {
  LT_LOG_INFO(setName(type));
  std::optional<ByteString> block = encodeExtensionBlock(type, fields);
  if (!block) return headerStatus(type);

  ExtensionFields otherFields;
  ByteString other = keptBlock(getExtData(otherType(type), pages, otherFields));
  ByteString area = type == ExtensionType::Ext1 ? *block + other : other + *block;
  // Blocks that other systems wrote stay theirs: after the library's own, in their order.
  area += findOtherSystemsBlocks(extensionArea(pages));
  if (area.size() > kExtensionAreaSize) return kStatusExtensionAreaFull;

  auto first = pages.begin() + static_cast<std::ptrdiff_t>(kExtensionAreaStart);
  std::fill(first, pages.end(), std::uint8_t{0});
  writeTagBytes(pages, kExtensionAreaBlock, kExtensionAreaByteInBlock, area);
  LT_LOG_INFO(textf("%s -> OK", setName(type)));
  return 0;
}

ByteString getExt1Data(const TagPages& pages, ExtensionFields& fields) {
  return getExtData(ExtensionType::Ext1, pages, fields);
}
ByteString getExt2Data(const TagPages& pages, ExtensionFields& fields) {
  return getExtData(ExtensionType::Ext2, pages, fields);
}
int setExt1Data(const ExtensionFields& fields, TagPages& pages) {
  return setExtData(ExtensionType::Ext1, fields, pages);
}
int setExt2Data(const ExtensionFields& fields, TagPages& pages) {
  return setExtData(ExtensionType::Ext2, fields, pages);
}

ByteString getExtData(ExtensionType type, int trp, ExtensionFields& fields) {
  return getExtData(type, tagPages(trp), fields);
}
int setExtData(ExtensionType type, const ExtensionFields& fields, int trp) {
  return setExtData(type, fields, tagPages(trp));
}
ByteString getExt1Data(int trp, ExtensionFields& fields) {
  return getExtData(ExtensionType::Ext1, trp, fields);
}
ByteString getExt2Data(int trp, ExtensionFields& fields) {
  return getExtData(ExtensionType::Ext2, trp, fields);
}
int setExt1Data(const ExtensionFields& fields, int trp) {
  return setExtData(ExtensionType::Ext1, fields, trp);
}
int setExt2Data(const ExtensionFields& fields, int trp) {
  return setExtData(ExtensionType::Ext2, fields, trp);
}

}  // namespace lumitag
