// The byte access on a record of the process-wide tag table.
#include "datamodel/tag_image.h"
#include "frame/process_state.h"

namespace lumitag {

TagPages& tagPages(int trp) {
  return tagRecord(trp).pages;
}

bool writeTagBytes(int trp, int block, int byteInBlock, std::string_view bytes) {
  return writeTagBytes(tagPages(trp), block, byteInBlock, bytes);
}

std::string readTagString(int trp, int block, int byteInBlock, int maxLen) {
  return readTagString(tagPages(trp), block, byteInBlock, maxLen);
}

std::string readTagBytes(int trp, int block, int byteInBlock, int len) {
  return readTagBytes(tagPages(trp), block, byteInBlock, len);
}

}  // namespace lumitag
