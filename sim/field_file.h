// The field file: the simulated world as JSON, read at start and written back after every
// change a command makes, so that a second process sees the tags as the first one left them. A
// command that leaves the field as the file holds it writes nothing (what the tags keep while
// powered is not in the file).
//
//   {
//     "readers": 1,              readers on the USB bus (0, 1, 2 ...)
//     "connect": "ok",           "fail": opening the reader fails
//     "close": "ok",             "fail": closing the reader fails
//     "scanListSizes": [1, 0],   optional: answers to the next scan list size questions,
//                                taken in order; after them "readers" applies
//     "faults": [                results replacing reader commands, first match applies:
//       { "command": "B0:24", "result": -4030, "count": 2 }
//     ],                         command "69", "6A", "B0:xx", "B1:xx"; result < 0 a failure
//                                below the reader protocol, > 0 a reader status, 0 an empty
//                                answer of success; count omitted: every time (counts are
//                                taken down and saved); a replaced command never reaches the
//                                tags
//     "tags": [
//       { "uid": "E004011012345678",     16 hex digits, in the order the reader reports them
//         "blocks": "1101...",           224 hex digits: blocks 0 to 27 (default all 0)
//         "dsfid": "00", "afi": "07", "eas": false,
//         "passwords": { "easAfi": "00000000", "destroy": "00000000" },
//         "protected": { "eas": false, "afi": false },
//         "present": true, "destroyed": false,
//         "shortRead": { "blocks": 20, "blockSize": 4 } }   optional, see below
//     ]
//   }
//
// A fault of result 0 ahead of another for the same command lets that command pass its count
// of times before the other applies: { "command": "69", "result": 0, "count": 1 } and then
// { "command": "69", "result": -4030, "count": 1 } fail the second RF reset. The passing
// sends answer success without being carried out, so this suits commands whose answer holds no
// data (RF reset "69", RF on "6A") and whose effect on the tags the run does not need.
//
// "shortRead": every block read of the tag (B0:23) answers with status 0 but delivers at most
// "blocks" blocks (0 to 28, default 28), each cut to its first "blockSize" bytes (1 to 4,
// default 4); the answer reports that count and that size. Without the key a read delivers
// what it asked for.
//
// Every key but a tag's "uid" may be left out (the values shown are the defaults). Every number
// is a whole number within the range of a 32-bit int; one beyond it makes the file malformed.
// Keys the simulation does not know are kept, at every level, when the file is written back; a
// list or object nested deeper than a tag's "passwords" is written on one line. A number there
// comes back as the same number, in the writer's form (1.50 as 1.5, 1e3 as 1000.0); one that
// would come back as another number (an integer beyond 64 bits, a decimal with more digits than
// a double holds, now and then one the writer puts another way: 1e23 as 9.999999999999999e+22)
// makes the file malformed. A file nested deeper than 64 levels is malformed.
// The diagnostic of a malformed file names the key, or the line and column of a syntax error,
// and never quotes the file: it may hold passwords. Only the path to a number that would not come
// back holds names of the file's keys ("tags[0].weight"); a key of anything but ASCII letters,
// digits and '_' is quoted there with every control and non-ASCII character escaped.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "sim/field.h"

namespace lumisim {

// The field the text describes, or nothing with error saying what is wrong where.
std::optional<Field> parseField(const std::string& text, std::string& error);
std::string serializeField(const Field& field);

// The new file beside path that writeFileAtomically writes first: its name holds the process
// id, so that processes sharing one field file never write into each other's temporary file.
std::filesystem::path temporaryPathFor(const std::filesystem::path& path);

// Writes text to a new file beside path and renames it over path, so that a reader of path
// sees either the old or the new content, never a part. The new file is created afresh: whatever
// already stands at its name (a file, a link, a directory) is never opened; the save fails and
// leaves it as it is. false when the save failed, with error naming what failed and the system's
// reason
// ("cannot write X: No space left on device"); the file at path is then unchanged, and a new
// file this call created is removed.
bool writeFileAtomically(const std::filesystem::path& path, const std::string& text,
                         std::string& error);

}  // namespace lumisim
