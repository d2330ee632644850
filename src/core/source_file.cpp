#include "core/source_file.h"

#include <mutex>
#include <set>
#include <utility>

namespace sorvane {

namespace {

struct ByNameThenPath {
  using is_transparent = void;
  using Key = std::pair<std::string_view, std::string_view>;
  static Key KeyOf(const SourceFile& f) { return {f.name, f.path}; }
  static const Key& KeyOf(const Key& k) { return k; }
  template <class A, class B> bool operator()(const A& a, const B& b) const {
    return KeyOf(a) < KeyOf(b);
  }
};

// A set's elements stay where they are while others come; none is erased.
struct Registry {
  std::mutex mutex;
  std::set<SourceFile, ByNameThenPath> files;
};

// Made on first use and never freed, so that messages read in static
// destructors still find their file.
Registry& TheRegistry() {
  static Registry* const registry = new Registry();
  return *registry;
}

// Per thread, the file asked last and its record. Holding the reference
// keeps that file alive, so its address cannot come back as another file's.
struct LastAsked {
  SourceFileRef file;
  const SourceFile* record = nullptr;
};
thread_local LastAsked lastAsked;

} // namespace

const SourceFile& InternSourceFile(std::string_view name, std::string_view path) {
  Registry& registry = TheRegistry();
  const std::lock_guard lock(registry.mutex);
  auto it = registry.files.find(ByNameThenPath::Key{name, path});
  if (it == registry.files.end())
    it = registry.files.insert(SourceFile{std::string(name), std::string(path)}).first;
  return *it;
}

const SourceFile* InternSourceFile(const SourceFileRef& file) {
  if (!file)
    return nullptr;
  LastAsked& last = lastAsked;
  if (last.file != file) {
    last.record = &InternSourceFile(file->name, file->path);
    last.file = file;
  }
  return last.record;
}

size_t InternedSourceFileCount() {
  Registry& registry = TheRegistry();
  const std::lock_guard lock(registry.mutex);
  return registry.files.size();
}

} // namespace sorvane
