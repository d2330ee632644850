/*
 * Turns the octets of one Facility element into indented text by walking its ROSE components.
 * DecodeFacilityIe checks the octets ahead of the first component, then picks a handler from a
 * table by the tag octet at the current position. A handler for a known tag reads its component
 * with Element, writes a header and the content through BerDump, and returns the declared size,
 * which moves the walk to the next component. Invoke components go on to DispatchOperation with
 * their operation value. The handlers keep no state of their own; what they share is the octets
 * and the output string behind BerDump.
 */
#include "facility_walk.h"

#include <array>
#include <span>

#include "qsig_operations.h"

namespace sorvane::qsigtool {

namespace {

static constexpr const char* kGeneralProblem[] = {
    "unrecognizedAPDU",
    "mistypedAPDU",
    "badlyStructuredAPDU",
};

// Indexed by the problem value, so the null entry has to stay: it keeps initiatorReleasing at 4
// and unexpectedChildOperation at 7.
static constexpr const char* kInvokeProblem[] = {
    "duplicateInvocation",      "unrecognizedOperation",
    "mistypedArgument",         nullptr,
    "initiatorReleasing",       "unrecognizedLinkedIdentifier",
    "linkedResponseUnexpected", "unexpectedChildOperation",
};

static constexpr const char* kReturnResultProblem[] = {
    "unrecognizedInvocation",
    "resultResponseUnexpected",
    "mistypedResult",
};

static constexpr const char* kReturnErrorProblem[] = {
    "unrecognizedInvocation", "errorResponseExpected", "unrecognizedError",
    "unexpectedError",        "mistypedParameter",
};

using ComponentHandler = int64_t (*)(BerDump&, int64_t, int64_t, int);

// Holds an entry for each possible octet, so the walk can index it with raw input and needs no
// range check.
static constexpr std::array<ComponentHandler, 256> kComponentHandlers = [] {
  std::array<ComponentHandler, 256> table{};
  // The fill comes first: after the assignments it would overwrite the known tags.
  table.fill(DumpUnknownApdu);
  table[0x8B] = DecodeInterpretationApdu;
  table[0xA1] = DecodeInvokeApdu;
  table[0xA2] = DecodeReturnResultApdu;
  table[0xA3] = DecodeReturnErrorApdu;
  table[0xA4] = DecodeRejectApdu;
  table[0xAA] = DecodeNetworkFacilityExtension;
  return table;
}();

// Indentation(d + 1) and the component's header with its content length.
void ComponentHeader(BerDump& b, std::string_view title, int d, const BerElement& e) {
  b.Indent(d + 1);
  b.Write(title);
  b.Write(": Len: ");
  std::string len;
  // The declared length is shown, not the octets present, so a truncated component still reports
  // what it claims. A length of 10 prints as 0A.
  BerDump::AppendHex(len, e.length);
  b.Write(len);
  b.Write("\n");
}

// A component that starts with an INTEGER: writes the invokeId line and an
// empty line and returns the position after it; -1 when it does not.
int64_t InvokeId(BerDump& b, const BerElement& e, int d) {
  // With empty content the octet at this position may already belong to the next component, so it
  // must not be read as the id.
  if (e.available == 0 || b.Octet(e.content) != 0x02)
    return -1;
  // The result counts from the content start, so callers add it to e.content: 02 01 05 gives 3.
  const int64_t used = b.PrintIntegerField("invokeId", d + 2, e.content);
  b.Write("\n");
  return used;
}

} // namespace

void DecodeFacilityIe(uint8_t* octets, int64_t count, std::string& out) {
  if (count > 0)
    octets[0] = 0x1C;
  out.append("    Facility Ie Data: \n");
  // The heading alone is the answer when nothing follows the first three octets.
  if (count <= 3)
    return;
  if (octets[2] != 0x9F && octets[2] != 0x91)
    return;
  BerDump b(octets, count, out);
  // A declared size past the end moves pos beyond count and ends the loop. With count 10, a
  // component at 3 that declares 20 content octets in one length octet moves pos to 25.
  for (int64_t pos = 3; pos < count;)
    pos += kComponentHandlers[octets[pos]](b, pos, count - pos, 1);
}

int64_t DumpUnknownApdu(BerDump& b, int64_t pos, int64_t, int d) {
  return b.DumpElementHex("Apdu", d, pos);
}

int64_t DecodeInterpretationApdu(BerDump& b, int64_t pos, int64_t, int d) {
  const BerElement e = b.Element(pos);
  ComponentHeader(b, "Interpretation APDU", d, e);
  // A content octet up to 2 is a value by itself, without tag or length; a larger one is taken as
  // the tag of an element and dumped. Content 00 02 gives the discard line and then the reject
  // line.
  for (int64_t at = 0; at < e.available;) {
    const uint8_t octet = b.Octet(e.content + at);
    if (octet <= 2) {
      static constexpr const char* kValues[] = {
          "discardAnyUnrecognizedInvokePdu\n",
          "clearCallIfAnyInvokePduNotRecognized\n",
          "rejectAnyUnrecognizedInvokePdu\n",
      };
      b.Indent(d + 2);
      b.Write(kValues[octet]);
      ++at;
    } else {
      at += b.DumpElementHex("Unknown Interpretation APDU", d + 1, e.content + at);
    }
  }
  b.Write("\n");
  return e.size();
}

int64_t DecodeInvokeApdu(BerDump& b, int64_t pos, int64_t, int d) {
  const BerElement e = b.Element(pos);
  ComponentHeader(b, "RoseAPDU InvokePDU", d, e);
  // A result of -1 skips the body, yet the closing empty line is still written and the size
  // returned, so the walk goes on.
  int64_t at = InvokeId(b, e, d);
  if (at >= 0) {
    const int64_t len = e.available;
    // linkedId is optional: without its tag, at stays on the opcode.
    if (at < len && b.Octet(e.content + at) == 0x80)
      at += b.DumpElementHex("linkedId", d + 2, e.content + at);
    if (at < len) {
      if (b.Octet(e.content + at) == 0x02) {
        const BerElement opcode = b.Element(e.content + at);
        // In 02 01 05 02 01 15 30 ... the opcode at 3 has the value 21 and the argument starts at
        // 6. An opcode that declares more than is present pushes at past len, and nothing is
        // dispatched.
        at += opcode.size();
        if (at < len)
          DispatchOperation(b, b.Value(opcode), d + 2, e.content + at, len - at);
      } else {
        // An opcode that is no INTEGER cannot select an operation, so it and its argument are
        // dumped raw.
        at += b.DumpElementHex("opcode", d + 2, e.content + at);
        if (at < len)
          b.DumpElementHex("argument", d + 2, e.content + at);
      }
    }
  }
  b.Write("\n");
  return e.size();
}

int64_t DecodeReturnResultApdu(BerDump& b, int64_t pos, int64_t, int d) {
  const BerElement e = b.Element(pos);
  ComponentHeader(b, "RoseAPDU ReturnResultPDU", d, e);
  int64_t at = InvokeId(b, e, d);
  const int64_t len = e.available;
  if (at >= 0 && at < len) {
    const BerElement next = b.Element(e.content + at);
    if (next.tag == 0x30) {
      // Steps into the SEQUENCE instead of past it: after invokeId 02 01 05, a header 30 08 moves
      // at from 3 to 5.
      at = next.content - e.content;
      if (at < len)
        at += b.DumpElementHex("opcode", d + 2, e.content + at);
      if (at < len)
        b.DumpElementHex("argument", d + 2, e.content + at);
    } else {
      b.DumpElementHex("Expected STRUCTURE TAG", d + 2, next.pos);
    }
  }
  b.Write("\n");
  return e.size();
}

int64_t DecodeReturnErrorApdu(BerDump& b, int64_t pos, int64_t, int d) {
  const BerElement e = b.Element(pos);
  ComponentHeader(b, "RoseAPDU ReturnErrorPDU", d, e);
  int64_t at = InvokeId(b, e, d);
  const int64_t len = e.available;
  if (at >= 0 && at < len) {
    at += b.DumpElementHex("errorValue", d + 2, e.content + at);
    if (at < len)
      b.DumpElementHex("parameter", d + 2, e.content + at);
  }
  b.Write("\n");
  return e.size();
}

int64_t DecodeRejectApdu(BerDump& b, int64_t pos, int64_t, int d) {
  const BerElement e = b.Element(pos);
  ComponentHeader(b, "RoseAPDU RejectPDU", d, e);
  const int64_t at = InvokeId(b, e, d);
  if (at >= 0 && at < e.available) {
    const int64_t problem = e.content + at;
    std::span<const char* const> names;
    const char* label = nullptr;
    // The choice tag selects label and table together, and a label left null is what sends other
    // tags to the raw dump. 81 01 02 gives InvokeProblem with mistypedArgument.
    switch (b.Octet(problem)) {
    case 0x80:
      label = "GeneralProblem";
      names = kGeneralProblem;
      break;
    case 0x81:
      label = "InvokeProblem";
      names = kInvokeProblem;
      break;
    case 0x82:
      label = "ReturnResultProblem";
      names = kReturnResultProblem;
      break;
    case 0x83:
      label = "ReturnErrorProblem";
      names = kReturnErrorProblem;
      break;
    default:
      break;
    }
    if (label) {
      b.PrintEnumField(label, d + 2, problem, names);
      b.Write("\n");
    } else {
      b.DumpElementHex("Unknown Problem CHOICE", d + 2, problem);
    }
  }
  b.Write("\n");
  return e.size();
}

int64_t DecodeNetworkFacilityExtension(BerDump& b, int64_t pos, int64_t, int d) {
  const BerElement e = b.Element(pos);
  ComponentHeader(b, "Network Facility Extension", d, e);
  for (int64_t at = 0; at < e.available;) {
    const int64_t item = e.content + at;
    switch (b.Octet(item)) {
    case 0x80:
    case 0x82:
      // Both entities are read as exactly three octets, tag, length and value: 82 01 00 writes
      // "destinationEntity: endPINX".
      b.Indent(d + 2);
      b.Write(b.Octet(item) == 0x80 ? "sourceEntity: " : "destinationEntity: ");
      b.Write(b.Octet(item + 2) == 0 ? "endPINX\n" : "anyTypeOPINX\n");
      at += 3;
      break;
    case 0x81:
      at += b.DumpElementHex("sourceEntityAddress", d + 2, item);
      break;
    case 0x83:
      at += b.DumpElementHex("destinationEntityAddress", d + 2, item);
      break;
    default:
      at += b.DumpElementHex("Unknown Network Facility Extension", d + 2, item);
      break;
    }
  }
  b.Write("\n");
  return e.size();
}

} // namespace sorvane::qsigtool
