// Short texts that repeat across messages (addresses, node ids, device and
// message names, directions) kept once; a message holds a pointer to the one
// copy instead of a string of its own.
//
// The copies live in a pool. A load interns into a pool of its own (see
// InternScope), which its arenas keep alive: when the messages of a replaced
// load go, their texts go with them. Texts interned outside any load go to
// the program's pool, which lives as long as the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "core/same_bytes.h"

// gcc builds the empty string at compile time; clang 14 cannot with
// libstdc++'s std::string, and there it is made before main like other statics.
#if defined(__clang__)
#define SORVANE_EMPTY_TEXT_CONSTINIT
#else
#define SORVANE_EMPTY_TEXT_CONSTINIT constinit
#endif

namespace sorvane {

// One set of interned texts. Equal texts interned into one pool give the
// same object, which stays where it is, unchanged, until the pool goes.
// Safe on any thread.
class InternPool {
public:
  InternPool();
  ~InternPool();
  InternPool(const InternPool&) = delete;
  InternPool& operator=(const InternPool&) = delete;

  const std::string& Intern(std::string_view text, size_t hash);
  // Distinct texts held.
  size_t Count() const;
  // Bytes held: the texts, their strings and the lookup tables.
  size_t Bytes() const;
  // Never the same for two pools, even one made where another was freed.
  uint64_t Serial() const { return serial_; }

private:
  class Share;
  std::unique_ptr<Share[]> shares_;
  uint64_t serial_;
};

// While one lives, texts interned on the calling thread go to `pool` (a
// null pool: the program's). Scopes nest; the pool is kept alive meanwhile.
class InternScope {
public:
  explicit InternScope(std::shared_ptr<InternPool> pool);
  ~InternScope();
  InternScope(const InternScope&) = delete;
  InternScope& operator=(const InternScope&) = delete;

private:
  std::shared_ptr<InternPool> pool_;
  InternPool* previous_;
};

// The one copy of `text` in the calling thread's pool.
const std::string& InternText(std::string_view text);

// Distinct texts held now, in the program's pool and every live pool.
size_t InternedTextCount();
// Bytes those pools hold now.
size_t InternedTextBytes();

// A text field held as a pointer to its interned copy. Reads as a
// `const std::string&`; assigning interns the new value.
class InternedText {
public:
  InternedText() = default;
  InternedText(std::string_view text) : value_(&InternText(text)) {}
  InternedText& operator=(std::string_view text) {
    value_ = &InternText(text);
    return *this;
  }
  InternedText& assign(std::string_view text) { return *this = text; }
  void clear() { value_ = &kEmpty; }

  const std::string& str() const { return *value_; }
  operator const std::string&() const { return *value_; }
  operator std::string_view() const { return *value_; }
  bool empty() const { return value_->empty(); }
  size_t size() const { return value_->size(); }
  const char* data() const { return value_->data(); }
  const char* c_str() const { return value_->c_str(); }

  // The same copy is the same text; texts of two pools are compared.
  friend bool operator==(const InternedText& a, const InternedText& b) {
    return a.value_ == b.value_ || *a.value_ == *b.value_;
  }
  friend bool operator==(const InternedText& a, std::string_view b) { return *a.value_ == b; }
  friend std::ostream& operator<<(std::ostream& out, const InternedText& t) {
    return out << *t.value_;
  }

private:
  static SORVANE_EMPTY_TEXT_CONSTINIT const std::string kEmpty;
  const std::string* value_ = &kEmpty;
};

// The serial of the pool the calling thread interns into now (0: the
// program's).
uint64_t CurrentInternSerial();

// The interned copy of the text last given, kept while the calling thread
// interns into the same pool: a text that repeats from one call to the next
// (a node's own address, a port) is taken again without hashing. Meant to
// be thread_local at the place that interns; a copy left from a pool that
// has gone is never read.
class LastInterned {
public:
  const InternedText& Get(std::string_view text) { return Get(text, CurrentInternSerial()); }
  // The same, `serial` being CurrentInternSerial(): a caller that interns
  // many fields reads it once.
  const InternedText& Get(std::string_view text, uint64_t serial) {
    if (serial != serial_ || !SameBytes(last_, text)) {
      last_ = text;
      serial_ = serial;
    }
    return last_;
  }

private:
  uint64_t serial_ = ~uint64_t{0}; // no pool's
  InternedText last_;
};

} // namespace sorvane
