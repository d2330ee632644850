// The file a message was read from: its name and full path.
//
// Readers are handed a SourceFileRef per file; a message keeps a plain
// pointer to the program's one record for that name and path, which is never
// freed, so that it stays valid as long as any message may.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace sorvane {

// A trace file's name and full path.
struct SourceFile {
  std::string name;
  std::string path;
};
using SourceFileRef = std::shared_ptr<const SourceFile>;

// The one record for `name` and `path` (bytes compared as they are, case
// too). Records stay where they are, unchanged, until the program ends, so
// opening the same file again adds nothing. Safe on any thread.
const SourceFile& InternSourceFile(std::string_view name, std::string_view path);
// The record for `file`'s name and path; null for a null `file`. A thread
// keeps the file it was asked last, so a reader giving each message of a file
// the same SourceFileRef takes no lock after the first.
const SourceFile* InternSourceFile(const SourceFileRef& file);

// Distinct records held.
size_t InternedSourceFileCount();

} // namespace sorvane
