// The inventory: the tags in the reader's field become the records of the tag table.
#pragma once

namespace lumitag {

// The CRC test of the inventory's repeat decision: the stored CRC of record trp against the
// computed one, whatever the data model, leaving the CRC record in the log. trp must be a
// record of the tag table.
bool isTagCrcValid(int trp);

}  // namespace lumitag
