/*
 * Turns one call record into the filter lines that select its messages, the incoming side first,
 * then the outgoing one. ReadSide reduces a side to protocol, address and call reference, and
 * AddSide picks the builder for that protocol. The builders start from LineMaker's common address
 * and time window, add what the protocol offers, and hand the result to Add, which may drop it. A
 * call can therefore yield no lines, and lines that both sides produce alike are not merged.
 */
#include "views/calls/call_filter_builder.h"

#include <limits>

#include "core/string_list.h"
#include "core/text.h"
#include "protocols/q931/h323_maps.h"
#include "protocols/sip/sip_maps.h"

namespace sorvane {

namespace {

constexpr int64_t kOpenEnd = std::numeric_limits<int64_t>::max();

struct Side {
  std::string protocol; // DecodeProtocol's text
  std::string address;  // empty: no address criterion
  // A view, so the text must outlive the Side. GenerateFilterForCall builds the Side within the
  // AddSide call, which keeps even a temporary text alive long enough.
  std::string_view callRef;
};

Side ReadSide(std::string_view protocolId, std::string_view callRef, std::string_view ipField,
              std::string_view secondAddress) {
  Side s;
  s.protocol = CdrDataStruct::DecodeProtocol(protocolId);
  s.callRef = callRef;
  // 0.0.0.0 is what an empty or zero field decodes to: no device address.
  std::string a = CdrDataStruct::DecodeIPAddress(ipField);
  if (a == "0.0.0.0")
    a.assign(Trim(secondAddress));
  // Tested again because the second address may be all zeros too. An empty address turns the
  // address criterion off in LineMaker::Start.
  if (a == "0.0.0.0" || a == "::")
    a.clear();
  s.address = std::move(a);
  return s;
}

class LineMaker {
public:
  LineMaker(std::vector<FilterData>& out, int64_t t0, int64_t t1) : out_(out), t0_(t0) {
    // No disconnect time: the window stays open at its end.
    t1_ = t1 > 0 ? t1 + kCallFilterSlackMsec : kOpenEnd;
  }

  FilterData Start(const Side& side) const {
    FilterData d;
    d.ipAddress = side.address;
    d.filterByIpAddress = !side.address.empty();
    d.filterByTimestamp = true;
    d.timestampStart = t0_;
    d.timestampEnd = t1_;
    return d;
  }
  int64_t T0() const { return t0_; }
  int64_t T1() const { return t1_; }

