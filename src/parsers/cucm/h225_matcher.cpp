/*
 * Pairs Q.931 messages with H.225 dumps by name and time. The dumps are copied into an array
 * sorted by time; each message, in list order, takes the earliest unused dump that fits its
 * window, and sometimes a neighbouring one too. A dump serves one message at most, so earlier
 * messages have first choice. Afterwards the dump list is rebuilt from what was not taken.
 */
#include "parsers/cucm/h225_matcher.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <numeric>
#include <vector>

#include "parsers/cucm/sdi_line.h"
#include "parsers/parse_state.h"
#include "protocols/q931/h225_asn_message.h"
#include "protocols/q931/h323_maps.h"
#include "protocols/q931/q931_message.h"

namespace sorvane {

namespace {

struct Dump {
  std::shared_ptr<H225ASNMessage> msg;
  int64_t time;
  size_t position; // its place in the H.225 list (0-based)
  bool isUuie;
};

// Skips over used dumps in either direction with path compression, so a
// window scan never walks the same used dump twice.
class AliveLinks {
public:
  // Both tables have one slot more than there are dumps, so that a search running off either end
  // stops at a slot that links to itself.
  explicit AliveLinks(size_t n) : next_(n + 1), prev_(n + 1) {
    std::iota(next_.begin(), next_.end(), size_t{0});
    std::iota(prev_.begin(), prev_.end(), size_t{0});
  }
  // First unused position at or after i (n when none).
  size_t NextAlive(size_t i) { return Find(next_, i); }
  // Last unused position at or before i, as i + 1 (0 when none).
  size_t PrevAliveShifted(size_t i) { return Find(prev_, i + 1); }
  // Removing 2 links next_[2] to 3 and prev_[3] to 2, the shifted form of position 1.
  void Remove(size_t i) {
    next_[i] = i + 1;
    prev_[i + 1] = i;
  }

private:
  static size_t Find(std::vector<size_t>& link, size_t i) {
    size_t root = i;
    while (link[root] != root)
      root = link[root];
    // The second walk points every slot passed straight at the root, which shortens later
    // searches.
    while (link[i] != root) {
      const size_t up = link[i];
      link[i] = root;
      i = up;
    }
    return root;
  }
  std::vector<size_t> next_; // next_[n] is the end
  std::vector<size_t> prev_; // shifted by one: prev_[0] is "none"
};

} // namespace

void MatchH225Messages(const ParseContext& ctx) {
  ParseState& state = ctx.state;
  if (!state.msgList || !state.h225msgList)
    return;
  MessageList& dumpList = *state.h225msgList;
  const size_t dumpCount = static_cast<size_t>(dumpList.GetNumMessages());
  if (dumpCount == 0)
    return;

  std::vector<Dump> dumps;
  dumps.reserve(dumpCount);
  for (size_t i = 0; i < dumpCount; ++i) {
    auto dump = std::dynamic_pointer_cast<H225ASNMessage>(dumpList.At(i));
    // An entry of another type takes no part in the matching but stays in the list, as its place
    // is not marked as used.
    if (!dump)
      continue;
    const bool isUuie = EqualsNoCase(dump->GetMessageType(), "H323-UserInformation");
    dumps.push_back({dump, dump->GetEpochTimestamp(), i, isUuie});
  }
  // Stable, so dumps of equal time keep their list order and the first listed is tried first.
  std::stable_sort(dumps.begin(), dumps.end(),
                   [](const Dump& a, const Dump& b) { return a.time < b.time; });
  const size_t n = dumps.size();
  std::vector<bool> used(n, false);
  AliveLinks alive(n);
  auto use = [&](size_t i) {
    used[i] = true;
    alive.Remove(i);
  };

  const MessageList& messages = *state.msgList;
  const auto messageCount = static_cast<size_t>(messages.GetNumMessages());
  for (size_t k = 0; k < messageCount; ++k) {
    if (messages.KindAt(k) != kMsgTypeQ931)
      continue;
    const MessagePtr& base = messages.At(k);
    if (!base)
      continue;
    auto* q931 = static_cast<Q931Message*>(base.get());
    if (!EqualsNoCase(q931->GetProtocol(), "H225") || !q931->GetUuieData().empty())
      continue;
    const std::string name = q931->GetMessageTypeText();
    const int64_t t = q931->GetEpochTimestamp();
    const bool inbound = q931->GetDirectionText() == "In";
    // At time 100 an inbound message accepts dumps from 100 to 105, an outbound one from 95 to
    // 103.
    const int64_t lo = inbound ? t : t - 5;
    const int64_t hi = inbound ? t + 5 : t + 3;

    auto first = std::lower_bound(dumps.begin(), dumps.end(), lo,
                                  [](const Dump& d, int64_t v) { return d.time < v; });
    size_t match = n;
    for (size_t i = alive.NextAlive(static_cast<size_t>(first - dumps.begin())); i < n;
         i = alive.NextAlive(i + 1)) {
      const Dump& d = dumps[i];
      // The dumps are in time order, so none after this one can fit.
      if (d.time > hi)
        break;
      if (!d.isUuie || !EqualsNoCase(H225UuieNameToMessageName(d.msg->GetMessageName()), name))
        continue;
      match = i;
      break;
    }
    if (match == n)
      continue;

    q931->AddUuieData(dumps[match].msg->GetMsgText());
    use(match);
    // A dump with non-standard data may have a second dump belonging to it: the next unused one
    // for an inbound message, the previous one for an outbound message. Only that nearest one is
    // tried, and it must be a non-UUIE dump inside the same window.
    if (dumps[match].msg->GetContainsNonStandard()) {
      size_t neighbour = n;
      if (inbound) {
        neighbour = alive.NextAlive(match + 1);
      } else {
        // The match is already marked as used, so the search from its own place ends at an earlier
        // dump or at 0 for none.
        const size_t shifted = alive.PrevAliveShifted(match);
        if (shifted > 0)
          neighbour = shifted - 1;
      }
      if (neighbour < n && !dumps[neighbour].isUuie && dumps[neighbour].time >= lo &&
          dumps[neighbour].time <= hi) {
        q931->AddUuieData(dumps[neighbour].msg->GetMsgText());
        use(neighbour);
      }
    }
    // Read after both additions, so an address in the second dump's text is found as well.
    const std::string& uuie = q931->GetUuieData();
    if (uuie.find("h245Address ipAddress :") != std::string::npos) {
      const H245TransportIpPort address = ExtractH245Address(uuie);
      state.h245TransportToH225MessageMap.AssignH225MessageToIpPort(
          address.ipAddr, address.port, std::static_pointer_cast<Q931Message>(base));
    }
    if (!q931->GetH225ConferenceId().empty())
      state.h225ConfIdToCallRefMap.AssignCallRefToConfId(q931->GetH225ConferenceId(),
                                                         q931->GetCallRefValueNoMSB());
  }

  // The dumps no message took stay, in their order.
  std::vector<bool> keep(dumpCount, true);
  bool anyUsed = false;
  for (size_t i = 0; i < n; ++i) {
    if (used[i]) {
      // Goes from the sorted order back to the place in the list.
      keep[dumps[i].position] = false;
      anyUsed = true;
    }
  }
  if (!anyUsed)
    return;
  auto rest = ctx.NewMessageList();
  for (size_t i = 0; i < dumpCount; ++i) {
    if (keep[i])
      rest->AddMessage(dumpList.At(i));
  }
  // Comes last because dumpList refers to the old list, which this assignment may free.
  state.h225msgList = rest;
}

} // namespace sorvane
