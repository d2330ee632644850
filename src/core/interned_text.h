// Short texts that repeat across messages (addresses, node ids, device and
// message names, directions) kept once for the life of the program; a message
// holds a pointer to the one copy instead of a string of its own.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

// gcc builds the empty string at compile time; clang 14 cannot with
// libstdc++'s std::string, and there it is made before main like other statics.
#if defined(__clang__)
#define SORVANE_EMPTY_TEXT_CONSTINIT
#else
#define SORVANE_EMPTY_TEXT_CONSTINIT constinit
#endif

namespace sorvane {

// The one copy of `text`: equal texts give the same object, which is never
// changed or freed. Safe on any thread.
const std::string& InternText(std::string_view text);

// Distinct texts interned so far.
size_t InternedTextCount();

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

  // Interned texts are equal exactly when they are the same copy.
  friend bool operator==(const InternedText& a, const InternedText& b) {
    return a.value_ == b.value_;
  }
  friend bool operator==(const InternedText& a, std::string_view b) { return *a.value_ == b; }
  friend std::ostream& operator<<(std::ostream& out, const InternedText& t) {
    return out << *t.value_;
  }

private:
  static SORVANE_EMPTY_TEXT_CONSTINIT const std::string kEmpty;
  const std::string* value_ = &kEmpty;
};

} // namespace sorvane
