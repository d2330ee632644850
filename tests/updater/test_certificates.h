// Certificates made afresh for a test run: a CA, a server certificate that
// it signed for 127.0.0.1, ::1 and localhost, and a second CA that signed
// nothing here. All in PEM.
#pragma once

#include <string>

namespace sorvane::test_support {

struct TestCertificates {
  std::string caPem;
  std::string otherCaPem;
  std::string serverCertPem;
  std::string serverKeyPem; // PKCS #8, unencrypted
};

TestCertificates MakeTestCertificates();

} // namespace sorvane::test_support
