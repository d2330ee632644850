// Turns the messages the main window shows into a new ladder diagram: one
// column per endpoint in order of first appearance, one arrow per message in
// list order. The diagram is built whole and only then handed to a window.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "views/callflow/msc_draw.h"

namespace sorvane {

class DebugLog;
class Message;
class MessageList;

class DiagramBuilder {
public:
  // The builder's margins and spacing, in pixels.
  static constexpr int64_t kLeftMargin = 75;
  static constexpr int64_t kTopMargin = 0;
  static constexpr int64_t kSpaceBetweenLines = 25;
  static constexpr int64_t kSpaceBetweenNodes = 150;
  static constexpr std::string_view kUnexpectedType =
      "Unexpected message type in GenerateGraphButton";

  // `removeDuplicates` is the preference "RemoveDuplicateMessageInMsd": a
  // message whose non-empty hash was met before gets no row. Messages of an
  // unexpected kind are reported to `log` and left out.
  static std::unique_ptr<MscDraw> Build(const MessageList& shown, bool removeDuplicates,
                                        DebugLog* log = nullptr);

  // The arrow of one message; false for a kind the diagram does not draw.
  static bool MakeRow(Message& message, MscMessage& row);
  // The time of day of a timestamp text: its second blank-separated piece,
  // the whole text when it has no blank.
  static std::string TimeText(std::string_view timestamp);
  // A SIP label from the message name, its To tag, its decode and its CSeq text.
  static std::string SipLabel(std::string_view name, std::string_view toTag,
                              std::string_view decode, std::string_view cseq);
};

} // namespace sorvane
