// Model-170 element lists at their limits, as other systems and damaged tags hold them: a list
// that fills the memory, a list whose old elements lie behind its end, an element cut at the
// end of the memory. A setter either refuses with the image unchanged, or its own field reads
// back what was set and every other field reads as before.
#include <ostream>
#include <string>
#include <variant>

#include "exports/field_bench.h"

namespace lumitag::test {
namespace {

// Every field the exports read.
struct Reading {
  std::string id, country, institution;
  int allowed = 0, itemLabel = 0, parts = 0, part = 0, type = 0;
  friend bool operator==(const Reading&, const Reading&) = default;
};

void PrintTo(const Reading& r, std::ostream* os) {
  *os << "id \"" << r.id << "\" country \"" << r.country << "\" institution \"" << r.institution
      << "\" allowed " << r.allowed << " item label " << r.itemLabel << " parts " << r.parts
      << " of " << r.part << " type " << r.type;
}

Reading readAll(const FieldBench& bench) {
  return {bench.text("BibGetItemID").second,
          bench.text("BibGetLibraryCountryID").second,
          bench.text("BibGetLibraryInstitutionID").second,
          bench.get("BibGetItemCheckOutAllowed"),
          bench.get("BibGetIsItemLabel"),
          bench.get("BibGetItemPartsInPackage"),
          bench.get("BibGetItemPartOfPackage"),
          bench.get("BibGetItemType")};
}

struct Call {
  const char* setter;
  std::variant<int, const char*> value;
};

void PrintTo(const Call& c, std::ostream* os) {
  *os << c.setter << " ";
  std::visit([os](auto v) { *os << v; }, c.value);
}

int run(const FieldBench& bench, const Call& call) {
  return std::visit([&](auto v) { return bench.set(call.setter, v); }, call.value);
}

// "INIT", a content parameter listing OIDs 3 to 7, type of usage 1, owner DK-, 3 of 1, item
// type BA (22 bytes), then an element of OID 6 whose 88 data bytes end the list at byte 111,
// with no room for an end byte.
constexpr const char* kFullHead =
    "31 03 4B 93 40 02 01 F8 05 01 10 03 02 22 C1 14 01 1F 67 02 42 41 06 58";
const Reading kFullReading{"INIT", "DK", "", 1, 1, 3, 1, 1};

SimBlocks fullList() {
  SimBlocks blocks = image(kFullHead);
  for (std::size_t i = 24; i < blocks.size(); ++i) blocks[i] = 0x55;
  return blocks;
}

SimBlocks fullListWith(std::size_t offset, const std::string& hex) {
  SimBlocks blocks = fullList();
  return put(blocks, offset, hex);
}

// The full list with its identifier shortened to "AB": the list moves up by a byte and its end
// byte now fits at byte 111.
SimBlocks fullListWithShortId() {
  SimBlocks blocks = fullList();
  SimBlocks moved = image("31 02 08 80");
  std::copy(blocks.begin() + 5, blocks.end(), moved.begin() + 4);
  moved[111] = 0;
  return moved;
}

struct FullCase {
  Call call;
  int status;
  SimBlocks after;
  Reading reading;
};

void PrintTo(const FullCase& c, std::ostream* os) {
  PrintTo(c.call, os);
}

Reading with(Reading r, void (*change)(Reading&)) {
  change(r);
  return r;
}

class Model170FullList : public testing::TestWithParam<FullCase> {};

// An edit that fits the 112 bytes is made, the value a field holds included; the end byte is
// written only where there is room for it.
TEST_P(Model170FullList, EditThatFitsIsMade) {
  const FullCase& c = GetParam();
  FieldBench bench(170, fullList());
  ASSERT_EQ(readAll(bench), kFullReading);
  EXPECT_EQ(run(bench, c.call), c.status);
  EXPECT_EQ(hexOf(bench.written()), hexOf(c.after));
  EXPECT_EQ(readAll(bench), c.reading);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Model170FullList,
    testing::Values(FullCase{{"BibSetItemID", "INIT"}, 0, fullList(), kFullReading},
                    FullCase{{"BibSetItemID", "ABCD"},
                             0,
                             fullListWith(2, "08 86 40"),
                             with(kFullReading, [](Reading& r) { r.id = "ABCD"; })},
                    FullCase{{"BibSetItemCheckOutAllowed", 1}, 0, fullList(), kFullReading},
                    FullCase{{"BibSetItemCheckOutAllowed", 0},
                             0,
                             fullListWith(10, "00"),
                             with(kFullReading, [](Reading& r) { r.allowed = 0; })},
                    FullCase{{"BibSetLibraryCountryID", "DK"}, 0, fullList(), kFullReading},
                    FullCase{{"BibSetLibraryInstitutionID", ""}, 0, fullList(), kFullReading},
                    FullCase{{"BibSetItemPartsInPackage", 3}, 0, fullList(), kFullReading},
                    FullCase{{"BibSetItemPartOfPackage", 2},
                             0,
                             fullListWith(17, "20"),
                             with(kFullReading, [](Reading& r) { r.part = 2; })},
                    FullCase{{"BibSetItemType", 1}, 0, fullList(), kFullReading},
                    FullCase{{"BibSetItemType", 2},
                             0,
                             fullListWith(20, "41 43"),
                             with(kFullReading, [](Reading& r) { r.type = 2; })},
                    FullCase{{"BibSetItemID", "AB"},
                             0,
                             fullListWithShortId(),
                             with(kFullReading, [](Reading& r) { r.id = "AB"; })},
                    // two bytes longer: past byte 111
                    FullCase{{"BibSetItemID", "ABCDEFG"}, -15, fullList(), kFullReading}));

struct ClearedCase {
  const char* what;
  SimBlocks before;
  SimBlocks after;
  Reading reading;
};

void PrintTo(const ClearedCase& c, std::ostream* os) {
  *os << c.what;
}

// The list of the full list's head without the element of OID 6, its first byte replaced.
SimBlocks oldElementsBehind(const std::string& first) {
  SimBlocks blocks = image("31 03 4B 93 40 02 01 F8 05 01 10 03 02 22 C1 14 01 1F 67 02 42 41");
  return put(blocks, 0, first);
}

SimBlocks identifierAbOver(SimBlocks blocks) {
  return put(blocks, 0, "31 02 08 80 00");
}

SimBlocks endedAtByte11() {
  SimBlocks blocks = oldElementsBehind("31");
  return put(blocks, 11, "00");
}

class Model170ClearedList : public testing::TestWithParam<ClearedCase> {};

// The first element written into a list that ends at byte 0 is its only one: the old elements
// behind the end byte stay unread, and the fields they held still read as absent.
TEST_P(Model170ClearedList, IdentifierBringsNoOldElementBack) {
  const ClearedCase& c = GetParam();
  FieldBench bench(170, c.before);
  EXPECT_EQ(bench.set("BibSetItemID", "AB"), 0);
  EXPECT_EQ(hexOf(bench.written()), hexOf(c.after));
  EXPECT_EQ(readAll(bench), c.reading);
}

const Reading kOnlyIdAb{"AB", "", "", -12, 0, 0, 0, 0};

INSTANTIATE_TEST_SUITE_P(
    Table, Model170ClearedList,
    testing::Values(ClearedCase{"end byte at byte 0", oldElementsBehind("00"),
                                identifierAbOver(oldElementsBehind("00")), kOnlyIdAb},
                    // a precursor of OID 0 ends the list as the 0 byte does
                    ClearedCase{"OID 0 at byte 0", oldElementsBehind("40"),
                                identifierAbOver(oldElementsBehind("40")), kOnlyIdAb},
                    // the list ends after the type of usage: the owner, the parts and the item type
                    // stay behind its end byte
                    ClearedCase{
                        "end byte at byte 11", endedAtByte11(),
                        image("31 02 08 80 02 01 F8 05 01 10 00 00 02 22 C1 14 01 1F 67 02 42 41"),
                        Reading{"AB", "", "", 1, 1, 0, 0, 0}}));

// "INIT", a content parameter listing OIDs 4 and 5, and lastElements after an element of OID 9
// that fills the memory up to them, so that they end at byte 111 or run past it.
SimBlocks endingIn(const std::string& firstElements, const std::string& lastElements) {
  SimBlocks blocks = image("31 03 4B 93 40 02 01 60 " + firstElements);
  std::size_t last = blocks.size() - (lastElements.size() + 1) / 3;
  std::size_t filler = (firstElements.size() + 1) / 3 + 8;
  put(blocks, filler, "09");
  blocks[filler + 1] = static_cast<std::uint8_t>(last - filler - 2);
  for (std::size_t i = filler + 2; i < last; ++i) blocks[i] = 0x55;
  return put(blocks, last, lastElements);
}

// The set information 14 05 1F at bytes 109 to 111 declares five data bytes; the one inside the
// memory reads as 3 of 1.
SimBlocks cutSetInformation() {
  return endingIn("05 01 10", "14 05 1F");
}
const Reading kCutSetReading{"INIT", "", "", 1, 1, 3, 1, 0};

// The type of usage 05 00 at bytes 110 and 111 has no value byte inside the memory: no
// permission, no item label.
SimBlocks cutTypeOfUsage() {
  return endingIn("14 01 1F", "05 00");
}
const Reading kCutTypeReading{"INIT", "", "", -12, 0, 3, 1, 0};

struct CutCase {
  const char* what;
  SimBlocks before;
  Call call;
  int status;
  Reading reading;
};

void PrintTo(const CutCase& c, std::ostream* os) {
  *os << c.what << " ";
  PrintTo(c.call, os);
}

class Model170CutElement : public testing::TestWithParam<CutCase> {};

// An edit that would move an element cut at the end of the memory, whose declared length would
// then cover other bytes, is refused with -15 and changes nothing; an edit that leaves it in
// place is made.
TEST_P(Model170CutElement, StaysWhereItIsOrTheEditIsRefused) {
  const CutCase& c = GetParam();
  FieldBench bench(170, c.before);
  EXPECT_EQ(run(bench, c.call), c.status);
  if (c.status != 0) {
    EXPECT_EQ(hexOf(bench.written()), hexOf(c.before));
  }
  EXPECT_EQ(readAll(bench), c.reading);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Model170CutElement,
    testing::Values(
        CutCase{
            "set information", cutSetInformation(), {"BibSetItemID", "AB"}, -15, kCutSetReading},
        CutCase{"set information",
                cutSetInformation(),
                {"BibSetItemID", "ABCD"},
                0,
                with(kCutSetReading, [](Reading& r) { r.id = "ABCD"; })},
        CutCase{"set information",
                cutSetInformation(),
                {"BibSetItemCheckOutAllowed", 8},
                0,
                with(kCutSetReading,
                     [](Reading& r) {
                       r.allowed = 0;
                       r.itemLabel = 0;
                     })},
        CutCase{"type of usage", cutTypeOfUsage(), {"BibSetItemID", "AB"}, -15, kCutTypeReading},
        CutCase{"type of usage",
                cutTypeOfUsage(),
                {"BibSetItemPartOfPackage", 2},
                0,
                with(kCutTypeReading, [](Reading& r) { r.part = 2; })}));

}  // namespace
}  // namespace lumitag::test
