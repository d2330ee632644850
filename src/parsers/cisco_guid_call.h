// One call record per Cisco GUID, shared by every SIP log reader of a load
// that keeps per-call records; the load moves them into the call list.
#pragma once

#include <cstdint>
#include <string>

#include "cdr/cdr_data_struct.h"

namespace sorvane {

class SIPMessage;

// Makes the record of the message's GUID (calling and called numbers,
// origination time, incoming side) or, for a later message of the GUID,
// sets its final called number and outgoing side. No GUID: nothing. `times`
// writes the origination's display text (none: the fixed form).
void RecordCiscoGuidCall(IosGuidList& calls, const SIPMessage& message,
                         const CdrTimeFormatter* times = nullptr);

// Adds the records a file's messages made in an empty list (`part`) to
// `calls` as recording those messages here would have: a GUID new here takes
// the file's record; a GUID known here keeps its record, which takes the
// final called number and outgoing side of the file's last message of it.
// `part` is left empty; the entries it kept go to `unused` when given (for
// the caller to free at leisure), else are freed here.
void MergeCiscoGuidCalls(IosGuidList& calls, IosGuidList& part, IosGuidList* unused = nullptr);

// The protocol id of SIP in a call record's protocol fields.
inline const std::string kSipProtocolId = "1";

// A new call record from a message's numbers and time; the protocol fields
// are left to the caller.
CdrPtr NewCallRecordFrom(const SIPMessage& message, const CdrTimeFormatter* times);

} // namespace sorvane
