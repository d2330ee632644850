// Regular expressions over byte text (PCRE2, 8-bit, JIT).
//
// Defaults follow the trace tools' engine: letters match in either case,
// greedy, "." stops at line ends, first match anywhere, groups numbered from 1.
// Compile a pattern once (a function-static Regex) and match it on views.
// A match that exceeds the backtracking limit counts as no match.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane {

class Regex;

// The result of one search. Reuse one Match for many searches to avoid
// re-allocating its buffer.
class Match {
public:
  Match();
  ~Match();
  Match(Match&&) noexcept;
  Match& operator=(Match&&) noexcept;
  Match(const Match&) = delete;
  Match& operator=(const Match&) = delete;

  bool Matched() const { return matched_; }
  // Number of groups of the pattern counting the whole match as one.
  int GroupCount() const { return groupCount_; }
  // Text of group i (0 = whole match); empty when the group did not take part.
  std::string_view Group(int i) const;
  bool GroupSet(int i) const;
  // 0-based offset of group i in the subject, npos when unset.
  size_t Start(int i = 0) const;
  size_t End(int i = 0) const;

private:
  friend class Regex;
  struct Data;
  std::unique_ptr<Data> data_;
  std::string_view subject_;
  bool matched_ = false;
  int groupCount_ = 0;
};

class Regex {
public:
  enum Flags : unsigned {
    kDefault = 0,
    kDotAll = 1u << 0,        // "." also matches line ends
    kCaseSensitive = 1u << 1, // letters match in their own case only
    kMultiline = 1u << 2,     // ^ and $ at line starts and ends
  };

  explicit Regex(std::string_view pattern, unsigned flags = kDefault);
  ~Regex();
  Regex(const Regex&) = delete;
  Regex& operator=(const Regex&) = delete;

  bool Valid() const { return code_ != nullptr; }
  const std::string& Error() const { return error_; }
  const std::string& Pattern() const { return pattern_; }
  int CaptureCount() const { return captureCount_; }

  // First match at or after `start`.
  bool Search(std::string_view subject, Match& m, size_t start = 0) const;
  bool Search(std::string_view subject) const;
  // All non-overlapping matches, whole-match texts.
  std::vector<std::string_view> FindAll(std::string_view subject) const;

  // How many searches of this pattern gave up on the backtracking limit.
  uint64_t LimitHits() const;

  // Whether "." stops at LF alone, as the library is built by default; code
  // that reads a pattern's lines by hand holds to the pattern only then.
  static bool LinesEndAtLfOnly();

private:
  std::string pattern_;
  std::string error_;
  void* code_ = nullptr; // pcre2_code_8
  int captureCount_ = 0;
  mutable std::atomic<uint64_t> limitHits_{0};
};

} // namespace sorvane
