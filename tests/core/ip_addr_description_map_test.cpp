#include "core/ip_addr_description_map.h"
#include "core/text_spill.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace sorvane;

TEST(IpAddrDescriptionMap, AddIpListAddsOnceAndKeepsDescriptions) {
  IpAddrDescriptionMap map;
  EXPECT_TRUE(map.GetAllItems().empty());
  map.SetDescriptionForIp("10.0.0.1", "Lobby phone");
  map.AddIpList({"10.0.0.1", "10.0.0.2", "10.0.0.2", "node1"});
  EXPECT_EQ(map.Count(), 3u);
  EXPECT_EQ(map.GetDescriptionForIp("10.0.0.1"), "Lobby phone");
  EXPECT_EQ(map.GetDescriptionForIp("10.0.0.2"), "");
  EXPECT_EQ(map.GetDescriptionForIp("NODE1"), "");
}

TEST(IpAddrDescriptionMap, LookupOfUnknownAddressAddsNothing) {
  IpAddrDescriptionMap map;
  EXPECT_EQ(map.GetDescriptionForIp("10.9.9.9"), "");
  EXPECT_TRUE(map.GetAllItems().empty());
}

TEST(IpAddrDescriptionMap, UserDescriptionsReplaceAndMayBeEmpty) {
  IpAddrDescriptionMap map;
  map.SetDescriptionForIp("10.0.0.1", "");
  ASSERT_EQ(map.GetAllItems().size(), 1u);
  EXPECT_EQ(map.GetAllItems()[0]->ipAddr, "10.0.0.1");
  EXPECT_EQ(map.GetAllItems()[0]->description, "");
  map.SetDescriptionForIp("10.0.0.1", "first");
  map.SetDescriptionForIp("10.0.0.1", "second");
  EXPECT_EQ(map.Count(), 1u);
  EXPECT_EQ(map.GetDescriptionForIp("10.0.0.1"), "second");
}

TEST(IpAddrDescriptionMap, ItemsAreTheEntriesThemselves) {
  IpAddrDescriptionMap map;
  map.AddIpList({"10.0.0.1"});
  map.GetAllItems()[0]->description = "edited";
  EXPECT_EQ(map.GetDescriptionForIp("10.0.0.1"), "edited");
}

TEST(IpAddrDescriptionMap, LearntNamesKeepOffUserDescriptionsAndEmptyAddresses) {
  IpAddrDescriptionMap map;
  map.SetLearntDescriptionForIp("10.0.0.1", "SEP0001");
  map.SetLearntDescriptionForIp("10.0.0.1", "SEP0002"); // a later trace name replaces
  EXPECT_EQ(map.GetDescriptionForIp("10.0.0.1"), "SEP0002");

  map.SetDescriptionForIp("10.0.0.2", "Reception");
  map.SetLearntDescriptionForIp("10.0.0.2", "SEP0003");
  EXPECT_EQ(map.GetDescriptionForIp("10.0.0.2"), "Reception");

  // An address the user cleared may be named by a trace again.
  map.SetDescriptionForIp("10.0.0.3", "");
  map.SetLearntDescriptionForIp("10.0.0.3", "SEP0004");
  EXPECT_EQ(map.GetDescriptionForIp("10.0.0.3"), "SEP0004");

  map.SetLearntDescriptionForIp("", "SEP0005");
  map.SetLearntDescriptionForIp("10.0.0.4", "");
  EXPECT_EQ(map.Count(), 3u);
}

// A worker's recording, replayed into a map, leaves it as learning the names
// there directly would: repeats that change nothing are not recorded, a name
// that comes back after another is, and the key's spelling follows the last.
TEST(IpAddrDescriptionMap, RecordedLearningReplaysToTheSameMap) {
  using Row = std::pair<const char*, const char*>;
  const std::vector<Row> rows = {
      {"10.0.0.1", "cm1"}, {"10.0.0.1", "cm1"}, {"10.0.0.2", "gw"},  {"10.0.0.1", "cm1"},
      {"10.0.0.1", "cm2"}, {"10.0.0.1", "cm1"}, {"NODE1", "pub"},    {"node1", "pub"},
      {"10.0.0.9", "x"},   {"10.0.0.2", "gw"},  {"10.0.0.1", "cm1"},
  };
  auto fresh = [] {
    IpAddrDescriptionMap map;
    map.SetDescriptionForIp("10.0.0.9", "typed");
    map.SetLearntDescriptionForIp("10.0.0.2", "old");
    return map;
  };
  IpAddrDescriptionMap direct = fresh();
  IpAddrDescriptionMap worker;
  worker.RecordLearnt();
  for (const auto& [ip, name] : rows) {
    direct.SetLearntDescriptionForIp(ip, name);
    worker.SetLearntDescriptionForIp(ip, name);
  }
  EXPECT_EQ(worker.LearntRecorded().size(), 7u);
  IpAddrDescriptionMap replayed = fresh();
  for (const IpAddrDescriptionMap::Learnt& l : worker.LearntRecorded())
    replayed.SetLearntDescriptionForIp(l.ip, l.description);

  auto entries = [](const IpAddrDescriptionMap& m) {
    std::map<std::string, std::pair<std::string, bool>> out;
    for (const IpAddrDescriptionMap::Entry& e : m.GetAllItems())
      out[e->ipAddr] = {e->description, e->userDescribed};
    return out;
  };
  EXPECT_EQ(entries(replayed), entries(direct));
  EXPECT_EQ(direct.GetDescriptionForIp("10.0.0.9"), "typed");
  EXPECT_EQ(direct.GetDescriptionForIp("10.0.0.1"), "cm1");
}

