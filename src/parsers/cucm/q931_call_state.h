// The Q.931 call state the Unified CM readers (SDI, SDL) carry from one line
// to the next and from a file to the next file of the same node: the
// direction, gateway and protocol of the message being gathered.
#pragma once

#include <string>
#include <string_view>

#include "core/text.h"
#include "parsers/carried_state.h"

namespace sorvane {

struct Q931CallState {
  static constexpr std::string_view kName = "Unified CM Q.931 call state";

  CarriedValue<bool> currentDirection;
  CarriedValue<std::string> currentGwIP;
  // The readers write it before they read it (the Q.931 line's own text).
  std::string currentIsdnData;
  CarriedValue<std::string> currentProtocol;
  // The node whose file left the state.
  std::string q931StateNode;
  // The node of the first file that began its Q.931 state here.
  std::string q931FirstNode;
  // Set once a file has begun its Q.931 state here.
  bool q931FileBegun = false;
  // A file after the first began afresh (another node).
  bool q931BegunAfresh = false;

  // Whether a file of `fileNode` goes on from the state that a file of
  // `stateNode` left: rolled files of one node do; a file of another node,
  // or of no known node, starts afresh.
  static bool CarriesOn(std::string_view fileNode, std::string_view stateNode) {
    return !fileNode.empty() && EqualsNoCase(fileNode, stateNode);
  }

  // Before a file: its Q.931 lines go on from the state the file before
  // left when both files come from the same node. What the values tell of
  // being read and written counts from the first file read here, so that a
  // state several files were read into says what the first one started from.
  void BeginFileFor(std::string_view fileNode) {
    if (!CarriesOn(fileNode, q931StateNode)) {
      currentDirection = false;
      currentGwIP.clear();
      currentIsdnData.clear();
      currentProtocol.clear();
      q931BegunAfresh = q931FileBegun;
    }
    q931StateNode.assign(fileNode);
    if (q931FileBegun)
      return;
    q931FirstNode.assign(fileNode);
    q931FileBegun = true;
    currentDirection.BeginFile();
    currentGwIP.BeginFile();
    currentProtocol.BeginFile();
  }

  // The state the files read from empty into `part` start from when read
  // after this one.
  struct Start {
    bool direction = false;
    std::string gwIp;
    std::string protocol;
    std::string isdnData;
  };
  Start StartFor(const Q931CallState& part) const {
    if (part.q931FileBegun && !CarriesOn(part.q931FirstNode, q931StateNode))
      return {};
    return {currentDirection.Peek(), currentGwIP.Peek(), currentProtocol.Peek(), currentIsdnData};
  }

  // The files used no value that this state would have given otherwise.
  bool ReadsAlike(const Q931CallState& part) const {
    const Start start = StartFor(part);
    return !((part.currentDirection.ReadBeforeWritten() && start.direction) ||
             (part.currentGwIP.ReadBeforeWritten() && !start.gwIp.empty()) ||
             (part.currentProtocol.ReadBeforeWritten() && !start.protocol.empty()));
  }

  // The state the files leave: what they wrote, else what they started from.
  void CarryOn(const Q931CallState& part) {
    const Start start = StartFor(part);
    currentDirection =
        part.currentDirection.Written() ? part.currentDirection.Peek() : start.direction;
    currentGwIP = part.currentGwIP.Written() ? part.currentGwIP.Peek() : start.gwIp;
    currentProtocol = part.currentProtocol.Written() ? part.currentProtocol.Peek() : start.protocol;
    currentIsdnData = part.currentIsdnData.empty() && !part.q931BegunAfresh ? start.isdnData
                                                                            : part.currentIsdnData;
    if (part.q931FileBegun) {
      q931StateNode = part.q931StateNode;
      if (!q931FileBegun)
        q931FirstNode = part.q931FirstNode;
      q931FileBegun = true;
    }
  }
};

} // namespace sorvane
