/*
 * Checks how a typed host and a port become the addresses of a log collection service, and how the
 * service's WSDL reply is read. ForHost is the way in: it returns an object for a valid host and
 * port, and otherwise an empty optional with a reason. That object builds the two URLs, with and
 * without ?wsdl. ReadDescription then takes the service name and the endpoint from a reply body,
 * and SetEndpoint can replace that endpoint afterwards. The replies are string constants, not
 * fetched.
 */
#include "views/auxiliary/log_collection_service.h"

#include <gtest/gtest.h>

using namespace sorvane;

namespace {

constexpr std::string_view kPath = "/logcollectionservice/services/LogCollectionPort";

struct HostCase {
  // One text in the table is split into two literals, because the c of "cm" directly after \xbc
  // would be read as another hex digit of the escape.
  std::string_view text;
  // An IPv6 address gets square brackets whether or not they were typed, since its colons would
  // otherwise run into the port. The spelling is kept: 2001:DB8:0:0:8:800:200C:417A is neither
  // lowered nor shortened.
  std::string_view urlHost; // empty: refused
};

// The typed text is accepted only as a host name or an address; everything a
// browser address bar would carry besides is refused before any network use.
constexpr HostCase kHostCases[] = {
    {"cucm-pub.example.com", "cucm-pub.example.com"},
    {"CUCM1", "CUCM1"},
    {"a", "a"},
    {"10.1.2.3", "10.1.2.3"},
    {"255.255.255.255", "255.255.255.255"},
    {"0.0.0.0", "0.0.0.0"},
    {"pub1.10", "pub1.10"},
    {"::1", "[::1]"},
    {"[::1]", "[::1]"},
    {"::", "[::]"},
    {"2001:db8::8:800:200c:417a", "[2001:db8::8:800:200c:417a]"},
    {"2001:DB8:0:0:8:800:200C:417A", "[2001:DB8:0:0:8:800:200C:417A]"},
    {"fe80::", "[fe80::]"},
    {"::ffff:10.1.2.3", "[::ffff:10.1.2.3]"},
    {"1:2:3:4:5:6:10.1.2.3", "[1:2:3:4:5:6:10.1.2.3]"},
    // refused
    {"", ""},
    {" 10.1.2.3", ""},
    {"10.1.2.3 ", ""},
    {"cucm pub", ""},
    {"cucm\tpub", ""},
    {"https://10.1.2.3", ""},
    {"https://10.1.2.3:8443/", ""},
    {"10.1.2.3:8443", ""},
    {"cucm:8443", ""},
    {"10.1.2.3/ccmadmin", ""},
    {"cucm?wsdl", ""},
    {"cucm#x", ""},
    {"admin@cucm", ""},
    {"admin:secret@cucm", ""},
    {"cucm\\x", ""},
    {"256.1.1.1", ""},
    {"10.1.2", ""},
    {"10.1.2.3.4", ""},
    {"010.1.2.3", ""},
    {"10..2.3", ""},
    {"1234.1.1.1", ""},
    {"cucm.", ""},
    {".cucm", ""},
    {"-cucm", ""},
    {"cucm-", ""},
    {"cu_cm", ""},
    {"c\xc3\xbc"
     "cm",
     ""},
    {"[10.1.2.3]", ""},
    {"[]", ""},
    {"[::1", ""},
    {"::1]", ""},
    {":::", ""},
    {"1:::2", ""},
    {"1::2::3", ""},
    {":1::2", ""},
    {"1:2:3:4:5:6:7:8:9", ""},
    {"1:2:3:4:5:6:7", ""},
    {"1:2:3:4:5:6:7:", ""},
    {"12345::1", ""},
    {"g::1", ""},
    {"fe80::1%eth0", ""},
    {"::ffff:10.1.2", ""},
    {"::10.1.2.3:1", ""},
    {"[::1]:8443", ""},
};

} // namespace

