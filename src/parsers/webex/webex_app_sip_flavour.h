// The SIP wrapper of the Webex App calling log: each SIP message the TCP
// transport wrote or received follows a transport line
//   2024-03-05T14:22:10.512Z <Info> [0x1] transport_tcp.cpp:312 ...
//       :BWC:INTERNAL: Writing request to ...
// and runs to the next time-stamped entry line. The peer's address comes
// from the socket lines, separately logged session descriptions from
// "BWC:INTERNAL: v=0" entries.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace sorvane {

// What a transport line says of the message that follows it.
struct WebexAppTransport {
  bool sent = false;    // "Writing": the client sent it
  bool request = false; // the line holds "request"
  // The entry's time in milliseconds since 1970 (UTC); none when the line
  // has no ISO time stamp.
  std::optional<int64_t> epochMsec;
};

// False for a line that cannot be a socket, transport or SDP marker line
// (each holds "BWC:").
bool MayBeWebexAppMarkedLine(std::string_view line);

// The transport line's reading; none for any other line.
std::optional<WebexAppTransport> ReadWebexAppTransportLine(std::string_view line);

// A socket line: "stream_socket.cpp", "BWC:SCORTCH_IO" and
// "remote: std::shared_ptr" on one line.
bool IsWebexAppSocketLine(std::string_view line);
// The remote address of a socket line (" >{ ip: A, port"); none when the
// line does not give it.
std::optional<std::string_view> WebexAppSocketPeer(std::string_view line);

// A line that opens a separately logged session description.
bool IsWebexAppSdpMarkerLine(std::string_view line);

// A line that opens a log entry: an ISO time stamp ("...Z" or with a
// +hh:mm / -hh:mm offset) followed by " <".
bool IsWebexAppEntryLine(std::string_view line);

// The first ISO time stamp "YYYY-MM-DDThh:mm:ss.fff" of a line with its
// zone ("Z", "+hh:mm" or "-hh:mm") as milliseconds since 1970 UTC. The
// fraction is scaled by its number of digits (".5" is 500 ms, ".123456" is
// 123 ms). `entry`: the stamp must be followed by " <".
std::optional<int64_t> WebexAppIsoTime(std::string_view line, bool entry = false);

} // namespace sorvane
