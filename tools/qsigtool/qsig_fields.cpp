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

static constexpr const char* kPrivateTypeOfNumber[] = {
    "unknown", "level2RegionalNumber", "level1RegionalNumber", "pISNSpecificNumber", "localNumber",
    "N/A",     "abbreviatedNumber",
};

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
static_assert(std::size(kBasicService) == 37);

std::string Invalid(std::string_view label) {
  std::string text = "Invalid ";
  text.append(label);
  return text;
}

constexpr TagPair kNumericString{0x12, kNoTag};

} // namespace

int64_t decodeDiversionReason(BerDump& b, std::string_view label, int d, int64_t pos, TagPair pair,
                              bool optional) {
  const BerElement e = b.Element(pos);
  if (e.tag == pair.t0)
    return b.printEnumField(label, d, pos, kDiversionReason);
  if (e.tag == pair.t1) {
    b.printEnumField("ieBanner", d, e.content, kDiversionReason);
    return e.size();
  }
  if (optional)
    return 0;
  return b.dumpElementHex(Invalid(label), d, pos);
}

int64_t decodeBasicService(BerDump& b, int d, int64_t pos, TagPair pair) {
  const BerElement e = b.Element(pos);
  if (e.tag == pair.t0)
    return b.printEnumField("basicService", d, pos, kBasicService);
  if (e.tag == pair.t1) {
    b.printEnumField("ieBanner", d, e.content, kBasicService);
    return e.size();
  }
  return b.dumpElementHex("Invalid basicService", d, pos);
}

int64_t decodeSubscriptionOption(BerDump& b, int d, int64_t pos, TagPair pair) {
  const BerElement e = b.Element(pos);
  if (e.tag == pair.t0)
    return b.printEnumField("SubscriptionOption", d, pos, kSubscriptionOption);
  if (e.tag == pair.t1) {
    b.dumpElementHex("SubscriptionOption", d, e.content);
    return e.size();
  }
  b.dumpElementHex("Expected SubscriptionOption", d, e.content);
  return e.size();
}

int64_t decodeScreeningIndicator(BerDump& b, int d, int64_t pos) {
  if (b.Octet(pos) == 0x0A)
    return b.printEnumField("screeningIndicator", d, pos, kScreeningIndicator);
  return b.dumpElementHex("ScreeningIndicator NOT ENUM", d, pos);
}

int64_t printPresentationAllowedIndicator(BerDump& b, int d, int64_t pos) {
  const BerElement e = b.Element(pos);
  b.Indent(d);
  b.Write(b.Value(e) != 0 ? "presentationAllowedIndicator: true\n"
                          : "presentationAllowedIndicator: false\n");
  return e.size();
}

int64_t checkCallIdentity(BerDump& b, int d, int64_t pos) {
  return b.checkTextElement("CallIdentity", d, pos, kNumericString);
}

int64_t decodeNameWithCharacterSet(BerDump& b, std::string_view label, int d, int64_t pos,
                                   int64_t limit) {
  int64_t used = b.checkTextElement(label, d, pos, {0x04, kNoTag});
  if (used < limit)
    used += b.dumpElementHex("characterSet", d, pos + used);
  return used;
}

