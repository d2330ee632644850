#include "qsig_operations.h"

#include <span>

#include "qsig_fields.h"

namespace sorvane::qsigtool {

namespace {

using ArgumentDecoder = int64_t (*)(BerDump&, std::string_view, int, int64_t, int64_t);

// decodeName has the argument decoder's shape.
int64_t NameArgument(BerDump& b, std::string_view name, int depth, int64_t arg, int64_t left) {
  return decodeName(b, name, depth, arg, left);
}

struct Operation {
  int32_t value;
  const char* name;
  ArgumentDecoder decode;
};

static constexpr Operation kOperations[] = {
    {0, "callingName", NameArgument},
    {1, "calledName", NameArgument},
    {2, "connectName", NameArgument},
    {3, "busyName", NameArgument},
    {4, "pathReplacePropose", decodePathReplacePropose},
    {5, "pathReplaceSetup", decodePathReplaceSetup},
    {6, "pathReplaceRetain", decodePathReplacePropose},
    {86, "pathReplaceInvite", decodeGenericArgument},
    {7, "callTransferIdentity", decodeGenericArgument},
    {8, "callTransferAbandon", decodeGenericArgument},
    {9, "callTransferInitiate", decodeGenericArgument},
    {10, "callTransferSetup", decodeGenericArgument},
    {11, "callTransferActive", decodeGenericArgument},
    {12, "callTransferComplete", decodeGenericArgument},
    {13, "callTransferUpdate", decodeGenericArgument},
    {14, "subaddressTransfer", decodeGenericArgument},
    {15, "activateDiversionQ", decodeGenericArgument},
    {16, "deactivateDiversionQ", decodeGenericArgument},
    {17, "interrogateDiversionQ", decodeGenericArgument},
    {18, "checkRestriction", decodeGenericArgument},
    {19, "callRerouting", decodeCallRerouting},
    {20, "divertingLegInformation1", decodeDivertingLegInformation1},
    {21, "divertingLegInformation2", decodeDivertingLegInformation2},
    {22, "divertingLegInformation3", decodeDivertingLegInformation3},
    {23, "cfnrDivertedLegFailed", decodeGenericArgument},
    {80, "mwiActivate", decodeMwiActivate},
    {81, "mwiDeactivate", decodeMwiActivate},
    {82, "mwiInterogate", decodeGenericArgument},
    {40, "ccbsRequest", decodeGenericArgument},
    {27, "ccnrRequest", decodeGenericArgument},
    {28, "ccCancel", decodeGenericArgument},
    {29, "ccExecPossible", decodeGenericArgument},
    {30, "ccPathReserve", decodeGenericArgument},
    {31, "ccRingout", decodeGenericArgument},
    {32, "ccSuspend", decodeGenericArgument},
    {33, "ccResume", decodeGenericArgument},
    {1008, "unspecified", decodeGenericArgument},
    {1010, "shortTermRejection", decodeGenericArgument},
    {1011, "longTermRejection", decodeGenericArgument},
    {1012, "remoteUserBusyAgain", decodeGenericArgument},
    {1013, "failureToMatch", decodeGenericArgument},
    {1014, "failedDueToInterworking", decodeGenericArgument},
};
static_assert(std::size(kOperations) == 42);

// One field of an argument SEQUENCE: given the depth, the element at the
// current position and the octets left in the SEQUENCE.
using Field = int64_t (*)(BerDump&, int, int64_t, int64_t);

// The shape shared by the SEQUENCE arguments: the fields in order until the
// content is used up, then whatever remains as "Unparsed Data".
int64_t DecodeSequence(BerDump& b, std::string_view name, int depth, int64_t arg,
                       std::span<const Field> fields) {
  b.LabelLine(name, depth);
  const BerElement e = b.Element(arg);
  if (e.tag != 0x30)
    return b.dumpElementHex("Expected STRUCTURE TAG", depth + 1, arg);
  const int64_t a = e.available;
  int64_t pos = 0;
  for (const Field field : fields) {
    pos += field(b, depth + 1, e.content + pos, a - pos);
    if (pos >= a)
      break;
  }
  while (pos < a)
    pos += b.dumpElementHex("Unparsed Data", depth + 1, e.content + pos);
  return e.size();
}

// A field followed by an empty line.
int64_t ThenEmptyLine(BerDump& b, int64_t used) {
  b.Write("\n");
  return used;
}

constexpr TagPair kEnumOnly{0x0A, kNoTag};

static constexpr Field kCallReroutingFields[] = {
    [](BerDump& b, int d, int64_t at, int64_t) {
      return decodeDiversionReason(b, "reroutingReason", d, at, kEnumOnly, false);
    },
    [](BerDump& b, int d, int64_t at, int64_t) {
      return decodeDiversionReason(b, "originalReroutingReason", d, at, {0x80, 0xA0}, true);
    },
    [](BerDump& b, int d, int64_t at, int64_t) { return decodeCalledAddress(b, d, at); },
    [](BerDump& b, int d, int64_t at, int64_t) {
      return ThenEmptyLine(b, b.printIntegerField("diversionCounter", d, at));
    },
    [](BerDump& b, int d, int64_t at, int64_t) {
      return b.dumpElementHex("pSS1InfoElement", d, at);
    },
    [](BerDump& b, int d, int64_t at, int64_t) {
      return decodePresentedNumberUnscreenedTagged(b, "lastRetroutingNr", d, at, {0x81, 0xA1},
                                                   false);
    },
    [](BerDump& b, int d, int64_t at, int64_t) {
      return ThenEmptyLine(b, decodeSubscriptionOption(b, d, at, {0x82, 0xA2}));
    },
    [](BerDump& b, int d, int64_t at, int64_t) -> int64_t {
      return b.Octet(at) == 0x83 ? b.dumpElementHex("callingPartySubaddress", d, at) : 0;
    },
    [](BerDump& b, int d, int64_t at, int64_t left) {
      return decodeCallingNumberTagged(b, d, at, left, {0x84, 0xA4});
    },
    [](BerDump& b, int d, int64_t at, int64_t left) {
      return decodeNameTagged(b, "callingName", d, at, left, {0x85, 0xA5});
    },
    [](BerDump& b, int d, int64_t at, int64_t) {
      return decodePresentedNumberUnscreenedTagged(b, "originalCalledNr", d, at, {0x86, 0xA6},
                                                   true);
    },
    [](BerDump& b, int d, int64_t at, int64_t left) {
      return decodeNameTagged(b, "redirectingName", d, at, left, {0x87, 0xA7});
    },
    [](BerDump& b, int d, int64_t at, int64_t left) {
      return decodeNameTagged(b, "originalCalledName", d, at, left, {0x88, 0xA8});
    },
};

static constexpr Field kPathReplaceProposeFields[] = {
    [](BerDump& b, int d, int64_t at, int64_t) { return checkCallIdentity(b, d, at); },
    [](BerDump& b, int d, int64_t at, int64_t) {
      return decodePartyNumber(b, "rerouteingNumber", d, at);
    },
};

static constexpr Field kPathReplaceSetupFields[] = {
    [](BerDump& b, int d, int64_t at, int64_t) { return checkCallIdentity(b, d, at); },
};

static constexpr Field kMwiActivateFields[] = {
    [](BerDump& b, int d, int64_t at, int64_t) {
      return decodePartyNumber(b, "servedUserNr", d, at);
    },
    [](BerDump& b, int d, int64_t at, int64_t) { return decodeBasicService(b, d, at, kEnumOnly); },
    [](BerDump& b, int d, int64_t at, int64_t) { return decodeMsgCentreId(b, d, at); },
};

static constexpr Field kDivertingLegInformation1Fields[] = {
    [](BerDump& b, int d, int64_t at, int64_t) {
      return decodeDiversionReason(b, "diversionReason", d, at, kEnumOnly, false);
    },
    [](BerDump& b, int d, int64_t at, int64_t) {
      return ThenEmptyLine(b, decodeSubscriptionOption(b, d, at, kEnumOnly));
    },
    [](BerDump& b, int d, int64_t at, int64_t) {
      return decodePartyNumber(b, "nominatedNr", d, at);
    },
};

static constexpr Field kDivertingLegInformation2Fields[] = {
    [](BerDump& b, int d, int64_t at, int64_t) {
      return ThenEmptyLine(b, b.printIntegerField("diversionCounter", d, at));
    },
    [](BerDump& b, int d, int64_t at, int64_t) {
      return decodeDiversionReason(b, "diversionReason", d, at, kEnumOnly, false);
    },
    [](BerDump& b, int d, int64_t at, int64_t) {
      return decodeDiversionReason(b, "originalDiversionReason", d, at, {0x80, 0xA0}, true);
    },
    [](BerDump& b, int d, int64_t at, int64_t) {
      return decodePresentedNumberUnscreenedTagged(b, "divertingNr", d, at, {0x81, 0xA1}, true);
    },
    [](BerDump& b, int d, int64_t at, int64_t) {
      return decodePresentedNumberUnscreenedTagged(b, "originalCalledNr", d, at, {0x82, 0xA2},
                                                   true);
    },
    [](BerDump& b, int d, int64_t at, int64_t left) {
      return decodeNameTagged(b, "redirectingName", d, at, left, {0x83, 0xA3});
    },
    [](BerDump& b, int d, int64_t at, int64_t left) {
      return decodeNameTagged(b, "originalCalledName", d, at, left, {0x84, 0xA4});
    },
};

static constexpr Field kDivertingLegInformation3Fields[] = {
    [](BerDump& b, int d, int64_t at, int64_t) {
      return ThenEmptyLine(b, printPresentationAllowedIndicator(b, d, at));
    },
    [](BerDump& b, int d, int64_t at, int64_t left) {
      return decodeNameTagged(b, "redirectionName", d, at, left, {0x80, 0xA0});
    },
};

} // namespace

void dispatchOperation(BerDump& b, int32_t value, int depth, int64_t arg, int64_t left) {
  for (const Operation& op : kOperations) {
    if (op.value == value) {
      op.decode(b, op.name, depth, arg, left);
      return;
    }
  }
  b.dumpElementHex("Unknown opcode", depth, arg);
}

int64_t decodeGenericArgument(BerDump& b, std::string_view name, int depth, int64_t arg, int64_t) {
  b.LabelLine(name, depth);
  return b.dumpElementHex("Argument", depth + 1, arg);
}

int64_t decodeCallRerouting(BerDump& b, std::string_view name, int depth, int64_t arg, int64_t) {
  return DecodeSequence(b, name, depth, arg, kCallReroutingFields);
}

int64_t decodePathReplacePropose(BerDump& b, std::string_view name, int depth, int64_t arg,
                                 int64_t) {
  return DecodeSequence(b, name, depth, arg, kPathReplaceProposeFields);
}

int64_t decodePathReplaceSetup(BerDump& b, std::string_view name, int depth, int64_t arg, int64_t) {
  return DecodeSequence(b, name, depth, arg, kPathReplaceSetupFields);
}

int64_t decodeMwiActivate(BerDump& b, std::string_view name, int depth, int64_t arg, int64_t) {
  return DecodeSequence(b, name, depth, arg, kMwiActivateFields);
}

int64_t decodeDivertingLegInformation1(BerDump& b, std::string_view name, int depth, int64_t arg,
                                       int64_t) {
  return DecodeSequence(b, name, depth, arg, kDivertingLegInformation1Fields);
}

int64_t decodeDivertingLegInformation2(BerDump& b, std::string_view name, int depth, int64_t arg,
                                       int64_t) {
  return DecodeSequence(b, name, depth, arg, kDivertingLegInformation2Fields);
}

int64_t decodeDivertingLegInformation3(BerDump& b, std::string_view name, int depth, int64_t arg,
                                       int64_t) {
  return DecodeSequence(b, name, depth, arg, kDivertingLegInformation3Fields);
}

} // namespace sorvane::qsigtool