TEST(LogCollectionService, HostTextIsAcceptedOnlyAsHostNameOrAddressInsteadOfAsTyped) {
  for (const HostCase& c : kHostCases) {
    SCOPED_TRACE(std::string(c.text));
    std::string reason;
    const auto service = LogCollectionService::ForHost(c.text, 8443, &reason);
    if (c.urlHost.empty()) {
      EXPECT_FALSE(service);
      EXPECT_FALSE(reason.empty());
    } else {
      // Ends the test on failure, because the next line reads through the optional.
      ASSERT_TRUE(service);
      EXPECT_EQ(service->UrlHost(), c.urlHost);
    }
  }
}

TEST(LogCollectionService, RefusalSaysWhatToType) {
  std::string reason;
  EXPECT_FALSE(LogCollectionService::ForHost("https://cucm/x", 8443, &reason));
  EXPECT_EQ(reason, "\"https://cucm/x\" is not a host name or an IP address. Type only the host "
                    "name or the IPv4 or IPv6 address of the Unified CM publisher, without a "
                    "scheme, port, path, user name or spaces.");
  // Empty text has its own message, as there is nothing typed to quote back.
  EXPECT_FALSE(LogCollectionService::ForHost("", 8443, &reason));
  EXPECT_EQ(reason, "Type the host name or IP address of the Unified CM publisher.");
  // 0 and 65536 lie just outside the usable range of a 16-bit port, so a valid host name alone is
  // not enough.
  EXPECT_FALSE(LogCollectionService::ForHost("cucm", 0, &reason));
  EXPECT_FALSE(LogCollectionService::ForHost("cucm", 65536, &reason));
  EXPECT_TRUE(LogCollectionService::ForHost("cucm", 8443, nullptr).has_value());
}

TEST(LogCollectionService, HostNameLengthLimits) {
  const std::string label63(63, 'a');
  // 63 + 1 + 63 + 1 + 63 + 1 + 61 = 253, the longest name accepted, with each label within its own
  // limit of 63.
  const std::string name253 = label63 + "." + label63 + "." + label63 + "." + std::string(61, 'b');
  ASSERT_EQ(name253.size(), 253u);
  EXPECT_TRUE(LogCollectionService::IsHostName(label63));
  EXPECT_FALSE(LogCollectionService::IsHostName(label63 + "a"));
  EXPECT_TRUE(LogCollectionService::IsHostName(name253));
  // The added b makes the last label 62 long, still within 63, so it is the total of 254 that is
  // refused.
  EXPECT_FALSE(LogCollectionService::IsHostName(name253 + "b"));
}

TEST(LogCollectionService, AddressesOnPort8443WithAndWithoutTheQuery) {
  const auto name = LogCollectionService::ForHost("cucm-pub", LogCollectionService::kPort, nullptr);
  ASSERT_TRUE(name);
  EXPECT_EQ(name->DescriptionUrl(),
            "https://cucm-pub:8443/logcollectionservice/services/LogCollectionPort?wsdl");
  EXPECT_EQ(name->EndpointUrl(),
            "https://cucm-pub:8443/logcollectionservice/services/LogCollectionPort");

  const auto v6 = LogCollectionService::ForHost("2001:db8::1", 8443, nullptr);
  ASSERT_TRUE(v6);
  EXPECT_EQ(v6->DescriptionUrl(), "https://[2001:db8::1]:8443" + std::string(kPath) + "?wsdl");
  EXPECT_EQ(v6->EndpointUrl(), "https://[2001:db8::1]:8443" + std::string(kPath));

  // A port other than 8443 has to appear in the URL, which shows that kPort is not built into it.
  const auto other = LogCollectionService::ForHost("127.0.0.1", 40001, nullptr);
  ASSERT_TRUE(other);
  EXPECT_EQ(other->DescriptionUrl(), "https://127.0.0.1:40001" + std::string(kPath) + "?wsdl");
}

namespace {

// The address in this reply differs from the hosts typed in the tests in scheme, name and port, so
// a test can tell which of the two an endpoint came from.
constexpr std::string_view kGoodDescription =
    R"(<?xml version="1.0" encoding="UTF-8"?>
<wsdl:definitions targetNamespace="http://schemas.cisco.com/ast/soap"
    xmlns:wsdl="http://schemas.xmlsoap.org/wsdl/"
    xmlns:wsdlsoap="http://schemas.xmlsoap.org/wsdl/soap/">
  <wsdl:types/>
  <wsdl:portType name="LogCollectionPort"/>
  <wsdl:service name="LogCollectionPortTypeService">
    <wsdl:port binding="impl:LogCollectionPortSoapBinding" name="LogCollectionPort">
      <wsdlsoap:address location="http://cucm-internal:8080/logcollectionservice/services/LogCollectionPort"/>
    </wsdl:port>
  </wsdl:service>
</wsdl:definitions>)";

