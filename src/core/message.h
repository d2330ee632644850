// The base of every signalling message: raw text, where it came from, its
// times and the virtual operations through which lists, windows, filters,
// exports and the call-flow build read any message.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/interned_text.h"
#include "core/message_text.h"
#include "core/source_file.h"
#include "core/trace_time_context.h"

namespace sorvane {

struct ParseState;
struct PickLists;
class StringList;
class DebugLog;

// Message class codes (`msgType`).
enum : int64_t {
  kMsgTypeNone = 0,
  kMsgTypeQ931 = 1,
  kMsgTypeSCCP = 2,
  kMsgTypeMGCPBackhaul = 3,
  kMsgTypeMGCP = 4,
  kMsgTypeSIP = 5,
  kMsgTypeH245 = 6,
  kMsgTypeH225ASN = 7,
  kMsgTypeH225 = 8,
};

class Message {
public:
  Message() = default;
  explicit Message(std::string text) : msgText(std::move(text)) {}
  // A copy of `text`, made in the room the texts placed before on this
  // thread left rather than in a string of its own.
  explicit Message(std::string_view text) : msgText(CopyInTextRoom(text)) {}
  explicit Message(const char* text) : Message(std::string_view(text)) {}
  virtual ~Message() = default;
  Message(const Message&) = delete;
  Message& operator=(const Message&) = delete;

  // --- virtual operations every message class may override ---
  // Readable report; the flag asks for "Source Filename: " in it.
  virtual std::string Decode(bool withFileName);
  // What the message list shows of a message: its direction as the trace
  // gives it ("In", "Out" or the class's own word), its protocol, message
  // name, handle (TCP handle, From tag, process id) and reference (call
  // reference, Call-ID, channel). Empty where the class has none.
  virtual std::string GetDirection() const { return {}; }
  virtual std::string GetProtocolText() const { return {}; }
  virtual std::string GetMsgName() const { return {}; }
  virtual std::string GetHandleText() const { return {}; }
  virtual std::string GetCallRefText() const { return {}; }
  // Adds the message name, when there is one, to `list`; classes that keep
  // the name as it is shown give it without a copy.
  virtual void AddMsgNameToPickList(StringList& list) const;
  // Feeds the pick lists that depend on the message class (call references,
  // TCP handles, From tags, Call-IDs, session ids). See MessageList::AddMessage.
  virtual void AddTypeValuesToPickLists(PickLists& pickLists) const;

  // --- getters ---
  // The direction filters, decodes and the H.225 match read: GetDirection,
  // but empty for the MGCP classes, whose direction only lists and diagrams
  // show.
  std::string GetDirectionText() const { return directionInText_ ? GetDirection() : std::string(); }
  const std::string& GetCorrelationTag() const;
  const std::string& GetDeviceName() const { return deviceName; }
  int64_t GetEpochTimestamp() const { return epochMsecTimestamp; }
  int64_t GetEpochTimestampGMT() const { return epochMsecTimestampGmt; }
  const std::string& GetFileName() const;
  const std::string& GetIPAddress() const { return ipAddress; }
  int64_t GetLineNumber() const { return lineNumber; }
  // The digest of the text as the message was built; a class may compute it
  // on the first call (not to be made from two threads at once).
  const std::string& GetMsgHash() const;
  std::string_view GetMsgText() const { return msgText.view(); }
  int64_t GetMsgType() const { return msgType; }
  const std::string& GetNodeId() const { return nodeId; }
  const std::string& GetSourceFilePath() const;
  // "MM/DD/YYYY HH:MM:SS.mmm", or the trace's own text for Unified CM lines.
  std::string GetTimestamp() const;
  // The program's record of the message's file; null when none was set.
  const SourceFile* GetSource() const { return sourceFile; }

  // Month abbreviation (last three characters, any case) to "1".."12", else "".
  static std::string MonthToDigit(std::string_view month);

