// What the field exports share: which layout the data model in force gives the memory image,
// the statuses of a refused value, the usage codes of the basic block, and the hand-over of
// text arguments and results.
//
// A setter changes the image whole or not at all: it checks its value first, makes the change
// on a copy of the pages (with a fresh CRC where the layout has one) and takes the copy only
// when every step succeeded, so a failing setter leaves the image exactly as it found it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "datamodel/element_fields.h"
#include "datamodel/field_values.h"
#include "reader/tag_record.h"

namespace lumitag {

// How the image of a tag is read under the data model in force. Every model but 134 and 170
// keeps a basic block; an open connection implies a model of 60, 134, 160 or 170.
enum class FieldLayout {
  BasicBlock,  // models 60 and 160: fixed fields in bytes 0 to 33, CRC at bytes 19 and 20
  Packed,      // model 134: fixed fields in bytes 0 to 23, no CRC
  Elements,    // model 170: a list of object elements from byte 0
};

FieldLayout fieldLayout();

// usageCode (byte 0 of the basic block).
inline constexpr std::uint8_t kUsageItemCheckOutAllowed = 0x11;
inline constexpr std::uint8_t kUsageItemCheckOutNotAllowed = 0x21;
// The user card the initialiser writes, and the value other systems mark user cards with;
// both read as a user card, neither as an item label.
inline constexpr std::uint8_t kUsageUserCard = 0x18;
inline constexpr std::uint8_t kUsageUserCardOther = 0x15;

inline bool isItemLabelUsage(std::uint8_t usage) {
  return usage == kUsageItemCheckOutAllowed || usage == kUsageItemCheckOutNotAllowed;
}
inline bool isUserCardUsage(std::uint8_t usage) {
  return usage == kUsageUserCard || usage == kUsageUserCardOther;
}

// Type of usage (model 170): the high four bits of the type-of-usage element's value byte.
inline constexpr int kTypeOfUsageCheckOutAllowed = 1;
inline constexpr int kTypeOfUsageUserCard = 8;

// The basic-block CRC of pages computed and stored in bytes 19 and 20.
void storeFreshCrc(TagPages& pages);

// A fixed-width text field of width bytes from (block, byteInBlock): the text, then 0 bytes to
// the end of the field, so that nothing of an older, longer text stays. The text is at most
// width bytes and the field lies inside the image (the callers' fixed layouts).
void writeTextField(TagPages& pages, int block, int byteInBlock, std::size_t width,
                    std::string_view text);

// A setter's text argument, or nothing when it is null or longer than maxLength characters.
// Reads at most maxLength + 1 characters of the caller's text.
std::optional<std::string_view> textArgument(const char* text, std::size_t maxLength);

// A getter's result: text copied into the result buffer (up to its first 0 byte, cut to the
// buffer), the caller's pointer set to the buffer when there is one; returns the buffer.
const char* returnText(char** out, const std::string& text);

}  // namespace lumitag
