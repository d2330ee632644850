/*
 * Checks hand-written scanners for H.245 and MGCP backhaul addresses in trace text against regular
 * expressions, which serve as the reference. A table pairs each pattern with an adapter around its
 * scanner and a set of sample texts. Both sides are brought to one shape, an optional list of
 * captured groups, so one equality check covers both whether something matched and what was
 * captured. No expected values are written out, so a sample can be added without working out its
 * answer.
 */
#include "parsers/cucm/sdl_address_scan.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/regex.h"

using namespace sorvane;

namespace {

// The groups of the first match of `pattern`, or none.
std::optional<std::vector<std::string>> ByPattern(const char* pattern, std::string_view text) {
  const Regex re(pattern);
  Match m;
  if (!re.Search(text, m))
    return std::nullopt;
  std::vector<std::string> groups;
  // Counting starts at 1 because group 0 is the whole match, which the hand readers do not return.
  for (int i = 1; i < m.GroupCount(); ++i)
    groups.emplace_back(m.Group(i));
  return groups;
}

// Brings a single-value reader to the shape ByPattern returns. A value that is present but empty
// becomes a list of one empty string, which stays distinct from no match.
std::optional<std::vector<std::string>> One(std::optional<std::string_view> v) {
  if (!v)
    return std::nullopt;
  return std::vector<std::string>{std::string(*v)};
}

struct Reader {
  const char* pattern;
  // A plain function pointer, so the lambdas in the table cannot capture anything.
  std::optional<std::vector<std::string>> (*byHand)(std::string_view);
  std::vector<std::string> texts;
};

} // namespace

// Each hand reader gives what its pattern gives, on the usual lines and on
// lines cut short, in odd case, with extra or missing parts and high bytes.
TEST(SdlAddressScan, ReadsWhatThePatternsRead) {
  // Some samples put a failed candidate before a good one:
  // "H245Interface-(x)::H245Interface-(8)::" must give 8, so a reader has to go on searching after
  // the first prefix fails.
  const Reader readers[] = {
      {R"(H245Interface-\((\d+)\)::)",
       [](std::string_view t) { return One(FindH245Pid(t)); },
       {"H245Interface-(5)::waitTransportAddress - ip = (10.50.1.1), port = 2000, tcp",
        "h245interface-(12345)::", "H245INTERFACE-(7)::x",
        "H245Interface-()::", "H245Interface-(5)", "H245Interface-(5):", "H245Interface-(5) ::",
        "H245Interface-( 5)::", "H245Interface-(5a)::", "H245Interface-(x)::H245Interface-(8)::",
        "H245Interface-(H245Interface-(9)::", "H245Interface-", "", "H245Interface-(\xd9)::",
        "H245Interface-(\xef\xbc\x95)::", "xxH245Interface-(00)::::", "H245\nInterface-(1)::"}},
      {R"(ip = \((\d+\.\d+\.\d+\.\d+)\), port = (\d+), )",
       [](std::string_view t) -> std::optional<std::vector<std::string>> {
         const std::optional<H245IpPort> a = FindH245Address(t);
         if (!a)
           return std::nullopt;
         // Same order as the pattern's groups, since the lists are compared element by element.
         // Both stay text, so a port of 00065535 keeps its zeros.
         return std::vector<std::string>{std::string(a->ip), std::string(a->port)};
       },
       {"H245Interface-(5)::waitTransportAddress - ip = (10.50.1.1), port = 2000, tcp",
        "IP = (1.2.3.4), PORT = 5, ", "ip = (1.2.3.4), port = 5,", "ip = (1.2.3.4), port = , ",
        "ip = (1.2.3), port = 5, ", "ip = (1.2.3.4.5), port = 5, ", "ip = (1..3.4), port = 5, ",
        "ip = (.2.3.4), port = 5, ", "ip = (1.2.3.), port = 5, ", "ip  = (1.2.3.4), port = 5, ",
        "ip = (1.2.3.4) , port = 5, ", "ip = (1.2.3.4), port = 5 , ",
        "ip = (9.9.9.9x), port = 1, ip = (1.2.3.4), port = 5, ", "ip = (1.2.3.4), port = 5, \n",
        "ip = (1.2.3.4), port = 5\n, ", "ip = (1.2.3.\xb4), port = 5, ", "ip = (", "",
        "zip = (001.002.003.004), port = 00065535, x"}},
      {R"(IpAddr=([a-f0-9]+) IpPort=2427)",
       [](std::string_view t) { return One(FindBackhaulHex(t)); },
       {"MMan_Id= 1. (iep= 0 dsl= 0 sapi= 0 ces= 0 IpAddr=0101280a IpPort=2427)",
        "IPADDR=0A01A8C0 IPPORT=2427", "ipaddr=DeadBeef ipport=24270", "IpAddr= 0a IpPort=2427",
        "IpAddr=0g IpPort=2427", "IpAddr=0a  IpPort=2427", "IpAddr=0a IpPort=2428",
        "IpAddr= IpPort=2427", "IpAddr=0a IpPort=242", "IpAddr=zz IpAddr=12 IpPort=2427",
        "IpAddr=IpAddr=ab IpPort=2427", "IpAddr=\xaa IpPort=2427", "IpAddr=0a\nIpPort=2427",
        "IpAddr=0a IpPort=2427\r", ""}},
      {R"(MGCPBhHandler (\d*\.\d*\.\d*\.\d*) - TCP msg available from Device)",
       [](std::string_view t) { return One(FindBackhaulDotted(t)); },
       {"MGCPBhHandler 10.7.7.7 - TCP msg available from Device",
        "mgcpbhhandler ... - tcp msg available from device",
        "MGCPBhHandler 1.2.3 - TCP msg "
        "available from Device",
        "MGCPBhHandler 1.2.3.4.5 - TCP msg available from Device",
        "MGCPBhHandler 1.2.3.4  - TCP msg available from Device",
        "MGCPBhHandler  1.2.3.4 - TCP msg available from Device",
        "MGCPBhHandler 1.2.3.4 - TCP msg available from Devic",
        "MGCPBhHandler x MGCPBhHandler 4.3.2.1 - TCP msg available from Device",
        "MGCPBhHandler 1.2.\xb3.4 - TCP msg available from Device",
        "MGCPBhHandler 1.2.3.4 - TCP msg available\nfrom Device", "MGCPBhHandler ", ""}},
  };
  for (const Reader& r : readers) {
    for (const std::string& text : r.texts) {
      SCOPED_TRACE(r.pattern + std::string(" on ") + text);
      // The whole text is compared here because the cuts below stop one byte short of it. Each cut
      // is a view into the full text, so a reader looking past its end would meet the real next
      // bytes and could match where the pattern does not.
      EXPECT_EQ(r.byHand(text), ByPattern(r.pattern, text));
      // Every cut of the text reads alike too.
      for (size_t n = 0; n < text.size(); ++n)
        EXPECT_EQ(r.byHand(std::string_view(text).substr(0, n)),
                  ByPattern(r.pattern, std::string_view(text).substr(0, n)))
            << n;
    }
  }
}
