// Wraps PCRE2 so that a pattern is compiled once and then searched through views. The Regex
// constructor stores either the compiled code or an error text, and Search fills a Match with
// offsets that Group, Start and End read back through GroupSet. A Match holds only a view of the
// subject, so the subject's bytes must outlive any use of Group. Limits and the JIT stack sit in a
// context of each thread, so threads can search with one Regex at once if each has its own Match.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "core/regex.h"

#include <pcre2.h>

namespace sorvane {

namespace {

constexpr uint32_t kMatchLimit = 2'000'000;
constexpr uint32_t kDepthLimit = 100'000;

pcre2_match_context* MatchContext() {
  // A JIT stack must not serve two matches at the same time, hence one for each thread, freed when
  // the thread ends. It starts at 32 KB and may grow to 1 MB; a search that needs more ends in the
  // stack limit error that Search counts.
  thread_local struct Ctx {
    pcre2_match_context* ctx;
    pcre2_jit_stack* stack;
    Ctx() {
      ctx = pcre2_match_context_create(nullptr);
      pcre2_set_match_limit(ctx, kMatchLimit);
      pcre2_set_depth_limit(ctx, kDepthLimit);
      stack = pcre2_jit_stack_create(32 * 1024, 1024 * 1024, nullptr);
      pcre2_jit_stack_assign(ctx, nullptr, stack);
    }
    ~Ctx() {
      pcre2_match_context_free(ctx);
      pcre2_jit_stack_free(stack);
    }
  } c;
  return c.ctx;
}

} // namespace

struct Match::Data {
  pcre2_match_data* md = nullptr;
  ~Data() {
    if (md)
      pcre2_match_data_free(md);
  }
};

Match::Match() : data_(std::make_unique<Data>()) {}
Match::~Match() = default;
Match::Match(Match&&) noexcept = default;
Match& Match::operator=(Match&&) noexcept = default;

bool Match::GroupSet(int i) const {
  // A reused buffer may have more pairs than the last pattern has groups, so the group count is
  // tested as well as the buffer's own size.
  if (!matched_ || i < 0 || i >= groupCount_ || !data_->md)
    return false;
  if (static_cast<uint32_t>(i) >= pcre2_get_ovector_count(data_->md))
    return false;
  PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data_->md);
  return ov[2 * i] != PCRE2_UNSET;
}

size_t Match::Start(int i) const {
  if (!GroupSet(i))
    return std::string_view::npos;
  return pcre2_get_ovector_pointer(data_->md)[2 * i];
}

size_t Match::End(int i) const {
  if (!GroupSet(i))
    return std::string_view::npos;
  return pcre2_get_ovector_pointer(data_->md)[2 * i + 1];
}

std::string_view Match::Group(int i) const {
  if (!GroupSet(i))
    return {};
  PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data_->md);
  if (ov[2 * i + 1] < ov[2 * i])
    return {}; // \K oddities
  return subject_.substr(ov[2 * i], ov[2 * i + 1] - ov[2 * i]);
}

Regex::Regex(std::string_view pattern, unsigned flags) : pattern_(pattern) {
  uint32_t options = 0;
  if (!(flags & kCaseSensitive))
    options |= PCRE2_CASELESS;
  if (flags & kDotAll)
    options |= PCRE2_DOTALL;
  if (flags & kMultiline)
    options |= PCRE2_MULTILINE;
  int err = 0;
  PCRE2_SIZE errOffset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern_.data()), pattern_.size(),
                                   options, &err, &errOffset, nullptr);
  // An invalid pattern leaves `code_` null: Valid() is then false and each Search reports no
  // match.
  if (!code) {
    PCRE2_UCHAR buf[256];
    pcre2_get_error_message(err, buf, sizeof buf);
    error_ = reinterpret_cast<const char*>(buf);
    return;
  }
  pcre2_jit_compile(code, PCRE2_JIT_COMPLETE); // falls back to the interpreter if JIT is absent
  uint32_t captures = 0;
  pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &captures);
  captureCount_ = static_cast<int>(captures);
  code_ = code;
}

bool Regex::LinesEndAtLfOnly() {
  static const bool lf = [] {
    uint32_t newline = 0;
    return pcre2_config(PCRE2_CONFIG_NEWLINE, &newline) >= 0 && newline == PCRE2_NEWLINE_LF;
  }();
  return lf;
}

Regex::~Regex() {
  if (code_)
    pcre2_code_free(static_cast<pcre2_code*>(code_));
}

bool Regex::Search(std::string_view subject, Match& m, size_t start) const {
  // Reset before the early return, so that a reused Match does not keep showing an earlier result.
  m.matched_ = false;
  m.subject_ = subject;
  m.groupCount_ = captureCount_ + 1;
  if (!code_ || start > subject.size())
    return false;
  auto* code = static_cast<pcre2_code*>(code_);
  // The buffer is replaced only when it has too few pairs for this pattern; one made for 5 groups
  // also serves a pattern with 2.
  if (!m.data_->md || pcre2_get_ovector_count(m.data_->md) < static_cast<uint32_t>(m.groupCount_)) {
    if (m.data_->md)
      pcre2_match_data_free(m.data_->md);
    m.data_->md = pcre2_match_data_create_from_pattern(code, nullptr);
  }
  // An empty view may carry a null pointer, which PCRE2 refuses with a length of 0.
  static const char kEmpty[1] = {0};
  const char* data = subject.data() ? subject.data() : kEmpty;
  int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(data), subject.size(), start, 0,
                       m.data_->md, MatchContext());
  if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT ||
      rc == PCRE2_ERROR_JIT_STACKLIMIT) {
    limitHits_.fetch_add(1, std::memory_order_relaxed);
    return false;
  }
  // No match and the remaining errors end alike here, and are not counted as limit hits.
  if (rc < 0)
    return false;
  m.matched_ = true;
  return true;
}

bool Regex::Search(std::string_view subject) const {
  // Kept for each thread, so that yes-or-no searches do not allocate a buffer every time.
  thread_local Match m;
  return Search(subject, m);
}

std::vector<std::string_view> Regex::FindAll(std::string_view subject) const {
  std::vector<std::string_view> out;
  Match m;
  size_t pos = 0;
  while (pos <= subject.size() && Search(subject, m, pos)) {
    out.push_back(m.Group(0));
    size_t end = m.End(0);
    // An empty match moves on by one byte, or the same one would be found forever. For a* on "baa"
    // the searches start at 0, 1 and 3 and give "", "aa" and "".
    pos = end > m.Start(0) ? end : end + 1;
  }
  return out;
}

uint64_t Regex::LimitHits() const {
  return limitHits_.load(std::memory_order_relaxed);
}

} // namespace sorvane
