/*
 * Checks the two maps that remember an address and a device name for a connection, keyed on a pair
 * of texts of which the handle is the second. Both answer a lookup of an unknown pair with fixed
 * default text, a later assignment replaces an earlier one, and Clear empties the map but leaves
 * it usable.
 */
#include <gtest/gtest.h>

#include "protocols/sccp_mgcp/tcp_handle_device_name_map.h"
#include "protocols/sccp_mgcp/tcp_handle_ip_addr_map.h"

using namespace sorvane;

TEST(TCPHandleMaps, AssignLookUpAndClear) {
  TCPHandleIPAddrMap ip;
  TCPHandleDeviceNameMap names;
  EXPECT_EQ(ip.GetIPAddrGivenTCPHandle("A", "H"), "not found");
  EXPECT_EQ(names.GetDeviceNameGivenTCPHandle("A", "H"), "Unknown Device Name");

  ip.AssignIPAddrToTCPHandle("A", "H", "10.0.0.1");
  // The same handle under another first key is a separate entry, so this must not change the value
  // stored for "A".
  ip.AssignIPAddrToTCPHandle("B", "H", "10.0.0.9");
  names.AssignDeviceNameToTCPHandle("A", "H", "SEP1");
  EXPECT_EQ(ip.GetIPAddrGivenTCPHandle("A", "H"), "10.0.0.1");
  EXPECT_EQ(ip.GetIPAddrGivenTCPHandle("A", "other"), "not found");
  EXPECT_EQ(ip.GetIPAddrGivenTCPHandle("C", "H"), "not found");
  EXPECT_EQ(ip.GetIPAddrGivenTCPHandle("B", "H"), "10.0.0.9");
  EXPECT_EQ(names.GetDeviceNameGivenTCPHandle("A", "H"), "SEP1");
  EXPECT_EQ(names.GetDeviceNameGivenTCPHandle("B", "H"), "Unknown Device Name");

  ip.AssignIPAddrToTCPHandle("A", "H", "10.0.0.2");
  EXPECT_EQ(ip.GetIPAddrGivenTCPHandle("A", "H"), "10.0.0.2");
  // An empty value is stored, not the default.
  names.AssignDeviceNameToTCPHandle("A", "", "");
  // A stored empty name comes back empty, so callers cannot take an empty answer to mean that the
  // pair is unknown.
  EXPECT_EQ(names.GetDeviceNameGivenTCPHandle("A", ""), "");

  ip.Clear();
  names.Clear();
  EXPECT_EQ(ip.GetIPAddrGivenTCPHandle("A", "H"), "not found");
  EXPECT_EQ(ip.GetIPAddrGivenTCPHandle("B", "H"), "not found");
  EXPECT_EQ(names.GetDeviceNameGivenTCPHandle("A", ""), "Unknown Device Name");
  // Assigning again after Clear must work, and must not bring back the earlier 10.0.0.2.
  ip.AssignIPAddrToTCPHandle("A", "H", "10.0.0.3");
  EXPECT_EQ(ip.GetIPAddrGivenTCPHandle("A", "H"), "10.0.0.3");
}
