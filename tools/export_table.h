// The library's exports as the host program knows them: ordinal, exported name, the name the
// function has where symbols cannot carry a decoration, and the shape of its argument list.
#pragma once

#include <string>
#include <vector>

namespace lumitag::host {

// Result type, then the argument types in order.
enum class Shape {
  Int_,
  Text_,
  Void_,
  Byte_,
  Int_Int,
  Void_Int,
  Int_IntInt,
  Int_IntIntInt,
  Int_IntOutText,
  Int_IntOutByte,
  Int_IntText,
  Int_IntTextInt,
  Int_IntTextText,
  Int_IntTextTextInt,
  Int_HandleIntHandle,
};

struct ExportInfo {
  int ordinal;
  const char* exportName;  // as in the Windows export table (decorated where it is)
  const char* plainName;   // the function's own name
  Shape shape;
};

const std::vector<ExportInfo>& exportTable();

// How many arguments the caller writes for a shape (out pointers and handles are supplied).
int callerArguments(Shape shape);

}  // namespace lumitag::host
