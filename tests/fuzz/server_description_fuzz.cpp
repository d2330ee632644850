// The server description (WSDL) that Connect to Server fetches, and the
// typed host: the first line is the host, the whole input the description.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_util.h"
#include "views/auxiliary/log_collection_service.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace sorvane;
  const auto text = fuzz::AsText(data, size);
  const auto host = text.substr(0, text.find('\n'));
  std::string reason;
  if (auto typed = LogCollectionService::ForHost(host, LogCollectionService::kPort, &reason)) {
    (void)typed->DescriptionUrl();
    (void)typed->EndpointUrl();
  }
  auto service = LogCollectionService::ForHost("cucm.example.com", 8443, &reason);
  if (service && service->ReadDescription(text, &reason)) {
    (void)service->ServiceName();
    (void)service->Endpoint();
  }
  return 0;
}
