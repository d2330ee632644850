#include "core/interned_text.h"

#include <array>
#include <deque>
#include <functional>
#include <mutex>
#include <unordered_map>

namespace sorvane {

constinit const std::string InternedText::kEmpty{};

namespace {

// The program's texts: a deque keeps each string where it was put, so the
// index's keys and the pointers handed out stay valid.
struct InternPool {
  std::mutex mutex;
  std::deque<std::string> texts;
  std::unordered_map<std::string_view, const std::string*> index;
};

InternPool& Pool() {
  static InternPool pool;
  return pool;
}

// Per thread, the copies found last by hash: most lookups end here without
// taking the pool's lock.
constexpr size_t kCacheSlots = 1024;

} // namespace

const std::string& InternText(std::string_view text) {
  if (text.empty())
    return InternedText().str();
  thread_local std::array<const std::string*, kCacheSlots> cache{};
  const size_t hash = std::hash<std::string_view>{}(text);
  const std::string*& slot = cache[hash & (kCacheSlots - 1)];
  if (slot && *slot == text)
    return *slot;
  InternPool& pool = Pool();
  const std::lock_guard lock(pool.mutex);
  auto it = pool.index.find(text);
  if (it == pool.index.end()) {
    const std::string& copy = pool.texts.emplace_back(text);
    it = pool.index.emplace(std::string_view(copy), &copy).first;
  }
  slot = it->second;
  return *slot;
}

size_t InternedTextCount() {
  InternPool& pool = Pool();
  const std::lock_guard lock(pool.mutex);
  return pool.texts.size();
}

} // namespace sorvane
