// Encoding and decoding of a full data-model-170 element list: every element the library
// writes, in the order a fully described item label holds them.
#include <benchmark/benchmark.h>

#include "datamodel/element_builders.h"
#include "datamodel/object_elements.h"
#include "datamodel/tag_image.h"

namespace lumitag {
namespace {

// Builds the list in label order: the primary item identifier first, then a content parameter
// naming the four elements that follow, in that same order, all written from the start of a zeroed
// image.
TagPages encodeFullList() {
  ByteString list = encodeElement(RelativeOid::PrimaryItemId, "0012345678");
  list += buildContentParameterElement({RelativeOid::OwnerInstitution, RelativeOid::SetInformation,
                                        RelativeOid::TypeOfUsage, RelativeOid::MediaFormat});
  list += encodeElement(RelativeOid::OwnerInstitution, "DE-Frei148");
  // If encodeSetInformation refuses these values, value_or appends nothing and the list lacks that
  // element.
  list += encodeSetInformation(3, 1).value_or(ByteString());
  list += buildTypeOfUsageElement(0x10);
  list += encodeElement(RelativeOid::MediaFormat, "BA");
  list.push_back('\0');
  TagPages pages{};
  writeTagBytes(pages, 0, 0, list);
  return pages;
}

void EncodeFullElementList(benchmark::State& state) {
  // DoNotOptimize keeps the returned image alive, so each iteration encodes and writes the whole
  // list.
  for (auto _ : state) benchmark::DoNotOptimize(encodeFullList());
}
BENCHMARK(EncodeFullElementList);

void DecodeFullElementList(benchmark::State& state) {
  // The image is built once, outside the timed loop, so only the five reads are measured.
  const TagPages pages = encodeFullList();
  for (auto _ : state) {
    benchmark::DoNotOptimize(readElement(pages, RelativeOid::PrimaryItemId));
    benchmark::DoNotOptimize(readElement(pages, RelativeOid::OwnerInstitution));
    benchmark::DoNotOptimize(readElement(pages, RelativeOid::SetInformation));
    benchmark::DoNotOptimize(getTypeOfUsage(pages));
    benchmark::DoNotOptimize(readElement(pages, RelativeOid::MediaFormat));
  }
}
BENCHMARK(DecodeFullElementList);

}  // namespace
}  // namespace lumitag