int64_t decodeName(BerDump& b, std::string_view label, int d, int64_t pos, int64_t left) {
  b.LabelLine(label, d);
  const BerElement e = b.Element(pos);
  int64_t used = 0;
  switch (e.tag) {
  case 0x80:
  case 0xA0:
    used = b.checkTextElement("namePresentationAllowedSimple", d + 1, pos, {0x80, 0xA0});
    break;
  case 0x81:
    used = b.checkTextElement("namePresentationAllowedExtended", d + 1, pos, {0x04, kNoTag});
    if (used < left)
      used += b.dumpElementHex("characterSet", d + 1, pos + used);
    break;
  case 0xA1: {
    const int64_t inner =
        b.checkTextElement("namePresentationAllowedExtended", d + 1, e.content, {0x04, kNoTag});
    if (inner < e.available)
      b.dumpElementHex("characterSet", d + 1, e.content + inner);
    return e.size();
  }
  case 0x82:
  case 0xA2:
    used = b.checkTextElement("namePresentationRestrictedSimple", d + 1, pos, {0x82, 0xA2});
    break;
  case 0x83:
    used = decodeNameWithCharacterSet(b, "namePresentationRestrictedExtended", d + 1, pos, left);
    break;
  case 0xA3:
    decodeNameWithCharacterSet(b, "namePresentationRestrictedExtended", d + 1, e.content,
                               e.available);
    return e.size();
  case 0x87:
    used = b.dumpElementHex("namePresentationRestrictedNull", d + 1, pos);
    break;
  case 0xA7:
    b.dumpElementHex("namePresentationRestrictedNull", d + 1, e.content);
    return e.size();
  case 0x05:
    used = b.dumpElementHex("nameNotAvailable", d + 1, pos);
    break;
  default:
    used = b.dumpElementHex("Unknown Argument", d + 1, pos);
    break;
  }
  if (used < left)
    used += b.dumpElementHex("Data Not Parsed", d + 1, pos + used);
  return used;
}

int64_t decodeNameTagged(BerDump& b, std::string_view label, int d, int64_t pos, int64_t left,
                         TagPair pair) {
  const BerElement e = b.Element(pos);
  if (e.tag == pair.t0)
    return decodeName(b, label, d, pos, left);
  if (e.tag == pair.t1) {
    decodeName(b, label, d, e.content, e.available);
    return e.size();
  }
  return 0;
}

int64_t decodePartyNumber(BerDump& b, std::string_view label, int d, int64_t pos) {
  b.LabelLine(label, d);
  switch (b.Octet(pos)) {
  case 0x80:
  case 0xA0:
    return b.checkTextElement("unknownPartyNumber", d + 1, pos, {0x80, 0xA0});
  case 0x85:
  case 0xA5:
    return decodePrivatePartyNumber(b, d + 1, pos);
  default:
    return b.dumpElementHex("Unparsed PartyNumber CHOICE", d + 1, pos);
  }
}

int64_t decodePrivatePartyNumber(BerDump& b, int d, int64_t pos) {
  const BerElement e = b.Element(pos);
  b.LabelLine("privatePartyNumber", d);
  if (e.tag == 0x85) {
    int64_t used = b.printEnumField("privateTypeOfNumber", d + 1, pos, kPrivateTypeOfNumber);
    used += b.checkTextElement("privateNumberDigits", d + 1, pos + used, kNumericString);
    return used;
  }
  if (e.tag == 0xA5) {
    const int64_t first =
        b.printEnumField("privateTypeOfNumber", d + 1, e.content, kPrivateTypeOfNumber);
    if (first < e.available)
      b.checkTextElement("privateNumberDigits", d + 1, e.content + first, kNumericString);
    return e.size();
  }
  return b.dumpElementHex("Invalid privatePartyNumber", d, pos);
}

int64_t decodePartyNumberTagged(BerDump& b, std::string_view label, int d, int64_t pos,
                                TagPair pair) {
  const BerElement e = b.Element(pos);
  if (e.tag == pair.t0)
    return decodePartyNumber(b, label, d, pos);
  if (e.tag == pair.t1) {
    decodePartyNumber(b, label, d, e.content);
    return e.size();
  }
  return 0;
}

int64_t decodeCalledAddress(BerDump& b, int d, int64_t pos) {
  b.LabelLine("calledAddress", d);
  const BerElement e = b.Element(pos);
  if (e.tag != 0x30)
    return b.dumpElementHex("Expected STRUCTURE TAG", d + 1, pos);
  const int64_t used = decodePartyNumber(b, "partyNumber", d + 1, e.content);
  if (used < e.available)
    b.dumpElementHex("partySubaddress", d + 1, e.content + used);
  return e.size();
}

namespace {

// The restricted and not-available forms shared by the presented-number
// decoders; false when the tag is none of them.
bool DumpRestrictedForms(BerDump& b, const BerElement& e, int d, int64_t& used) {
  switch (e.tag) {
  case 0x81:
    used = b.dumpElementHex("presentationRestricted", d, e.pos);
    return true;
  case 0xA1:
    b.dumpElementHex("presentationRestricted", d, e.content);
    used = e.size();
    return true;
  case 0x82:
    used = b.dumpElementHex("numberNotAvailableDueToInterworking", d, e.pos);
    return true;
  case 0xA2:
    b.dumpElementHex("numberNotAvailableDueToInterworking", d, e.content);
    used = e.size();
    return true;
  default:
    return false;
  }
}

} // namespace