  // --- setters ---
  void SetCorrelationTag(std::string_view tag);
  void SetDeviceName(std::string_view name) { deviceName.assign(name); }
  // Each changes this message's file alone.
  void SetFileName(std::string_view name);
  void SetSourceFilePath(std::string_view path);
  // Name and path at once, shared with the other messages of the file.
  void SetSource(const SourceFileRef& source) { sourceFile = InternSourceFile(source); }
  void SetIpAddress(std::string_view ip) { ipAddress.assign(ip); }
  void SetLineNumber(int64_t line) { lineNumber = line; }
  void SetNodeId(std::string_view id) {
    if (!id.empty())
      nodeId.assign(id);
  }
  // The same two from texts interned already.
  void SetIpAddressInterned(const InternedText& ip) { ipAddress = ip; }
  void SetNodeIdInterned(const InternedText& id) {
    if (!id.empty())
      nodeId = id;
  }
  // A log line's own wall-clock time, with no offset known: local and GMT alike.
  void SetWallClockTime(int64_t msecFrom1904);
  // A capture's time, UTC already (not moved by the default offset);
  // `shownText`, when given, is shown instead of the formatted time.
  void SetUtcTime(int64_t msecFrom1904, std::string shownText = {});
  // Re-derives the GMT time from a new UTC offset (seconds east of Greenwich).
  void SetNewGmtOffset(int64_t offsetSeconds) {
    epochMsecTimestampGmt = epochMsecTimestamp - offsetSeconds * 1000;
  }

private:
  static std::string CopyInTextRoom(std::string_view text) {
    std::string room = TakeTextRoom();
    room.assign(text);
    return room;
  }
  // Moves the text into the load's arena once the message is built; only a
  // parse state's New does, as it makes the message.
  friend struct ParseState;
  void PlaceTextIn(MessageArena& arena) { msgText.PlaceIn(arena); }

protected:
  // --- time setters, called by the message classes' constructors ---
  // Unified CM SDI: GMT is the local time less `time.gmtOffset`.
  void SetTimestamp(std::string_view line, const TraceTimeContext& time = TraceTimeContext::Sdi());
  void SetSdlTimestamp(std::string_view line, const TraceTimeContext& time); // Unified CM SDL
  // A Unified CM line's time: SDL or SDI as `time` says.
  void SetTraceTimestamp(std::string_view line, const TraceTimeContext& time) {
    if (time.sdl)
      SetSdlTimestamp(line, time);
    else
      SetTimestamp(line, time);
  }
  void SetIosTimestamp(std::string_view text);
  void SetIosEventTimestamp(uint64_t msecSince1970);
  // A text without a time logs one row to `log` when given.
  void SetSynergyLiteTimestamp(std::string_view text, DebugLog* log = nullptr);
  void SetVcsTimestamp(std::string_view text);

  // Stores the display time; nothing is kept when it equals the text derived
  // from the local time, which is then built on demand.
  void SetTimeStampText(std::string_view text);

  // The time is shown as formatted from the local time.
  void UseDerivedTimestamp();

  const std::string& DecodeCache() const;
  void SetDecodeCache(std::string text);
  void SetMsgHash(std::string hash);
  // The digest is left to ComputeMsgHash, called once on first need.
  void SetMsgHashPending() { msgHashPending_ = true; }
  // Computes a pending digest now (before the text it is read from changes).
  void ResolveMsgHash() const;
  virtual std::string ComputeMsgHash() const { return {}; }

  // Device, address and node repeat across a trace's messages: interned.
  InternedText deviceName;
  int64_t epochMsecTimestamp = 0;
  int64_t epochMsecTimestampGmt = 0;
  InternedText ipAddress;
  int64_t lineNumber = 0;
  MessageText msgText;
  InternedText nodeId;

private:
  // Shared by the messages of a correlated group: interned.
  InternedText correlationTag_;
  // Rarely filled fields, allocated on first use.
  struct Extras {
    std::string decodeCache;
    std::string messageHash;
    std::string timeStampText; // only when it differs from the derived text
  };
  Extras& GetExtras();

  const SourceFile* sourceFile = nullptr; // never freed
  std::unique_ptr<Extras> extras_;

  // The flags last, so that a class's own small members fill the bytes after them.
public:
  // True when the GMT time follows the preferences' default offset.
  bool usingGlobalGmtOffset = true;

protected:
  // The message class code; set by each class's constructor.
  int8_t msgType = kMsgTypeNone;
  // Cleared by the classes whose GetDirectionText stays empty.
  bool directionInText_ = true;

private:
  bool timeStampDerived = false;        // GetTimestamp formats the local time
  mutable bool msgHashPending_ = false; // GetMsgHash asks ComputeMsgHash first
};

using MessagePtr = std::shared_ptr<Message>;

} // namespace sorvane
