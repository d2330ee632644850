// The pairing of H.225 dumps with their Q.931 messages after a load.
#pragma once

namespace sorvane {

struct ParseContext;

// Gives each H.225 Q.931 message of state.msgList the text of its UUIE dump
// from state.h225msgList (same message name, inside the message's time
// window), removes the dumps it uses, and records the announced H.245
// address and the conference id in the H.323 maps. A message that already
// holds UUIE data (an earlier load of an appending series) takes no other.
void MatchH225Messages(const ParseContext& ctx);

} // namespace sorvane
