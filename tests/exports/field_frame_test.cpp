// The frame steps of the field exports: connection and index checks for all of them, the CRC
// test for the seven getters of fixed-layout fields that have it.
#include <ostream>
#include <string>
#include <vector>

#include "exports/field_bench.h"

namespace lumitag::test {
namespace {

// Which argument list an export takes after the tag index, so that callExport can build it.
enum class Shape { GetText, SetText, GetInt, SetInt, Act };

struct FieldExport {
  const char* name;
  Shape shape;
  // Whether the getter checks the basic-block CRC before answering.
  bool crcStep;
};

void PrintTo(const FieldExport& e, std::ostream* os) {
  *os << e.name;
}

// Passes a throwaway argument of the right shape: an out pointer for text getters, "1" or 1 for
// setters, nothing more otherwise.
int callExport(const LoadedLibrary& lib, const FieldExport& e, int trp) {
  char* text = nullptr;
  switch (e.shape) {
    case Shape::GetText:
      return lib.call<int>(e.name, trp, &text);
    case Shape::SetText:
      return lib.call<int>(e.name, trp, "1");
    case Shape::SetInt:
      return lib.call<int>(e.name, trp, 1);
    case Shape::GetInt:
    case Shape::Act:
      return lib.call<int>(e.name, trp);
  }
  // Reached only with a value outside the enum, since each listed Shape returns inside the switch.
  return 0;
}

// BibGetItemID traces its checks.
std::vector<LogRecord> entryRecords(const FieldExport& e, int trp) {
  // BibGetItemID alone logs a "trp=" record after its entry; the others log only their name.
  if (std::string(e.name) != "BibGetItemID") return {info(e.name)};
  return {info(e.name), info("trp=" + std::to_string(trp))};
}

class FieldFrame : public testing::TestWithParam<FieldExport> {};

TEST_P(FieldFrame, WithoutAConnectionFailsWith6) {
  const FieldExport& e = GetParam();
  // Model 60 and a field with one tag, but the reader is never opened, so every export fails with
  // -6.
  LoadedLibrary lib(modelIni(60), fieldText({tagWith(SimBlocks{})}));
  std::size_t mark = lib.logSize();
  EXPECT_EQ(callExport(lib, e, 0), -6);
  std::vector<LogRecord> expected = entryRecords(e, 0);
  expected.push_back(warning("-6"));
  EXPECT_EQ(lib.logRecordsFrom(mark), expected);
}

TEST_P(FieldFrame, IndexOutsideTheTableFailsWith14WithoutARecord) {
  const FieldExport& e = GetParam();
  for (int trp : {1, -1}) {
    // A fresh bench per index, with a valid CRC, so only the index check can fail.
    FieldBench bench(60, withCrc(image("11 01 01")));
    EXPECT_EQ(callExport(bench.lib, e, trp), -14);
    std::vector<LogRecord> expected = entryRecords(e, trp);
    // BibGetItemID also logs its connection check before rejecting the index. No other export logs
    // anything past its entry.
    if (expected.size() > 1) expected.push_back(info("CHECK_CONNECTION .. OK"));
    EXPECT_EQ(bench.records(), expected);
    EXPECT_EQ(bench.lastError(), -14);
  }
}

TEST_P(FieldFrame, OnlyTheSevenGettersTestTheCrc) {
  const FieldExport& e = GetParam();
  // With no CRC stored, exactly the getters with crcStep must return -10 and log a record starting
  // "crc1=".
  FieldBench bench(60, image("11 01 01"));  // no CRC stored
  int result = callExport(bench.lib, e, 0);
  EXPECT_EQ(result == -10, e.crcStep) << result;
  EXPECT_EQ(hasRecordStarting(bench.records(), "crc1="), e.crcStep);
}

// Eighteen exports, seven of them with crcStep set. The name generator uses the export name as the
// test name.
INSTANTIATE_TEST_SUITE_P(
    All, FieldFrame,
    testing::Values(FieldExport{"BibGetItemID", Shape::GetText, true},
                    FieldExport{"BibSetItemID", Shape::SetText, false},
                    FieldExport{"BibGetLibraryCountryID", Shape::GetText, true},
                    FieldExport{"BibSetLibraryCountryID", Shape::SetText, false},
                    FieldExport{"BibGetLibraryInstitutionID", Shape::GetText, true},
                    FieldExport{"BibSetLibraryInstitutionID", Shape::SetText, false},
                    FieldExport{"BibGetItemCheckOutAllowed", Shape::GetInt, true},
                    FieldExport{"BibSetItemCheckOutAllowed", Shape::SetInt, false},
                    FieldExport{"BibGetIsUserCard", Shape::GetInt, false},
                    FieldExport{"BibGetIsItemLabel", Shape::GetInt, true},
                    FieldExport{"BibGetItemType", Shape::GetInt, false},
                    FieldExport{"BibSetItemType", Shape::SetInt, false},
                    FieldExport{"BibGetItemPartsInPackage", Shape::GetInt, true},
                    FieldExport{"BibSetItemPartsInPackage", Shape::SetInt, false},
                    FieldExport{"BibGetItemPartOfPackage", Shape::GetInt, true},
                    FieldExport{"BibSetItemPartOfPackage", Shape::SetInt, false},
                    FieldExport{"BibInitItemLabel", Shape::Act, false},
                    FieldExport{"BibInitUserCard", Shape::Act, false}),
    [](const testing::TestParamInfo<FieldExport>& p) { return p.param.name; });

}  // namespace
}  // namespace lumitag::test
