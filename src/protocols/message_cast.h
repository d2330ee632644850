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

template <class T> struct MessageKindOf;
template <> struct MessageKindOf<Q931Message> {
  static constexpr int64_t value = kMsgTypeQ931;
};
template <> struct MessageKindOf<SkinnyMessage> {
  static constexpr int64_t value = kMsgTypeSCCP;
};
template <> struct MessageKindOf<MGCPBackhaulMessage> {
  static constexpr int64_t value = kMsgTypeMGCPBackhaul;
};
template <> struct MessageKindOf<MGCPMessage> {
  static constexpr int64_t value = kMsgTypeMGCP;
};
template <> struct MessageKindOf<SIPMessage> {
  static constexpr int64_t value = kMsgTypeSIP;
};
template <> struct MessageKindOf<H245Message> {
  static constexpr int64_t value = kMsgTypeH245;
};
template <> struct MessageKindOf<H225ASNMessage> {
  static constexpr int64_t value = kMsgTypeH225ASN;
};
template <> struct MessageKindOf<H225Message> {
  static constexpr int64_t value = kMsgTypeH225;
};

// The message as a `T`, or nullptr when it is of another class.
template <class T> const T* MessageCast(const Message& m) {
  if (m.getMsgType() != MessageKindOf<T>::value)
    return nullptr;
  assert(dynamic_cast<const T*>(&m));
  return static_cast<const T*>(&m);
}

template <class T> T* MessageCast(Message& m) {
  return const_cast<T*>(MessageCast<T>(static_cast<const Message&>(m)));
}

} // namespace sorvane