  // Kept only when it names the call by more than protocol and time.
  void Add(FilterData d) {
    if (d.filterByIpAddress || d.filterByCallref || d.filterBySipCallId)
      out_.push_back(std::move(d));
  }

private:
  std::vector<FilterData>& out_;
  int64_t t0_;
  int64_t t1_;
};

void SipSide(LineMaker& make, const Side& side, const CallFilterStores& stores) {
  const UniqueTextList* ids = nullptr;
  if (stores.sipAnalysisIdToCallId && !side.callRef.empty()) {
    const UniqueTextList& found =
        stores.sipAnalysisIdToCallId->GetCallIdGivenAnalysisId(side.callRef);
    if (!found.Empty())
      ids = &found;
  }
  if (ids) {
    // One line per Call-ID, as an analysis id can stand for several.
    for (const std::string& id : *ids) {
      FilterData d = make.Start(side);
      d.filterByProtocol = true;
      d.protocol = "SIP";
      d.filterBySipCallId = true;
      d.sipCallId = id;
      // A disconnect time well before the origination gives a window that holds no time at all.
      // The Call-ID identifies the call by itself, so the time criterion is dropped.
      if (make.T1() < make.T0()) {
        d.filterByTimestamp = false;
        d.timestampStart = d.timestampEnd = 0;
      }
      make.Add(std::move(d));
    }
    return;
  }
  // Without a recognised Call-ID the line names no protocol and rests on address and time; with no
  // address either, Add discards it.
  FilterData d = make.Start(side);
  // The reference of the other readers' calls is the Call-ID itself.
  if (stores.callIds && !side.callRef.empty() && stores.callIds->Contains(side.callRef)) {
    d.filterByProtocol = true;
    d.protocol = "SIP";
    d.filterBySipCallId = true;
    d.sipCallId.assign(side.callRef);
  }
  make.Add(std::move(d));
}

void H323Side(LineMaker& make, const Side& side, const CallFilterStores& stores, bool origination) {
  const int64_t n = stores.h225ConfIdToCallRefMap && !side.callRef.empty()
                        ? stores.h225ConfIdToCallRefMap->GetCallRefGivenH225ConfId(side.callRef)
                        : 0;
  // Zero stands for no call reference found. The origination side then gets one line without a
  // protocol, while the other side still gets its H225 and H245 lines, by address.
  if (n == 0 && origination) {
    make.Add(make.Start(side));
    return;
  }
  for (const char* protocol : {"H225", "H245"}) {
    FilterData d = make.Start(side);
    if (n != 0) {
      d.filterByCallref = true;
      d.SetCallRefByValue(n, 2);
    }
    d.filterByProtocol = true;
    d.protocol = protocol;
    make.Add(std::move(d));
  }
}

void Q931Side(LineMaker& make, const Side& side) {
  const std::string q = GetQ931CallRefFromCdrCallRef(side.callRef);
  FilterData q931 = make.Start(side);
  q931.filterByProtocol = true;
  q931.protocol = "Q931";
  if (!q.empty()) {
    q931.filterByCallref = true;
    // The part before the hyphen may not be a number. The line then goes on without a reference
    // and is kept if it has an address.
    if (!q931.SetCallRefByText("0x" + q)) {
      q931.filterByCallref = false;
      q931.SetCallRefByText("");
    }
  }
  make.Add(std::move(q931));
  // This line carries no reference, so it survives only when the side has an address.
  FilterData mgcp = make.Start(side);
  mgcp.filterByProtocol = true;
  mgcp.protocol = "MGCP";
  make.Add(std::move(mgcp));
}

void OtherSide(LineMaker& make, const Side& side) {
  FilterData d = make.Start(side);
  // Unlike the other builders, this one also widens the start of the window, by the same slack
  // that the end gets.
  d.timestampStart = make.T0() - kCallFilterSlackMsec;
  make.Add(std::move(d));
}

void AddSide(std::vector<FilterData>& out, const Side& side, const CdrDataStruct& call,
             const CallFilterStores& stores, bool origination) {
  LineMaker make(out, call.dateTimeOriginationMsec, call.dateTimeDisconnectMsec);
  if (EqualsNoCase(side.protocol, "SIP"))
    SipSide(make, side, stores);
  else if (EqualsNoCase(side.protocol, "H.323"))
    H323Side(make, side, stores, origination);
  else if (EqualsNoCase(side.protocol, "Q.931"))
    Q931Side(make, side);
  else
    OtherSide(make, side);
}

} // namespace

// Accepts exactly three parts joined by hyphens and returns the first: "1A-2-3" gives "1A", while
// "1A-2" and "1A-2-3-4" give an empty text.
std::string GetQ931CallRefFromCdrCallRef(std::string_view cdrCallRef) {
  const size_t first = cdrCallRef.find('-');
  if (first == std::string_view::npos)
    return {};
  const size_t second = cdrCallRef.find('-', first + 1);
  if (second == std::string_view::npos ||
      cdrCallRef.find('-', second + 1) != std::string_view::npos)
    return {};
  return std::string(cdrCallRef.substr(0, first));
}

std::vector<FilterData> GenerateFilterForCall(const CdrDataStruct& call,
                                              const CallFilterStores& stores) {
  std::vector<FilterData> out;
  AddSide(out,
          ReadSide(call.IncomingProtocolID(), call.IncomingProtocolCallRef(), call.origIpAddr(),
                   call.origIpv4v6Addr()),
          call, stores, true);
  AddSide(out,
          ReadSide(call.OutgoingProtocolID(), call.OutgoingProtocolCallRef(), call.destIpAddr(),
                   call.destIpv4v6Addr()),
          call, stores, false);
  return out;
}

} // namespace sorvane
