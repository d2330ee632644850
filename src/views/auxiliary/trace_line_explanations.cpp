/*
 * Explains a trace line by testing it against a fixed table of markers and joining the texts of
 * the rows that match. ExplainMessage drives this and calls the explainers through function
 * pointers held in the table. Each explainer returns a text that ends in a paragraph break, so the
 * texts can simply be put one after another. Some texts are fixed, while others depend on further
 * words found in the line. No state is kept between calls, and the tables are constant.
 */
#include "views/auxiliary/trace_line_explanations.h"

#include "core/text.h"

namespace sorvane {

namespace {

// Shared opening of the StationD and StationInit texts. The blank at its end separates it from the
// sentence appended next.
constexpr std::string_view kSccpProcesses =
    "The StationD and StationInit processes carry the communication between CallManager and "
    "SCCP (\"Skinny\") devices such as IP phones, voice-mail ports and SCCP gateways. ";

// Used only when no row of kMarkers matched; it then follows the line instead of standing before
// it.
constexpr std::string_view kApology =
    "Sorry, I don't have an explanation for this message. This feature is currently under "
    "development and future versions will include more explanations.";

constexpr std::string_view kMgcpClosing = "The next few lines in the trace file contain the actual "
                                          "MGCP message that was received. ";

using Explainer = std::string (*)(std::string_view);

// Lets a marker count as recognised without a text of its own: the line then gets a break and no
// apology.
std::string ParagraphOnly(std::string_view) {
  return std::string(TraceLineExplanations::kParagraphBreak);
}

// Pairs a marker with the function to run when it is found. A plain function pointer is enough
// because the explainers are static and need nothing but the line, and it lets the table be
// constexpr.
struct MarkerRow {
  std::string_view marker;
  Explainer explain;
};

// Tested in this order, each on the whole line, letter case as written.
constexpr MarkerRow kMarkers[] = {
    {"StationD", &TraceLineExplanations::ExplainStationD},
    {"StationInit", &TraceLineExplanations::ExplainStationInit},
    {"KeepAlive", &TraceLineExplanations::ExplainSCCPKeepalive},
    {"CMProcMon", &TraceLineExplanations::ExplainCMProcMon},
    {"MGCPHandler", &TraceLineExplanations::ExplainMGCPHandler},
    {"ConnectionManager", &TraceLineExplanations::ExplainConnectionManager},
    {"MediaCoordinator", &ParagraphOnly},
    {"H245ASN", &ParagraphOnly},
    {"blaa", &ParagraphOnly},
    {"blaa", &ParagraphOnly},
    {"blaa", &ParagraphOnly},
    {"blaa", &ParagraphOnly},
    {"blaa", &ParagraphOnly},
    {"blaa", &ParagraphOnly},
};

// Both views point at string literals, which live as long as the program, so a row can be used at
// any time without copying.
struct ConnectionManagerRow {
  std::string_view marker;
  std::string_view paragraph;
};

// The first marker found (any letter case) gives its paragraph.
constexpr ConnectionManagerRow kConnectionManagerMessages[] = {
    {"wait_AuConnectRequest",
     "This is a connect request from Matrix Control to Connection Manager. The two numbers in "
     "parentheses are the call identifiers of the two endpoints that need a media stream. "
     "Connection Manager passes this request on to Media Coordinator."},
    {"wait_AuConnectReply",
     "This is a connect reply between Connection Manager and Matrix Control. The two numbers in "
     "parentheses are the call identifiers of the two endpoints and match an earlier connect "
     "request. "},
    {"wait_AuDisconnectRequest",
     "This is a disconnect request from Matrix Control. The two numbers in parentheses are the "
     "call identifiers of the two endpoints whose media stream is to be taken down. Connection "
     "Manager passes this request on to Media Coordinator. "},
    {"wait_AuDisconnectReply",
     "This is a disconnect reply between Connection Manager and Matrix Control. The two numbers "
     "in parentheses are the call identifiers of the two endpoints and match an earlier "
     "disconnect request. "},
    {"storeMediaInfo",
     "An entry is being added to Connection Manager's table of call identifiers. The number in "
     "parentheses is the call identifier of the new entry. The number after 'tail ==' is the "
     "current number of entries, which should equal the number of active media streams of calls "
     "set up by this server; a very large number with only a few active calls points to a "
     "problem. "},
    {"deleteMediaInfoEntry",
     "An entry is being removed from Connection Manager's table of call identifiers, which "
     "happens whenever a media stream is disconnected. The number in parentheses is the call "
     "identifier of the removed entry. The number after 'tail ==' is the number of entries "
     "left. "},
};

// The rest of the line after the first occurrence of `marker` (any case).
std::string_view RestAfter(std::string_view line, std::string_view marker) {
  // The result is a view into `line` and must not outlive that text. It is empty both when the
  // marker is missing and when it ends the line, so ExplainMGCPHandler tests for the marker before
  // it calls this.
  const size_t at = FindNoCase(line, marker);
  return at == std::string_view::npos ? std::string_view() : line.substr(at + marker.size());
}

} // namespace

// Goes through the whole table instead of stopping at the first hit. A line holding both
// StationInit and KeepAlive gets the StationInit text, then the keep-alive text, in table order
// whatever their order in the line. An empty line matches no marker and ends in the apology.
std::string TraceLineExplanations::ExplainMessage(std::string_view line) {
  std::string explanation;
  bool recognised = false;
  for (const MarkerRow& row : kMarkers) {
    // This search respects letter case, unlike the searches inside the explainers: "keepalive" in
    // small letters does not match the KeepAlive row.
    if (line.find(row.marker) == std::string_view::npos)
      continue;
    explanation.append(row.explain(line));
    recognised = true;
  }
  // A separate heading and break set the original line apart from the joined explanations, which
  // already end in a break.
  if (recognised) {
    explanation.append("Trace line: ");
    explanation.append(kParagraphBreak);
    explanation.append(line);
    return explanation;
  }
  explanation.assign(line);
  explanation.append(kParagraphBreak);
  explanation.append(kApology);
  return explanation;
}

// The line is not read; the parameter is there so that the function fits the Explainer pointer
// type.
std::string TraceLineExplanations::ExplainStationD(std::string_view) {
  std::string text(kSccpProcesses);
  text.append("A StationD line is an SCCP message sent from CallManager to a device. ");
  text.append(kParagraphBreak);
  return text;
}

std::string TraceLineExplanations::ExplainStationInit(std::string_view) {
  std::string text(kSccpProcesses);
  text.append("A StationInit line is an SCCP message sent from a device to CallManager. ");
  text.append(kParagraphBreak);
  return text;
}

// The general text about both kinds of KeepAlive comes first, then one sentence that places this
// line.
std::string TraceLineExplanations::ExplainSCCPKeepalive(std::string_view line) {
  std::string text(
      "By default a phone sends a KeepAlive message to its primary CallManager every 30 "
      "seconds, and CallManager answers each one with a KeepAliveAck (which the traces of "
      "CallManager releases from 3.3 on do not show). Phones also send KeepAlive messages to "
      "their backup CallManager, every 60 seconds by default. These KeepAlives are not "
      "acknowledged. ");
  // The word may stand anywhere in the line and in any letter case. A line without it is described
  // as primary, even when it names no role at all.
  if (ContainsNoCase(line, "Backup"))
    text.append("This KeepAlive message is being received on the Backup CallManager for this "
                "phone.");
  else
    text.append("This KeepAlive message is being received on the Primary CallManager for this "
                "phone.");
  text.append(kParagraphBreak);
  return text;
}

std::string TraceLineExplanations::ExplainCMProcMon(std::string_view) {
  std::string text(
      "The CMProcMon thread watches the CallManager service by entering router verification "
      "every 2 seconds. When the service cannot enter router verification for several seconds, "
      "CMProcMon stops it with an SDL \"Router Services Declared Dead\" message.");
  text.append(kParagraphBreak);
  return text;
}

// The opening sentence is given for any line; direction and gateway are added only when the line
// shows them. The received phrase is tested first, so a line holding both phrases is described as
// received.
std::string TraceLineExplanations::ExplainMGCPHandler(std::string_view line) {
  std::string text("A message from MGCPHandler indicates a message to or from an MGCP Gateway "
                   "(i.e. 6608, CMM, or IOS Gateway). ");
  // The blank after the colon is part of the marker, so the copied text does not start with a
  // blank, and a line without that blank does not match.
  constexpr std::string_view kReceived = "received msg from: ";
  if (FindNoCase(line, kReceived) != std::string_view::npos) {
    text.append("In this case, an MGCP message was received by this CallManager server from the "
                "Gateway with IP address ");
    // Everything up to the end of the line is copied: after "received msg from: gw1" the sentence
    // names gw1.
    text.append(RestAfter(line, kReceived));
    text.append(". ");
    text.append(kMgcpClosing);
  } else if (ContainsNoCase(line, "send msg")) {
    constexpr std::string_view kTo = "to: ";
    // Tested separately because RestAfter would give empty text here and the sentence would end
    // without a gateway.
    if (FindNoCase(line, kTo) != std::string_view::npos) {
      text.append("In this case, this CallManager server sent an MGCP message to the Gateway "
                  "with IP address ");
      text.append(RestAfter(line, kTo));
      text.append(". ");
    } else {
      text.append("In this case, this CallManager server sent an MGCP message to an MGCP "
                  "gateway. ");
    }
    text.append(kMgcpClosing);
  }
  text.append(kParagraphBreak);
  return text;
}

// The general text is followed by at most one paragraph about the particular message. A line that
// holds none of the row markers still gets the general text.
std::string TraceLineExplanations::ExplainConnectionManager(std::string_view line) {
  std::string text(
      "Connection Manager is a component of the media control layer. There is one Connection "
      "Manager process per CallManager server, standing between the two processes Matrix "
      "Control and Media Coordinator. Matrix Control, a process that exists once per call, asks "
      "Connection Manager when it wants a media stream. Connection Manager then tells Media "
      "Coordinator to set up a media stream between two call legs. Connection Manager keeps a "
      "table of the call identifiers of each Matrix Control process. ");
  for (const ConnectionManagerRow& row : kConnectionManagerMessages) {
    if (!ContainsNoCase(line, row.marker))
      continue;
    // This break parts the general text from the paragraph; the one after the loop closes the
    // whole text, as in the other explainers.
    text.append(kParagraphBreak);
    text.append(row.paragraph);
    // Stops at the first hit, so a marker that contained another one would have to stand above it
    // in the table.
    break;
  }
  text.append(kParagraphBreak);
  return text;
}

} // namespace sorvane
