// Downcasts of a message by its class code (`msgType`) instead of a run-time
// type lookup: every message class sets its own code in its constructors and
// no other class sets it. The class must be complete where a cast is used.
#pragma once

#include <cassert>
#include <cstdint>

#include "core/message.h"

namespace sorvane {

class H225ASNMessage;
class H225Message;
class H245Message;
class MGCPBackhaulMessage;
class MGCPMessage;
class Q931Message;
class SIPMessage;
class SkinnyMessage;

// The class code of each message class.
template <class T> inline constexpr int64_t kMessageKindOf = -1;
template <> inline constexpr int64_t kMessageKindOf<Q931Message> = kMsgTypeQ931;
template <> inline constexpr int64_t kMessageKindOf<SkinnyMessage> = kMsgTypeSCCP;
template <> inline constexpr int64_t kMessageKindOf<MGCPBackhaulMessage> = kMsgTypeMGCPBackhaul;
template <> inline constexpr int64_t kMessageKindOf<MGCPMessage> = kMsgTypeMGCP;
template <> inline constexpr int64_t kMessageKindOf<SIPMessage> = kMsgTypeSIP;
template <> inline constexpr int64_t kMessageKindOf<H245Message> = kMsgTypeH245;
template <> inline constexpr int64_t kMessageKindOf<H225ASNMessage> = kMsgTypeH225ASN;
template <> inline constexpr int64_t kMessageKindOf<H225Message> = kMsgTypeH225;

// The message as a `T`, or nullptr when it is of another class.
template <class T> const T* MessageCast(const Message& m) {
  static_assert(kMessageKindOf<T> >= 0, "a message class with a code of its own");
  if (m.GetMsgType() != kMessageKindOf<T>)
    return nullptr;
  assert(dynamic_cast<const T*>(&m));
  return static_cast<const T*>(&m);
}

template <class T> T* MessageCast(Message& m) {
  return const_cast<T*>(MessageCast<T>(static_cast<const Message&>(m)));
}

} // namespace sorvane
