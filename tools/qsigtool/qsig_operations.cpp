/*
 * Maps an operation value to a name and an argument decoder, then writes the argument as labelled
 * text. DispatchOperation searches kOperations and calls the decoder it finds with the operation's
 * name as the heading. Decoders of structured arguments hand a field list to DecodeSequence, which
 * applies it in order to the content of one SEQUENCE; name operations go to DecodeName, and the
 * rest dump the argument raw. The lists rest on one convention: a field returns the octets it
 * consumed, and 0 leaves the position to the next field. A list must therefore follow the order of
 * the elements in the argument.
 */
#include "qsig_operations.h"

#include <span>

#include "qsig_fields.h"

namespace sorvane::qsigtool {

namespace {

using ArgumentDecoder = int64_t (*)(BerDump&, std::string_view, int, int64_t, int64_t);

// DecodeName has the argument decoder's shape.
int64_t NameArgument(BerDump& b, std::string_view name, int depth, int64_t arg, int64_t left) {
  // left is used here, unlike in the table's other decoders: DecodeName needs it to report octets
  // after the name.
  return DecodeName(b, name, depth, arg, left);
}

// One row of the lookup. Rows may share a decoder, and the name is then what tells their output
// apart.
struct Operation {
  int32_t value;
  const char* name;
  ArgumentDecoder decode;
};

// The values are distinct, so the order of the rows has no effect on the result. Values can take
// more than one octet: 1008 arrives as 02 02 03 F0, which is 3 * 256 + 240.
static constexpr Operation kOperations[] = {
    {0, "callingName", NameArgument},
    {1, "calledName", NameArgument},
    {2, "connectName", NameArgument},
    {3, "busyName", NameArgument},
    {4, "pathReplacePropose", DecodePathReplacePropose},
    {5, "pathReplaceSetup", DecodePathReplaceSetup},
    {6, "pathReplaceRetain", DecodePathReplacePropose},
    {86, "pathReplaceInvite", DecodeGenericArgument},
    {7, "callTransferIdentity", DecodeGenericArgument},
    {8, "callTransferAbandon", DecodeGenericArgument},
    {9, "callTransferInitiate", DecodeGenericArgument},
    {10, "callTransferSetup", DecodeGenericArgument},
    {11, "callTransferActive", DecodeGenericArgument},
    {12, "callTransferComplete", DecodeGenericArgument},
    {13, "callTransferUpdate", DecodeGenericArgument},
    {14, "subaddressTransfer", DecodeGenericArgument},
    {15, "activateDiversionQ", DecodeGenericArgument},
    {16, "deactivateDiversionQ", DecodeGenericArgument},
    {17, "interrogateDiversionQ", DecodeGenericArgument},
    {18, "checkRestriction", DecodeGenericArgument},
    {19, "callRerouting", DecodeCallRerouting},
    {20, "divertingLegInformation1", DecodeDivertingLegInformation1},
    {21, "divertingLegInformation2", DecodeDivertingLegInformation2},
    {22, "divertingLegInformation3", DecodeDivertingLegInformation3},
    {23, "cfnrDivertedLegFailed", DecodeGenericArgument},
    {80, "mwiActivate", DecodeMwiActivate},
    {81, "mwiDeactivate", DecodeMwiActivate},
    {82, "mwiInterogate", DecodeGenericArgument},
    {40, "ccbsRequest", DecodeGenericArgument},
    {27, "ccnrRequest", DecodeGenericArgument},
    {28, "ccCancel", DecodeGenericArgument},
    {29, "ccExecPossible", DecodeGenericArgument},
    {30, "ccPathReserve", DecodeGenericArgument},
    {31, "ccRingout", DecodeGenericArgument},
    {32, "ccSuspend", DecodeGenericArgument},
    {33, "ccResume", DecodeGenericArgument},
    {1008, "unspecified", DecodeGenericArgument},
    {1010, "shortTermRejection", DecodeGenericArgument},
    {1011, "longTermRejection", DecodeGenericArgument},
    {1012, "remoteUserBusyAgain", DecodeGenericArgument},
    {1013, "failureToMatch", DecodeGenericArgument},
    {1014, "failedDueToInterworking", DecodeGenericArgument},
};
// Catches a row lost or added in an edit; change the number together with the table.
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
  // Under another tag the field list cannot apply, so the argument is dumped and no field is
  // tried.
  if (e.tag != 0x30)
    return b.DumpElementHex("Expected STRUCTURE TAG", depth + 1, arg);
  // Counts the octets present, so a SEQUENCE that declares more than the line holds ends where the
  // data ends.
  const int64_t a = e.available;
  int64_t pos = 0;
  // A field starts where the one before it stopped. With the divertingLegInformation2 list and the
  // content 02 01 01 0A 01 01, pos goes from 0 to 3 to 6 and the loop ends after diversionCounter
  // and diversionReason.
  for (const Field field : fields) {
    pos += field(b, depth + 1, e.content + pos, a - pos);
    // Without this stop, the remaining fields would be decoded from octets behind the SEQUENCE.
    if (pos >= a)
      break;
  }
  // Octets remain when the content has more elements than the list, or when a field returned 0 for
  // a tag it did not know. If an element declared more than is present, pos is already past the
  // end and nothing is dumped.
  while (pos < a)
    pos += b.DumpElementHex("Unparsed Data", depth + 1, e.content + pos);
  return e.size();
}

// A field followed by an empty line.
int64_t ThenEmptyLine(BerDump& b, int64_t used) {
  // The argument is evaluated before the call, so the field's own lines are already written when
  // the empty line follows.
  b.Write("\n");
  return used;
}

// 0A is ENUMERATED. kNoTag is -1, which no tag octet equals, so the decoders given this pair do
// not enter their wrapped branch.
constexpr TagPair kEnumOnly{0x0A, kNoTag};

// Captureless lambdas convert to the plain Field pointer and bring decoders with different
// parameters to one shape. Optional elements are told apart by their tags: when
// originalReroutingReason is absent, the 30 of calledAddress matches neither 80 nor A0, 0 is
// returned, and calledAddress decodes that same element.
static constexpr Field kCallReroutingFields[] = {
    [](BerDump& b, int d, int64_t at, int64_t) {
      return DecodeDiversionReason(b, "reroutingReason", d, at, kEnumOnly, false);
    },
    [](BerDump& b, int d, int64_t at, int64_t) {
      return DecodeDiversionReason(b, "originalReroutingReason", d, at, {0x80, 0xA0}, true);
    },
    [](BerDump& b, int d, int64_t at, int64_t) { return DecodeCalledAddress(b, d, at); },
    [](BerDump& b, int d, int64_t at, int64_t) {
      return ThenEmptyLine(b, b.PrintIntegerField("diversionCounter", d, at));
    },
    [](BerDump& b, int d, int64_t at, int64_t) {
      // No tag is checked here: whatever element stands at this place is dumped under this label.
      return b.DumpElementHex("pSS1InfoElement", d, at);
    },
    [](BerDump& b, int d, int64_t at, int64_t) {
      return DecodePresentedNumberUnscreenedTagged(b, "lastRetroutingNr", d, at, {0x81, 0xA1},
                                                   false);
    },
    [](BerDump& b, int d, int64_t at, int64_t) {
      return ThenEmptyLine(b, DecodeSubscriptionOption(b, d, at, {0x82, 0xA2}));
    },
    [](BerDump& b, int d, int64_t at, int64_t) -> int64_t {
      // An optional field handled inline: without tag 83 the position stays where it is for
      // callingNumber.
      return b.Octet(at) == 0x83 ? b.DumpElementHex("callingPartySubaddress", d, at) : 0;
    },
    [](BerDump& b, int d, int64_t at, int64_t left) {
      return DecodeCallingNumberTagged(b, d, at, left, {0x84, 0xA4});
    },
    [](BerDump& b, int d, int64_t at, int64_t left) {
      // From here on the fields are optional, each with its own tag pair, so any of them may be
      // absent as long as the order holds.
      return DecodeNameTagged(b, "callingName", d, at, left, {0x85, 0xA5});
    },
    [](BerDump& b, int d, int64_t at, int64_t) {
      return DecodePresentedNumberUnscreenedTagged(b, "originalCalledNr", d, at, {0x86, 0xA6},
                                                   true);
    },
    [](BerDump& b, int d, int64_t at, int64_t left) {
      return DecodeNameTagged(b, "redirectingName", d, at, left, {0x87, 0xA7});
    },
    [](BerDump& b, int d, int64_t at, int64_t left) {
      return DecodeNameTagged(b, "originalCalledName", d, at, left, {0x88, 0xA8});
    },
};

// Used for both pathReplacePropose and pathReplaceRetain.
static constexpr Field kPathReplaceProposeFields[] = {
    [](BerDump& b, int d, int64_t at, int64_t) { return CheckCallIdentity(b, d, at); },
    [](BerDump& b, int d, int64_t at, int64_t) {
      return DecodePartyNumber(b, "rerouteingNumber", d, at);
    },
};

static constexpr Field kPathReplaceSetupFields[] = {
    [](BerDump& b, int d, int64_t at, int64_t) { return CheckCallIdentity(b, d, at); },
};

// msgCentreId returns 0 for a choice it does not know, and DecodeSequence then dumps that element
// as "Unparsed Data".
static constexpr Field kMwiActivateFields[] = {
    [](BerDump& b, int d, int64_t at, int64_t) {
      return DecodePartyNumber(b, "servedUserNr", d, at);
    },
    [](BerDump& b, int d, int64_t at, int64_t) { return DecodeBasicService(b, d, at, kEnumOnly); },
    [](BerDump& b, int d, int64_t at, int64_t) { return DecodeMsgCentreId(b, d, at); },
};

// The subscription option has the plain ENUMERATED tag in this argument, while the callRerouting
// list expects 82 or A2.
static constexpr Field kDivertingLegInformation1Fields[] = {
    [](BerDump& b, int d, int64_t at, int64_t) {
      return DecodeDiversionReason(b, "diversionReason", d, at, kEnumOnly, false);
    },
    [](BerDump& b, int d, int64_t at, int64_t) {
      return ThenEmptyLine(b, DecodeSubscriptionOption(b, d, at, kEnumOnly));
    },
    [](BerDump& b, int d, int64_t at, int64_t) {
      return DecodePartyNumber(b, "nominatedNr", d, at);
    },
};

// Tags belong to the argument and not to the field's name: originalCalledNr is 82 or A2 here but
// 86 or A6 in callRerouting. Copying a field between lists means changing its pair.
static constexpr Field kDivertingLegInformation2Fields[] = {
    [](BerDump& b, int d, int64_t at, int64_t) {
      return ThenEmptyLine(b, b.PrintIntegerField("diversionCounter", d, at));
    },
    [](BerDump& b, int d, int64_t at, int64_t) {
      return DecodeDiversionReason(b, "diversionReason", d, at, kEnumOnly, false);
    },
    [](BerDump& b, int d, int64_t at, int64_t) {
      return DecodeDiversionReason(b, "originalDiversionReason", d, at, {0x80, 0xA0}, true);
    },
    [](BerDump& b, int d, int64_t at, int64_t) {
      return DecodePresentedNumberUnscreenedTagged(b, "divertingNr", d, at, {0x81, 0xA1}, true);
    },
    [](BerDump& b, int d, int64_t at, int64_t) {
      return DecodePresentedNumberUnscreenedTagged(b, "originalCalledNr", d, at, {0x82, 0xA2},
                                                   true);
    },
    [](BerDump& b, int d, int64_t at, int64_t left) {
      return DecodeNameTagged(b, "redirectingName", d, at, left, {0x83, 0xA3});
    },
    [](BerDump& b, int d, int64_t at, int64_t left) {
      return DecodeNameTagged(b, "originalCalledName", d, at, left, {0x84, 0xA4});
    },
};

// For the content 01 01 FF A0 03 80 01 41, the indicator prints true and takes 3 octets. The A0
// wrapper is then removed, its inner 80 is read as a simple allowed name, and the 5 octets
// returned bring the position to 8, the end.
static constexpr Field kDivertingLegInformation3Fields[] = {
    [](BerDump& b, int d, int64_t at, int64_t) {
      return ThenEmptyLine(b, PrintPresentationAllowedIndicator(b, d, at));
    },
    [](BerDump& b, int d, int64_t at, int64_t left) {
      return DecodeNameTagged(b, "redirectionName", d, at, left, {0x80, 0xA0});
    },
};

} // namespace

