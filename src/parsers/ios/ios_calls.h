// Building the calls of a load from the records the SIP readers keep.
#pragma once

namespace sorvane {

struct ParseContext;

// Lists every per-Cisco-GUID record, and one call per IOS correlation id
// made from the initial-INVITE records of its Call-IDs: the first leg's
// record, with the second leg's final called number and the analysis id of
// the latest leg that has one on both sides; every Call-ID of the id is
// linked to that analysis id. A record is listed once however many
// correlation ids or appending loads name it.
void FindIosCalls(const ParseContext& ctx);

} // namespace sorvane
