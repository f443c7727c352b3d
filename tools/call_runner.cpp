/*
 * Runs one call into a loaded library from a line of words. splitWords breaks the line up. runCall
 * finds the export by either name, checks the word count with callerArguments, resolves the symbol
 * and passes it to dispatch. dispatch casts the symbol to the function type its Shape names and
 * converts words through Arguments. The call is echoed with its result and any value returned
 * through an out parameter, plus the library's BibResult text after a negative status. Errors go
 * to err, and runCall then returns false.
 */
#include "call_runner.h"

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string_view>

#include "export_table.h"
#include "lumitag.h"

namespace lumitag::host {
namespace {

const ExportInfo* findExport(const std::string& name) {
  for (const ExportInfo& info : exportTable()) {
    if (name == info.exportName || name == info.plainName) return &info;
  }
  return nullptr;
}

// Base 0 takes decimal, 0x hex and leading-0 octal. Any trailing character, as in "12a", fails the
// parse.
bool parseInt(const std::string& text, int& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  long long parsed = std::strtoll(text.c_str(), &end, 0);
  if (end == nullptr || *end != '\0') return false;
  value = static_cast<int>(parsed);
  return true;
}

// Texts are appended, not joined with +: GCC 12 warns falsely (-Wrestrict) on
// "..." + std::string at -O2 and above.
std::string quoted(const char* text) {
  // A null pointer prints unquoted, so it cannot be mistaken for a returned text.
  if (text == nullptr) return "(null)";
  return std::string("\"").append(text).append("\"");
}

// An argument as it would be typed again: quoted where blanks or emptiness need it.
std::string echoed(const std::string& word) {
  // For example, abc stays as it is, while "a b" and the empty word come back in quotes.
  if (!word.empty() && word.find_first_of(" \t") == std::string::npos) return word;
  return "\"" + word + "\"";
}

std::string hexByte(unsigned char value) {
  char buffer[8];
  // For example, 10 prints as 0x0A, which fits the buffer with its terminator.
  std::snprintf(buffer, sizeof buffer, "0x%02X", static_cast<unsigned>(value));
  return buffer;
}

// The arguments of one call, converted by the shape's types.
class Arguments {
 public:
  // Only references are kept, so an Arguments must not outlive its words. Word 0 is the export
  // name, so arguments start at 1.
  Arguments(const std::vector<std::string>& words, std::ostream& err) : words_(words), err_(err) {}
  bool intAt(std::size_t i, int& value) const {
    if (parseInt(words_.at(i), value)) return true;
    err_ << "argument " << i << " is not a number: " << words_.at(i) << "\n";
    return false;
  }
  // The word "null" passes a null pointer, so that hosts' mistakes can be tried too.
  const char* textAt(std::size_t i) const {
    return words_.at(i) == "null" ? nullptr : words_.at(i).c_str();
  }

