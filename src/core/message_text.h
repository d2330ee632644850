// A message's raw text: its own string while it is built or rewritten, then
// placed in the load's arena next to the message (see MessageArena). Reads
// the same either way. Two words: the bytes and their size, or the own
// string and a mark that says so.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "core/message_arena.h"

namespace sorvane {

namespace message_text_detail {
// What the last texts placed on this thread left: an empty string object,
// and the room of a text's bytes, for the next message's text.
struct Spare {
  std::string* object = nullptr;
  // Two rooms: a reader's body and the message's text made from it are
  // built at once.
  std::string rooms[2];
  Spare() = default;
  Spare(const Spare&) = delete;
  Spare& operator=(const Spare&) = delete;
  ~Spare() { delete object; }
  // Keeps `text`'s room in place of a smaller one, up to the room kept.
  void Keep(std::string& text);
};
inline Spare& ThreadSpare() {
  thread_local Spare spare;
  return spare;
}
// Room kept for the next text, at most: a huge message's room goes back.
inline constexpr size_t kKeptRoom = size_t{64} << 10;
inline void Spare::Keep(std::string& text) {
  std::string& smaller = rooms[0].capacity() <= rooms[1].capacity() ? rooms[0] : rooms[1];
  if (text.capacity() <= kKeptRoom && text.capacity() > smaller.capacity())
    smaller = std::move(text);
}
} // namespace message_text_detail

// An empty string with the room a text placed before on this thread left,
// for a message's text that is built next.
inline std::string TakeTextRoom() {
  message_text_detail::Spare& spare = message_text_detail::ThreadSpare();
  std::string room = std::move(
      spare.rooms[0].capacity() >= spare.rooms[1].capacity() ? spare.rooms[0] : spare.rooms[1]);
  room.clear();
  return room;
}

// Gives a text's room back for the next text, as a placed text does: kept
// when it is larger than the room kept now, up to the room kept at most.
inline void GiveTextRoom(std::string&& text) {
  message_text_detail::ThreadSpare().Keep(text);
}

class MessageText {
public:
  MessageText() = default;
  explicit MessageText(std::string text) { *this = std::move(text); }
  MessageText(const MessageText&) = delete;
  MessageText& operator=(const MessageText&) = delete;
  ~MessageText() {
    if (owned())
      delete own();
  }

  std::string_view view() const {
    return owned() ? std::string_view(*own()) : std::string_view(placed(), size_);
  }
  operator std::string_view() const { return view(); }
  size_t size() const { return owned() ? own()->size() : size_; }
  bool empty() const { return size() == 0; }
  char operator[](size_t i) const { return view()[i]; }
  const char* begin() const { return view().data(); }
  const char* end() const { return view().data() + size(); }

  MessageText& operator=(std::string text) {
    if (text.empty()) {
      if (owned())
        delete own();
      bytes_ = nullptr;
      size_ = 0;
    } else if (owned()) {
      *own() = std::move(text);
    } else {
      std::string*& spare = message_text_detail::ThreadSpare().object;
      std::string* own = spare ? std::exchange(spare, nullptr) : new std::string();
      *own = std::move(text);
      bytes_ = own;
      size_ = kOwned;
    }
    return *this;
  }
  void assign(std::string_view text) { *this = std::string(text); }
  void append(std::string_view text) {
    if (!owned()) {
      bytes_ = new std::string(view());
      size_ = kOwned;
    }
    own()->append(text);
  }

  // Copies the text into `arena` and lets its own string go.
  void PlaceIn(MessageArena& arena) {
    if (!owned())
      return;
    std::string* text = own();
    char* p = nullptr;
    if (!text->empty()) {
      p = static_cast<char*>(arena.Allocate(text->size(), 1));
      text->copy(p, text->size());
    }
    bytes_ = p;
    size_ = text->size();
    GiveBack(text);
  }

private:
  // An own string whose bytes were placed: its room, when larger than the
  // room kept, and the empty string itself are kept for the next text.
  static void GiveBack(std::string* text) {
    message_text_detail::Spare& spare = message_text_detail::ThreadSpare();
    spare.Keep(*text);
    std::string().swap(*text); // empty, any room still its own gone
    if (spare.object) {
      delete text;
      return;
    }
    spare.object = text;
  }

  static constexpr size_t kOwned = SIZE_MAX;
  bool owned() const { return size_ == kOwned; }
  std::string* own() const { return static_cast<std::string*>(bytes_); }
  const char* placed() const { return static_cast<const char*>(bytes_); }

  void* bytes_ = nullptr; // the own string, or the placed bytes
  size_t size_ = 0;       // kOwned, or the placed bytes' count
};

} // namespace sorvane