// A map set aside and made again answers as before: learnt and typed
// descriptions, empty ones, the key's spelling; an entry held outside the
// map is still the map's own; learning goes on as before.
TEST(IpAddrDescriptionMap, SpilledAndRefilledMapAnswersTheSame) {
  IpAddrDescriptionMap map;
  map.AddIpList({"10.0.0.1", "Node-A"});
  map.SetLearntDescriptionForIp("10.0.0.2", "SEP-learnt-name-longer-than-sso-0001");
  map.SetDescriptionForIp("10.0.0.3", "Reception");
  map.SetDescriptionForIp("10.0.0.4", "");
  IpAddrDescriptionMap::Entry held;
  for (const IpAddrDescriptionMap::Entry& e : map.GetAllItems()) {
    if (e->ipAddr == "10.0.0.1")
      held = e;
  }
  ASSERT_TRUE(held);
  auto snapshot = [](const IpAddrDescriptionMap& m) {
    std::map<std::string, std::pair<std::string, bool>> rows;
    for (const IpAddrDescriptionMap::Entry& e : m.GetAllItems())
      rows[e->ipAddr] = {e->description, e->userDescribed};
    return rows;
  };
  const auto before = snapshot(map);
  TextSpill spill;
  map.SpillTo(spill);
  EXPECT_EQ(map.Count(), 0u);
  map.RefillFrom(spill);
  EXPECT_EQ(snapshot(map), before);
  EXPECT_EQ(map.GetDescriptionForIp("node-a"), "");
  held->description = "edited";
  EXPECT_EQ(map.GetDescriptionForIp("10.0.0.1"), "edited");
  map.SetLearntDescriptionForIp("10.0.0.3", "SEP0009"); // typed: kept
  map.SetLearntDescriptionForIp("10.0.0.4", "SEP0010"); // typed empty: learnt
  EXPECT_EQ(map.GetDescriptionForIp("10.0.0.3"), "Reception");
  EXPECT_EQ(map.GetDescriptionForIp("10.0.0.4"), "SEP0010");
  EXPECT_EQ(map.Count(), 5u);
}

// Maps of every size around a block's and the table's growth steps, with an
// entry held from the first block, the middle one or the last, partly
// filled one: after a spill every address answers as before, the held
// entry is still the map's own, and new addresses go on being added.
TEST(IpAddrDescriptionMap, SpillKeepsEveryEntryAtEveryBlockEdge) {
  for (size_t count : {1, 2, 63, 64, 65, 127, 128, 129, 300}) {
    for (size_t heldAt : {size_t{0}, count / 2, count - 1}) {
      SCOPED_TRACE(testing::Message() << count << " entries, held " << heldAt);
      IpAddrDescriptionMap map;
      for (size_t i = 0; i < count; ++i) {
        const std::string ip = "10.0." + std::to_string(i / 256) + "." + std::to_string(i % 256);
        if (i % 3 == 0)
          map.AddIpList({ip});
        else if (i % 3 == 1)
          map.SetLearntDescriptionForIp(ip, "learnt-" + std::to_string(i));
        else
          map.SetDescriptionForIp(ip, "typed-" + std::to_string(i));
      }
      const std::string heldIp =
          "10.0." + std::to_string(heldAt / 256) + "." + std::to_string(heldAt % 256);
      IpAddrDescriptionMap::Entry held;
      for (const IpAddrDescriptionMap::Entry& e : map.GetAllItems()) {
        if (e->ipAddr == heldIp)
          held = e;
      }
      ASSERT_TRUE(held);
      TextSpill spill;
      map.SpillTo(spill);
      map.RefillFrom(spill);
      ASSERT_EQ(map.Count(), count);
      ASSERT_EQ(map.GetAllItems().size(), count);
      for (size_t i = 0; i < count; ++i) {
        const std::string ip = "10.0." + std::to_string(i / 256) + "." + std::to_string(i % 256);
        const std::string want = i % 3 == 0   ? ""
                                 : i % 3 == 1 ? "learnt-" + std::to_string(i)
                                              : "typed-" + std::to_string(i);
        ASSERT_EQ(map.GetDescriptionForIp(ip), want) << ip;
      }
      held->description = "edited";
      EXPECT_EQ(map.GetDescriptionForIp(heldIp), "edited");
      map.SetDescriptionForIp(heldIp, "typed again"); // an entry is changed where it stands
      EXPECT_EQ(held->description, "typed again");
      map.AddIpList({"192.0.2.1", "192.0.2.2"});
      map.SetLearntDescriptionForIp("192.0.2.2", "late");
      EXPECT_EQ(map.Count(), count + 2);
      EXPECT_EQ(map.GetDescriptionForIp("192.0.2.2"), "late");
      EXPECT_EQ(map.GetAllItems().size(), count + 2);
    }
  }
}