void DispatchOperation(BerDump& b, int32_t value, int depth, int64_t arg, int64_t left) {
  for (const Operation& op : kOperations) {
    if (op.value == value) {
      // The decoder's result is dropped. The invoke handler returns the size of its whole
      // component, so an argument decoded only in part cannot shift the walk.
      op.decode(b, op.name, depth, arg, left);
      return;
    }
  }
  // An unlisted value still gets its argument shown, as raw octets.
  b.DumpElementHex("Unknown opcode", depth, arg);
}

// Serves the operations without a field list: the heading names the operation, and the argument
// element is dumped one level deeper.
int64_t DecodeGenericArgument(BerDump& b, std::string_view name, int depth, int64_t arg, int64_t) {
  b.LabelLine(name, depth);
  return b.DumpElementHex("Argument", depth + 1, arg);
}

// As in the decoders below, the count of octets left goes unused, because DecodeSequence takes its
// bound from the SEQUENCE itself.
int64_t DecodeCallRerouting(BerDump& b, std::string_view name, int depth, int64_t arg, int64_t) {
  return DecodeSequence(b, name, depth, arg, kCallReroutingFields);
}

int64_t DecodePathReplacePropose(BerDump& b, std::string_view name, int depth, int64_t arg,
                                 int64_t) {
  return DecodeSequence(b, name, depth, arg, kPathReplaceProposeFields);
}

int64_t DecodePathReplaceSetup(BerDump& b, std::string_view name, int depth, int64_t arg, int64_t) {
  return DecodeSequence(b, name, depth, arg, kPathReplaceSetupFields);
}

// Also decodes mwiDeactivate; the name passed in from the table keeps the heading right for both.
int64_t DecodeMwiActivate(BerDump& b, std::string_view name, int depth, int64_t arg, int64_t) {
  return DecodeSequence(b, name, depth, arg, kMwiActivateFields);
}

int64_t DecodeDivertingLegInformation1(BerDump& b, std::string_view name, int depth, int64_t arg,
                                       int64_t) {
  return DecodeSequence(b, name, depth, arg, kDivertingLegInformation1Fields);
}

int64_t DecodeDivertingLegInformation2(BerDump& b, std::string_view name, int depth, int64_t arg,
                                       int64_t) {
  return DecodeSequence(b, name, depth, arg, kDivertingLegInformation2Fields);
}

int64_t DecodeDivertingLegInformation3(BerDump& b, std::string_view name, int depth, int64_t arg,
                                       int64_t) {
  return DecodeSequence(b, name, depth, arg, kDivertingLegInformation3Fields);
}

} // namespace sorvane::qsigtool
