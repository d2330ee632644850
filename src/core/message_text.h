// A message's raw text: its own string while it is built or rewritten, then
// placed in the load's arena next to the message (see MessageArena). Reads
// the same either way.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "core/message_arena.h"

namespace sorvane {

class MessageText {
public:
  MessageText() = default;
  explicit MessageText(std::string text) : own_(std::move(text)) {}
  MessageText(const MessageText&) = delete;
  MessageText& operator=(const MessageText&) = delete;

  std::string_view view() const {
    return placed_ ? std::string_view(placed_, placedSize_) : std::string_view(own_);
  }
  operator std::string_view() const { return view(); }
  size_t size() const { return placed_ ? placedSize_ : own_.size(); }
  bool empty() const { return size() == 0; }
  char operator[](size_t i) const { return view()[i]; }
  const char* begin() const { return view().data(); }
  const char* end() const { return view().data() + size(); }

  MessageText& operator=(std::string text) {
    own_ = std::move(text);
    placed_ = nullptr;
    placedSize_ = 0;
    return *this;
  }
  void assign(std::string_view text) { *this = std::string(text); }
  void append(std::string_view text) {
    if (placed_)
      *this = std::string(view());
    own_.append(text);
  }

  // Copies the text into `arena` and lets its own string go.
  void PlaceIn(MessageArena& arena) {
    if (placed_ || own_.empty())
      return;
    char* p = static_cast<char*>(arena.Allocate(own_.size(), 1));
    own_.copy(p, own_.size());
    placed_ = p;
    placedSize_ = own_.size();
    std::string().swap(own_);
  }

private:
  std::string own_;
  const char* placed_ = nullptr;
  size_t placedSize_ = 0;
};

} // namespace sorvane