int64_t decodePresentedNumberUnscreened(BerDump& b, std::string_view label, int d, int64_t pos) {
  b.LabelLine(label, d);
  const BerElement e = b.Element(pos);
  int64_t used = 0;
  if (DumpRestrictedForms(b, e, d + 1, used))
    return used;
  switch (e.tag) {
  case 0x80:
    return decodePartyNumber(b, "presentationAllowedAddress", d + 1, pos);
  case 0xA0:
    decodePartyNumber(b, "presentationAllowedAddress", d + 1, e.content);
    return e.size();
  case 0x83:
  case 0xA3:
    return decodePartyNumberTagged(b, "presentationRestrictedAddress", d + 1, pos, {0x83, 0xA3});
  default:
    return b.dumpElementHex("Unknown PresentedNumberUnscreened", d, pos);
  }
}

int64_t decodePresentedNumberUnscreenedTagged(BerDump& b, std::string_view label, int d,
                                              int64_t pos, TagPair pair, bool optional) {
  const BerElement e = b.Element(pos);
  if (e.tag == pair.t0)
    return decodePresentedNumberUnscreened(b, label, d, pos);
  if (e.tag == pair.t1) {
    decodePresentedNumberUnscreened(b, label, d, e.content);
    return e.size();
  }
  if (optional)
    return 0;
  b.dumpElementHex(Invalid(label), d, e.content);
  return e.size();
}

int64_t decodeCallingNumber(BerDump& b, int d, int64_t pos, int64_t limit) {
  b.LabelLine("callingNumber", d);
  const BerElement e = b.Element(pos);
  int64_t used = 0;
  if (DumpRestrictedForms(b, e, d + 1, used))
    return used;
  const std::string_view label = e.tag == 0x80 || e.tag == 0xA0 ? "presentationAllowedAddress"
                                                                : "presentationRestrictedAddress";
  switch (e.tag) {
  case 0x80:
  case 0x83:
    used = decodePartyNumber(b, label, d + 1, pos);
    if (used < limit) {
      decodeScreeningIndicator(b, d + 1, pos + used);
      b.Write("\n");
    }
    return limit;
  case 0xA0:
  case 0xA3:
    used = decodePartyNumber(b, label, d + 1, e.content);
    if (used < e.available) {
      decodeScreeningIndicator(b, d + 1, e.content + used);
      b.Write("\n");
    }
    return e.size();
  default:
    return b.dumpElementHex("Unknown PresentedNumberUnscreened", d, pos);
  }
}

int64_t decodeCallingNumberTagged(BerDump& b, int d, int64_t pos, int64_t limit, TagPair pair) {
  const BerElement e = b.Element(pos);
  if (e.tag == pair.t0)
    return decodeCallingNumber(b, d, pos, limit);
  if (e.tag == pair.t1) {
    decodeCallingNumber(b, d, e.content, e.available);
    return e.size();
  }
  b.dumpElementHex("Expected callingNumber", d, e.content);
  return e.size();
}

int64_t decodeMsgCentreId(BerDump& b, int d, int64_t pos) {
  b.LabelLine("msgCentreId", d);
  const BerElement e = b.Element(pos);
  switch (e.tag) {
  case 0x80:
  case 0xA0:
    b.Indent(d + 1);
    b.Write("integer: ");
    b.Write(std::to_string(b.Value(e)));
    b.Write("\n");
    return e.size();
  case 0x81:
    return decodePartyNumber(b, "msgCentreId", d, pos);
  case 0xA1:
    decodePartyNumber(b, "msgCentreId", d, e.content);
    return e.size();
  case 0x82:
  case 0xA2:
    return b.checkTextElement("numericString", d, pos, {0x82, 0xA2});
  default:
    return 0;
  }
}

} // namespace sorvane::qsigtool
