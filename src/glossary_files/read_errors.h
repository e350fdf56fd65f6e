// The errors that the readers of a section file raise, so that every reader refuses a file
// with the same code and text.
#pragma once

#include <string>

#include "glossary_files/glossary_files.h"
#include "platform_core/in_out_error.h"

namespace glossary_detail {

[[noreturn]] inline void Raise(int err, const std::string& path) {
  throw EInOutError(IoCodeFromErrno(err, path));
}

[[noreturn]] inline void RaiseTooLarge(const std::string& path) {
  throw ESectionTooLarge("Soubor s překlady je příliš velký (nejvýše 4 GiB): " + path);
}

}  // namespace glossary_detail
