#include "core/ip_addr_description_map.h"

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
