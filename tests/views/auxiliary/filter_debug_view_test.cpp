/*
 * Checks how a filter record is read into the plain fields of the debug view: each value goes over
 * beside its own switch, whether or not that switch is on, and a null record gives the same fields
 * as a new one.
 */
#include "views/auxiliary/filter_debug_view.h"

#include <gtest/gtest.h>

#include "filter/filter_data.h"
#include "filter/filter_state.h"

using namespace sorvane;

TEST(FilterDebugView, NewRecordAndMissingRecordShowNothing) {
  const FilterDebugFields empty;
  FilterState state;
  EXPECT_EQ(ReadFilterDebugFields(&state.GlobalFilterData()), empty);
  EXPECT_EQ(ReadFilterDebugFields(nullptr), empty);
}

TEST(FilterDebugView, EachSwitchGoesWithItsOwnValue) {
  FilterData record;
  record.filterByCallref = true;
  // The setter returns whether it took the text, hence the assertion; the view has to show the
  // same 0x8012 again.
  ASSERT_TRUE(record.SetCallRefByText("0x8012"));
  record.ipAddress = "10.1.1.5";
  record.filterByProtocol = true;
  record.protocol = "SIP";
  record.useFilterText = true;
  record.filterText = "INVITE";
  // Fields the window does not show stay out of it.
  record.filterByDirection = true;
  record.direction = "In";

  const FilterDebugFields f = ReadFilterDebugFields(&record);
  EXPECT_TRUE(f.callRefOn);
  EXPECT_EQ(f.callRefText, "0x8012");
  EXPECT_FALSE(f.ipAddressOn); // a value without its switch is shown as it is
  EXPECT_EQ(f.ipAddress, "10.1.1.5");
  EXPECT_TRUE(f.protocolOn);
  EXPECT_EQ(f.protocol, "SIP");
  EXPECT_TRUE(f.searchTextOn);
  EXPECT_EQ(f.searchText, "INVITE");
}
