// The generated traces of samples/ load as real dialogs: a call's first
// INVITE carries no To tag (the ladder names it "INVITE", not "Re-INVITE"),
// the called side's later requests and answers do.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/app.h"
#include "protocols/message_cast.h"
#include "protocols/sip/sip_message.h"

using namespace sorvane;

namespace {

TEST(SampleTracesLoad, FirstInviteOfEachCallHasNoToTagAndLaterRequestsHaveOne) {
  App app;
  app.ParseFiles({std::string(SORVANE_TEST_DATA) + "/../../samples/ccm_sdi_sample.txt"}, true);
  ASSERT_TRUE(app.state.msgList);
  std::set<std::string> invited;
  int invites = 0, inDialog = 0;
  for (int64_t i = 0; i < app.state.msgList->GetNumMessages(); ++i) {
    const SIPMessage* sip = MessageCast<SIPMessage>(*app.state.msgList->At(static_cast<size_t>(i)));
    if (!sip)
      continue;
    const std::string name = sip->GetMsgName();
    if (name == "INVITE" && invited.insert(sip->GetCallId()).second) {
      ++invites;
      EXPECT_EQ(sip->GetToTag(), "") << sip->GetCallId();
    } else if (name == "ACK" || name == "BYE") {
      ++inDialog;
      EXPECT_NE(sip->GetToTag(), "") << name << " " << sip->GetCallId();
    }
  }
  EXPECT_GT(invites, 0);
  EXPECT_GT(inDialog, 0);
}

} // namespace
