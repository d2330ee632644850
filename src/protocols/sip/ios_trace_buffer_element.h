// One record of an IOS binary SIP event trace: a fragment of a SIP message
// with the message's time and direction.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace sorvane {

struct IosTraceBufferElement {
  static constexpr size_t kRecordSize = 528;
  static constexpr size_t kDataSize = 499;

  uint32_t isSent = 0;    // not 0: the gateway sent the message
  uint64_t timestamp = 0; // milliseconds since 1970-01-01 00:00
  uint64_t counter = 0;
  uint8_t fragmentNum = 0;
  uint8_t msgId = 0;
  std::array<char, kDataSize> msgData{}; // NUL-padded
  uint32_t isComplete = 0;               // 1 on a message's last fragment

  // The record at `bytes` (kRecordSize bytes, most significant byte first);
  // `offsetMsec` is added to its time (wrapping as unsigned).
  static IosTraceBufferElement Read(const unsigned char* bytes, uint64_t offsetMsec = 0) {
    auto be = [bytes](size_t at, size_t n) {
      uint64_t v = 0;
      for (size_t i = 0; i < n; ++i)
        v = v << 8 | bytes[at + i];
      return v;
    };
    IosTraceBufferElement e;
    e.timestamp = be(0, 8) + offsetMsec;
    e.counter = be(8, 8);
    e.fragmentNum = bytes[16];
    e.msgId = bytes[17];
    for (size_t i = 0; i < kDataSize; ++i)
      e.msgData[i] = static_cast<char>(bytes[18 + i]);
    // Bytes 517 to 519 are reserved.
    e.isComplete = static_cast<uint32_t>(be(520, 4));
    e.isSent = static_cast<uint32_t>(be(524, 4));
    return e;
  }

  // The fragment's text up to its first NUL.
  std::string_view Text() const {
    const std::string_view all(msgData.data(), msgData.size());
    return all.substr(0, all.find('\0'));
  }
};

} // namespace sorvane
