/*
 * Decodes the fields that operation arguments are built from, such as reasons, names and party
 * numbers, and writes them as labelled lines. A decoder typically reads the element at its
 * position and compares the tag with a TagPair or a fixed set of tags. The direct form is decoded
 * in place; the wrapped form is decoded at its content but counted with the wrapper's full size.
 * Larger fields are built from smaller ones, so a calling number goes through DecodePartyNumber
 * before its screening indicator. Callers add the returned octets to their position, and 0 means
 * that nothing was consumed.
 */
#include "qsig_fields.h"

#include <iterator>
#include <string>

namespace sorvane::qsigtool {

namespace {

static constexpr const char* kDiversionReason[] = {
    "unknown",
    "cfu",
    "cfb",
    "cfnr",
};

static constexpr const char* kSubscriptionOption[] = {
    "noNotification",
    "notificationWithoutDivertedToNr",
    "notificationWithDivertedToNr",
};

static constexpr const char* kScreeningIndicator[] = {
    "userProvidedNotScreened",
    "userProvidedVerifiedAndPassed",
    "userProvidedVerifiedAndFailed",
    "networkProvided",
};

// The "N/A" entry fills index 5 so that abbreviatedNumber stays at 6.
static constexpr const char* kPrivateTypeOfNumber[] = {
    "unknown", "level2RegionalNumber", "level1RegionalNumber", "pISNSpecificNumber", "localNumber",
    "N/A",     "abbreviatedNumber",
};

// Indexed by the service value: 4 names, 28 fillers and 5 more names make 37 entries. The fillers
// place telephony at 32, which is 20 in hex.
static constexpr const char* kBasicService[] = {
    "allServices",
    "speech",
    "unrestrictedDigitalInformation",
    "audio3100Hz",
    // 4 to 31
    "N/A",
    "N/A",
    "N/A",
    "N/A",
    "N/A",
    "N/A",
    "N/A",
    "N/A",
    "N/A",
    "N/A",
    "N/A",
    "N/A",
    "N/A",
    "N/A",
    "N/A",
    "N/A",
    "N/A",
    "N/A",
    "N/A",
    "N/A",
    "N/A",
    "N/A",
    "N/A",
    "N/A",
    "N/A",
    "N/A",
    "N/A",
    "N/A",
    "telephony",
    "telex",
    "telefaxGroup4Class1",
    "videotexSyntaxBased",
    "videotelephony",
};
// Stops the build when a filler is lost or added, which would shift the names from telephony on.
static_assert(std::size(kBasicService) == 37);

// Returns an owning string: as a temporary it lives until the dump call that views it has
// returned.
std::string Invalid(std::string_view label) {
  std::string text = "Invalid ";
  text.append(label);
  return text;
}

// 12 hex is the BER tag of NumericString.
constexpr TagPair kNumericString{0x12, kNoTag};

} // namespace

int64_t DecodeDiversionReason(BerDump& b, std::string_view label, int d, int64_t pos, TagPair pair,
                              bool optional) {
  const BerElement e = b.Element(pos);
  if (e.tag == pair.t0)
    return b.PrintEnumField(label, d, pos, kDiversionReason);
  // The inner element is printed but the wrapper's size is returned, so the caller lands after
  // both. With the pair 80/A0, the octets A0 03 0A 01 02 print cfb and return 5.
  if (e.tag == pair.t1) {
    b.PrintEnumField("ieBanner", d, e.content, kDiversionReason);
    return e.size();
  }
  // Writing nothing and returning 0 lets the caller try its next field on the same element.
  if (optional)
    return 0;
  return b.DumpElementHex(Invalid(label), d, pos);
}

int64_t DecodeBasicService(BerDump& b, int d, int64_t pos, TagPair pair) {
  const BerElement e = b.Element(pos);
  if (e.tag == pair.t0)
    return b.PrintEnumField("basicService", d, pos, kBasicService);
  if (e.tag == pair.t1) {
    b.PrintEnumField("ieBanner", d, e.content, kBasicService);
    return e.size();
  }
  // There is no optional case here: an element with another tag is dumped instead of being left to
  // the next field.
  return b.DumpElementHex("Invalid basicService", d, pos);
}

int64_t DecodeSubscriptionOption(BerDump& b, int d, int64_t pos, TagPair pair) {
  const BerElement e = b.Element(pos);
  if (e.tag == pair.t0)
    return b.PrintEnumField("SubscriptionOption", d, pos, kSubscriptionOption);
  if (e.tag == pair.t1) {
    b.DumpElementHex("SubscriptionOption", d, e.content);
    return e.size();
  }
  b.DumpElementHex("Expected SubscriptionOption", d, e.content);
  // The element is consumed whole even with an unexpected tag, so the fields after it keep their
  // positions.
  return e.size();
}

int64_t DecodeScreeningIndicator(BerDump& b, int d, int64_t pos) {
  // 0A is the BER tag of ENUMERATED; the name table is used for that tag alone.
  if (b.Octet(pos) == 0x0A)
    return b.PrintEnumField("screeningIndicator", d, pos, kScreeningIndicator);
  return b.DumpElementHex("ScreeningIndicator NOT ENUM", d, pos);
}

int64_t PrintPresentationAllowedIndicator(BerDump& b, int d, int64_t pos) {
  const BerElement e = b.Element(pos);
  b.Indent(d);
  // The tag is not checked, and nonzero content counts as true: 01 01 FF has the value 255 and
  // prints true.
  b.Write(b.Value(e) != 0 ? "presentationAllowedIndicator: true\n"
                          : "presentationAllowedIndicator: false\n");
  return e.size();
}

int64_t CheckCallIdentity(BerDump& b, int d, int64_t pos) {
  return b.CheckTextElement("CallIdentity", d, pos, kNumericString);
}

int64_t DecodeNameWithCharacterSet(BerDump& b, std::string_view label, int d, int64_t pos,
                                   int64_t limit) {
  int64_t used = b.CheckTextElement(label, d, pos, {0x04, kNoTag});
  // limit counts from pos, as used does, so the character set is read only when octets remain
  // after the text.
  if (used < limit)
    used += b.DumpElementHex("characterSet", d, pos + used);
  return used;
}

int64_t DecodeName(BerDump& b, std::string_view label, int d, int64_t pos, int64_t left) {
  b.LabelLine(label, d);
  const BerElement e = b.Element(pos);
  int64_t used = 0;
  // Each tag selects one form of the name. Branches that set used go on to the leftover check
  // after the switch; A1, A3 and A7 return the wrapper's size at once and skip it.
  switch (e.tag) {
  case 0x80:
  case 0xA0:
    used = b.CheckTextElement("namePresentationAllowedSimple", d + 1, pos, {0x80, 0xA0});
    break;
  case 0x81:
    used = b.CheckTextElement("namePresentationAllowedExtended", d + 1, pos, {0x04, kNoTag});
    if (used < left)
      used += b.DumpElementHex("characterSet", d + 1, pos + used);
    break;
  case 0xA1: {
    const int64_t inner =
        b.CheckTextElement("namePresentationAllowedExtended", d + 1, e.content, {0x04, kNoTag});
    // Bounded by the wrapper's own octets and not by left, so an absent character set is not taken
    // from the data behind the wrapper.
    if (inner < e.available)
      b.DumpElementHex("characterSet", d + 1, e.content + inner);
    return e.size();
  }
  case 0x82:
  case 0xA2:
    used = b.CheckTextElement("namePresentationRestrictedSimple", d + 1, pos, {0x82, 0xA2});
    break;
  case 0x83:
    used = DecodeNameWithCharacterSet(b, "namePresentationRestrictedExtended", d + 1, pos, left);
    break;
  case 0xA3:
    DecodeNameWithCharacterSet(b, "namePresentationRestrictedExtended", d + 1, e.content,
                               e.available);
    return e.size();
  case 0x87:
    used = b.DumpElementHex("namePresentationRestrictedNull", d + 1, pos);
    break;
  case 0xA7:
    b.DumpElementHex("namePresentationRestrictedNull", d + 1, e.content);
    return e.size();
  case 0x05:
    used = b.DumpElementHex("nameNotAvailable", d + 1, pos);
    break;
  default:
    used = b.DumpElementHex("Unknown Argument", d + 1, pos);
    break;
  }
  // Dumps one further element at most, even if more octets remain.
  if (used < left)
    used += b.DumpElementHex("Data Not Parsed", d + 1, pos + used);
  return used;
}

int64_t DecodeNameTagged(BerDump& b, std::string_view label, int d, int64_t pos, int64_t left,
                         TagPair pair) {
  const BerElement e = b.Element(pos);
  if (e.tag == pair.t0)
    return DecodeName(b, label, d, pos, left);
  if (e.tag == pair.t1) {
    // The wrapper's content becomes the bound for the name, so fields behind the wrapper are not
    // reported as "Data Not Parsed".
    DecodeName(b, label, d, e.content, e.available);
    return e.size();
  }
  // An absent name leaves no label either, since DecodeName is what writes it.
  return 0;
}

int64_t DecodePartyNumber(BerDump& b, std::string_view label, int d, int64_t pos) {
  b.LabelLine(label, d);
  // The position handed on still points at the choice tag, because the callee checks it again to
  // tell the direct form from the wrapped one.
  switch (b.Octet(pos)) {
  case 0x80:
  case 0xA0:
    return b.CheckTextElement("unknownPartyNumber", d + 1, pos, {0x80, 0xA0});
  case 0x85:
  case 0xA5:
    return DecodePrivatePartyNumber(b, d + 1, pos);
  default:
    return b.DumpElementHex("Unparsed PartyNumber CHOICE", d + 1, pos);
  }
}

int64_t DecodePrivatePartyNumber(BerDump& b, int d, int64_t pos) {
  const BerElement e = b.Element(pos);
  b.LabelLine("privatePartyNumber", d);
  if (e.tag == 0x85) {
    int64_t used = b.PrintEnumField("privateTypeOfNumber", d + 1, pos, kPrivateTypeOfNumber);
    used += b.CheckTextElement("privateNumberDigits", d + 1, pos + used, kNumericString);
    return used;
  }
  if (e.tag == 0xA5) {
    // Type and digits both lie inside the wrapper. In A5 06 0A 01 02 12 01 35 the type is
    // level1RegionalNumber and takes 3 of the 6 octets, so the digits element is read at offset 3.
    const int64_t first =
        b.PrintEnumField("privateTypeOfNumber", d + 1, e.content, kPrivateTypeOfNumber);
    if (first < e.available)
      b.CheckTextElement("privateNumberDigits", d + 1, e.content + first, kNumericString);
    return e.size();
  }
  return b.DumpElementHex("Invalid privatePartyNumber", d, pos);
}

int64_t DecodePartyNumberTagged(BerDump& b, std::string_view label, int d, int64_t pos,
                                TagPair pair) {
  const BerElement e = b.Element(pos);
  if (e.tag == pair.t0)
    return DecodePartyNumber(b, label, d, pos);
  if (e.tag == pair.t1) {
    DecodePartyNumber(b, label, d, e.content);
    return e.size();
  }
  return 0;
}

int64_t DecodeCalledAddress(BerDump& b, int d, int64_t pos) {
  b.LabelLine("calledAddress", d);
  const BerElement e = b.Element(pos);
  if (e.tag != 0x30)
    return b.DumpElementHex("Expected STRUCTURE TAG", d + 1, pos);
  // What the party number leaves of the SEQUENCE is taken as the subaddress. The SEQUENCE's own
  // size is returned, however much the two parts consumed.
  const int64_t used = DecodePartyNumber(b, "partyNumber", d + 1, e.content);
  if (used < e.available)
    b.DumpElementHex("partySubaddress", d + 1, e.content + used);
  return e.size();
}

namespace {

// The restricted and not-available forms shared by the presented-number
// decoders; false when the tag is none of them.
bool DumpRestrictedForms(BerDump& b, const BerElement& e, int d, int64_t& used) {
  // used is set on the branches that return true and left alone otherwise, so a caller may rely on
  // it only after true.
  switch (e.tag) {
  case 0x81:
    used = b.DumpElementHex("presentationRestricted", d, e.pos);
    return true;
  case 0xA1:
    b.DumpElementHex("presentationRestricted", d, e.content);
    used = e.size();
    return true;
  case 0x82:
    used = b.DumpElementHex("numberNotAvailableDueToInterworking", d, e.pos);
    return true;
  case 0xA2:
    b.DumpElementHex("numberNotAvailableDueToInterworking", d, e.content);
    used = e.size();
    return true;
  default:
    return false;
  }
}

} // namespace

int64_t DecodePresentedNumberUnscreened(BerDump& b, std::string_view label, int d, int64_t pos) {
  b.LabelLine(label, d);
  const BerElement e = b.Element(pos);
  int64_t used = 0;
  // Tested first because these forms hold no party number and end the field here.
  if (DumpRestrictedForms(b, e, d + 1, used))
    return used;
  switch (e.tag) {
  case 0x80:
    return DecodePartyNumber(b, "presentationAllowedAddress", d + 1, pos);
  // A0 wraps a party number that has its own choice tag, so decoding restarts at the content.
  case 0xA0:
    DecodePartyNumber(b, "presentationAllowedAddress", d + 1, e.content);
    return e.size();
  case 0x83:
  case 0xA3:
    return DecodePartyNumberTagged(b, "presentationRestrictedAddress", d + 1, pos, {0x83, 0xA3});
  default:
    return b.DumpElementHex("Unknown PresentedNumberUnscreened", d, pos);
  }
}

int64_t DecodePresentedNumberUnscreenedTagged(BerDump& b, std::string_view label, int d,
                                              int64_t pos, TagPair pair, bool optional) {
  const BerElement e = b.Element(pos);
  if (e.tag == pair.t0)
    return DecodePresentedNumberUnscreened(b, label, d, pos);
  // The field's tag and the number's choice tags can overlap, so the wrapper has to be removed
  // first. With the pair 81/A1, A1 02 81 00 is a wrapped presentationRestricted and returns 4;
  // decoded at pos, the outer A1 itself would be taken for that choice.
  if (e.tag == pair.t1) {
    DecodePresentedNumberUnscreened(b, label, d, e.content);
    return e.size();
  }
  if (optional)
    return 0;
  b.DumpElementHex(Invalid(label), d, e.content);
  return e.size();
}

int64_t DecodeCallingNumber(BerDump& b, int d, int64_t pos, int64_t limit) {
  b.LabelLine("callingNumber", d);
  const BerElement e = b.Element(pos);
  int64_t used = 0;
  if (DumpRestrictedForms(b, e, d + 1, used))
    return used;
  // Picked ahead of the switch for its four number tags; the default branch does not use it.
  const std::string_view label = e.tag == 0x80 || e.tag == 0xA0 ? "presentationAllowedAddress"
                                                                : "presentationRestrictedAddress";
  switch (e.tag) {
  case 0x80:
  case 0x83:
    used = DecodePartyNumber(b, label, d + 1, pos);
    // Number and indicator lie side by side in this form, with no element around them, so limit
    // decides whether an indicator follows.
    if (used < limit) {
      DecodeScreeningIndicator(b, d + 1, pos + used);
      b.Write("\n");
    }
    // Everything up to limit counts as consumed, whatever was shown of it.
    return limit;
  case 0xA0:
  case 0xA3:
    used = DecodePartyNumber(b, label, d + 1, e.content);
    if (used < e.available) {
      DecodeScreeningIndicator(b, d + 1, e.content + used);
      b.Write("\n");
    }
    return e.size();
  default:
    return b.DumpElementHex("Unknown PresentedNumberUnscreened", d, pos);
  }
}

int64_t DecodeCallingNumberTagged(BerDump& b, int d, int64_t pos, int64_t limit, TagPair pair) {
  const BerElement e = b.Element(pos);
  if (e.tag == pair.t0)
    return DecodeCallingNumber(b, d, pos, limit);
  if (e.tag == pair.t1) {
    // Passing the wrapper's octets as the limit keeps the search for a screening indicator inside
    // the wrapper.
    DecodeCallingNumber(b, d, e.content, e.available);
    return e.size();
  }
  // Another tag is dumped and consumed here, not left for the next field.
  b.DumpElementHex("Expected callingNumber", d, e.content);
  return e.size();
}

int64_t DecodeMsgCentreId(BerDump& b, int d, int64_t pos) {
  b.LabelLine("msgCentreId", d);
  const BerElement e = b.Element(pos);
  switch (e.tag) {
  case 0x80:
  case 0xA0:
    b.Indent(d + 1);
    b.Write("integer: ");
    // 80 01 07 prints "integer: 7".
    b.Write(std::to_string(b.Value(e)));
    b.Write("\n");
    return e.size();
  case 0x81:
    return DecodePartyNumber(b, "msgCentreId", d, pos);
  case 0xA1:
    DecodePartyNumber(b, "msgCentreId", d, e.content);
    return e.size();
  case 0x82:
  case 0xA2:
    return b.CheckTextElement("numericString", d, pos, {0x82, 0xA2});
  default:
    // The label is already written at this point, but the element stays unconsumed for the caller.
    return 0;
  }
}

} // namespace sorvane::qsigtool
