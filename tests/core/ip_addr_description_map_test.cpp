#include "core/ip_addr_description_map.h"

#include <gtest/gtest.h>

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
