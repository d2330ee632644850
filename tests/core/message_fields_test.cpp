#include <gtest/gtest.h>

#include "core/message.h"

namespace sorvane {
namespace {

// The repeating fields of a message are interned: equal values of two
// messages are one copy, and setting one message's value leaves the other's.
TEST(MessageFields, RepeatingFieldsAreSharedCopiesThatSetIndependently) {
  Message a, b;
  for (Message* m : {&a, &b}) {
    m->SetIpAddress("10.1.1.1");
    m->SetNodeId("cm-pub");
    m->SetDeviceName("SEP001122334455");
    m->SetCorrelationTag("tag-7");
  }
  EXPECT_EQ(&a.GetIPAddress(), &b.GetIPAddress());
  EXPECT_EQ(&a.GetNodeId(), &b.GetNodeId());
  EXPECT_EQ(&a.GetDeviceName(), &b.GetDeviceName());
  EXPECT_EQ(&a.GetCorrelationTag(), &b.GetCorrelationTag());

  b.SetIpAddress("10.1.1.2");
  b.SetNodeId(""); // an empty node id keeps the one set
  b.SetCorrelationTag("");
  EXPECT_EQ(a.GetIPAddress(), "10.1.1.1");
  EXPECT_EQ(b.GetIPAddress(), "10.1.1.2");
  EXPECT_EQ(b.GetNodeId(), "cm-pub");
  EXPECT_EQ(a.GetCorrelationTag(), "tag-7");
  EXPECT_EQ(b.GetCorrelationTag(), "");
  // A message without a digest of its own gives an empty one.
  EXPECT_EQ(a.GetMsgHash(), "");
}

} // namespace
} // namespace sorvane