struct DescriptionCase {
  std::string_view name;
  std::string_view body;
  std::string_view serviceName; // empty: refused
  // Only the start is compared, because the parser's own message follows the colon. It stays empty
  // for accepted replies.
  std::string_view reasonStart;
};

// Elements count by their name without the prefix, so wsdl:service and service are both found, but
// a service inside types is not. The first service wins, and a missing address is no ground for
// refusal.
constexpr DescriptionCase kDescriptionCases[] = {
    {"prefixed WSDL", kGoodDescription, "LogCollectionPortTypeService", ""},
    {"plain WSDL, no address",
     R"(<definitions xmlns="http://schemas.xmlsoap.org/wsdl/"><service name="S1"/></definitions>)",
     "S1", ""},
    {"first of two services",
     "<definitions><message/><service name=\"A\"/><service name=\"B\"/></definitions>", "A", ""},
    {"empty body", "", "", "The reply is not valid XML: "},
    {"plain text", "404 page not found", "", "The reply is not valid XML: "},
    {"unclosed element", "<definitions><service name=\"S\"></definitions>", "",
     "The reply is not valid XML: "},
    {"html page", "<html><body>Login</body></html>", "",
     "The reply is not a service description (WSDL)."},
    {"no service", "<definitions><portType name=\"P\"/></definitions>", "",
     "The service description names no service."},
    {"service without a name", "<definitions><service/></definitions>", "",
     "The service description names no service."},
    {"nested service does not count",
     "<definitions><types><service name=\"X\"/></types></definitions>", "",
     "The service description names no service."},
};

} // namespace

TEST(LogCollectionService, DescriptionGivesTheServiceNameOrTheReason) {
  auto service = LogCollectionService::ForHost("cucm", 8443, nullptr);
  ASSERT_TRUE(service);
  // One object reads every case in turn, so a refused reply also has to clear the name left by an
  // earlier one: "A" from the third case must be gone after the empty body.
  for (const DescriptionCase& c : kDescriptionCases) {
    SCOPED_TRACE(std::string(c.name));
    std::string reason;
    const bool read = service->ReadDescription(c.body, &reason);
    EXPECT_EQ(read, !c.serviceName.empty());
    EXPECT_EQ(service->ServiceName(), c.serviceName);
    if (!read) {
      EXPECT_TRUE(reason.starts_with(c.reasonStart)) << reason;
    }
  }
}

TEST(LogCollectionService, ParseErrorNamesWhereItStopped) {
  auto service = LogCollectionService::ForHost("cucm", 8443, nullptr);
  ASSERT_TRUE(service);
  std::string reason;
  EXPECT_FALSE(service->ReadDescription("<a><b></a>", &reason));
  // Bytes are counted from 0: <a> takes 0 to 2, <b> takes 3 to 5, and in </a> the name that does
  // not match b stands at 8.
  EXPECT_EQ(reason, "The reply is not valid XML: Start-end tags mismatch at byte 8.");
}

TEST(LogCollectionService, EndpointSetAfterReadingReplacesTheDescriptionsAddress) {
  auto service = LogCollectionService::ForHost("10.1.2.3", 8443, nullptr);
  ASSERT_TRUE(service);
  ASSERT_TRUE(service->ReadDescription(kGoodDescription, nullptr));
  EXPECT_EQ(service->Endpoint(),
            "http://cucm-internal:8080/logcollectionservice/services/LogCollectionPort");
  // The order matters: reading a description stores the address found in it, so the replacement
  // has to come after the read. EndpointUrl still follows the typed host and port.
  service->SetEndpoint(service->EndpointUrl());
  EXPECT_EQ(service->Endpoint(),
            "https://10.1.2.3:8443/logcollectionservice/services/LogCollectionPort");
}