 private:
  const std::vector<std::string>& words_;
  std::ostream& err_;
};

template <typename Fn>
Fn* as(void* symbol) {
  return reinterpret_cast<Fn*>(symbol);
}

// Calls symbol by shape; result is the printed result, extra what the export handed back.
bool dispatch(Shape shape, void* sym, const Arguments& a, std::string& result, std::string& extra,
              int& status) {
  using T = const char*;
  // A Shape name gives the return type, an underscore, then the parameter types.
  int i0 = 0, i1 = 0, i2 = 0;
  status = 0;
  switch (shape) {
    case Shape::Int_:
      status = as<int LUMITAG_CALL()>(sym)();
      break;
    case Shape::Text_:
      result = quoted(as<T LUMITAG_CALL()>(sym)());
      // Text and void results set no status, so runCall never fetches BibResult for them.
      return true;
    case Shape::Void_:
      as<void LUMITAG_CALL()>(sym)();
      result = "(void)";
      return true;
    case Shape::Byte_:
      // A byte result lies in 0 to 255 and is never negative.
      status = as<unsigned char LUMITAG_CALL()>(sym)();
      break;
    case Shape::Int_Int:
      if (!a.intAt(1, i0)) return false;
      status = as<int LUMITAG_CALL(int)>(sym)(i0);
      break;
    case Shape::Void_Int:
      if (!a.intAt(1, i0)) return false;
      as<void LUMITAG_CALL(int)>(sym)(i0);
      result = "(void)";
      return true;
    case Shape::Int_IntInt:
      if (!a.intAt(1, i0) || !a.intAt(2, i1)) return false;
      status = as<int LUMITAG_CALL(int, int)>(sym)(i0, i1);
      break;
    case Shape::Int_IntIntInt:
      if (!a.intAt(1, i0) || !a.intAt(2, i1) || !a.intAt(3, i2)) return false;
      status = as<int LUMITAG_CALL(int, int, int)>(sym)(i0, i1, i2);
      break;
    case Shape::Int_IntOutText: {
      if (!a.intAt(1, i0)) return false;
      char* text = nullptr;
      status = as<int LUMITAG_CALL(int, char**)>(sym)(i0, &text);
      // The text is printed only when the export set the pointer.
      if (text != nullptr) extra.append(" ").append(quoted(text));
      break;
    }
    case Shape::Int_IntOutByte: {
      if (!a.intAt(1, i0)) return false;
      unsigned char value = 0;
      status = as<int LUMITAG_CALL(int, unsigned char*)>(sym)(i0, &value);
      // The byte is printed only when the status is not negative.
      if (status >= 0) extra.append(" ").append(hexByte(value));
      break;
    }
    case Shape::Int_IntText:
      if (!a.intAt(1, i0)) return false;
      status = as<int LUMITAG_CALL(int, T)>(sym)(i0, a.textAt(2));
      break;
    case Shape::Int_IntTextInt:
      // The text is word 2 and the int is word 3, in parameter order.
      if (!a.intAt(1, i0) || !a.intAt(3, i1)) return false;
      status = as<int LUMITAG_CALL(int, T, int)>(sym)(i0, a.textAt(2), i1);
      break;
    case Shape::Int_IntTextText:
      if (!a.intAt(1, i0)) return false;
      status = as<int LUMITAG_CALL(int, T, T)>(sym)(i0, a.textAt(2), a.textAt(3));
      break;
    case Shape::Int_IntTextTextInt:
      if (!a.intAt(1, i0) || !a.intAt(4, i1)) return false;
      status = as<int LUMITAG_CALL(int, T, T, int)>(sym)(i0, a.textAt(2), a.textAt(3), i1);
      break;
    case Shape::Int_HandleIntHandle:
      // Only word 2 is converted. Words 1 and 3 are counted by callerArguments, but both handles
      // are passed as null.
      if (!a.intAt(2, i0)) return false;
      status = as<int LUMITAG_CALL(void*, unsigned long, void*)>(sym)(
          nullptr, static_cast<unsigned long>(i0), nullptr);
      break;
  }
  result = std::to_string(status);
  return true;
}

}  // namespace

int callerArguments(Shape shape) {
  switch (shape) {
    case Shape::Int_:
    case Shape::Text_:
    case Shape::Void_:
    case Shape::Byte_:
      return 0;
    case Shape::Int_Int:
    case Shape::Void_Int:
    case Shape::Int_IntOutText:
    case Shape::Int_IntOutByte:
      return 1;
    case Shape::Int_IntInt:
    case Shape::Int_IntText:
      return 2;
    case Shape::Int_IntIntInt:
    case Shape::Int_IntTextInt:
    case Shape::Int_IntTextText:
    case Shape::Int_HandleIntHandle:
      return 3;
    case Shape::Int_IntTextTextInt:
      return 4;
  }
  // This is reached only for a value outside the listed shapes.
  return 0;
}

bool runCall(const LoadedModule& module, const std::vector<std::string>& words, std::ostream& out,
             std::ostream& err) {
  const ExportInfo* info = findExport(words.at(0));
  if (info == nullptr) {
    err << "no such export: " << words[0] << "\n";
    return false;
  }
  int wanted = callerArguments(info->shape);
  // For example, Int_IntText needs exactly 3 words: the name and two arguments.
  if (static_cast<int>(words.size()) - 1 != wanted) {
    err << info->exportName << " takes " << wanted << " argument(s)\n";
    return false;
  }
  // The plain name is tried first, then the export name.
  void* sym = module.symbol(info->plainName);
  if (sym == nullptr) sym = module.symbol(info->exportName);
  if (sym == nullptr) {
    err << "the library does not export " << info->exportName << "\n";
    return false;
  }
  std::string result, extra;
  int status = 0;
  if (!dispatch(info->shape, sym, Arguments(words, err), result, extra, status)) return false;
  out << words[0];
  for (std::size_t i = 1; i < words.size(); ++i) out << " " << echoed(words[i]);
  out << " -> " << result << extra << "\n";
  // Byte_ is excluded because its status cannot be negative.
  bool returnsStatus = info->shape != Shape::Text_ && info->shape != Shape::Void_ &&
                       info->shape != Shape::Void_Int && info->shape != Shape::Byte_;
  if (returnsStatus && status < 0) {
    if (auto* bibResult = as<const char * LUMITAG_CALL()>(module.symbol("BibResult"))) {
      out << "  BibResult: " << bibResult() << "\n";
    }
  }
  return true;
}

std::vector<std::string> splitWords(const std::string& line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    // '#' starts a comment only at the start of a word; inside a word it is kept.
    if (i >= line.size() || line[i] == '#') break;
    std::string word;
    if (line[i] == '"') {
      for (++i; i < line.size() && line[i] != '"'; ++i) {
        // A backslash takes the next character literally, so \" puts a quote into the word.
        if (line[i] == '\\' && i + 1 < line.size()) ++i;
        word += line[i];
      }
      // A word with no closing quote runs to the end of the line. For example, set 1 "a b" # x
      // gives set, 1 and a b.
      ++i;  // the closing quote
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
        word += line[i++];
      }
    }
    words.push_back(word);
  }
  return words;
}

}  // namespace lumitag::host
