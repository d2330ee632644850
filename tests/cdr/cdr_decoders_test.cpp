/*
 * Holds the CDR text decoders to tables of expected codes and meanings. Each table is walked row
 * by row: the code goes in as decimal text and the result must equal, byte for byte, the text
 * built from that row. For most tables the codes left out are then swept through the same decoder,
 * which must call them unknown, so an extra entry within the sweep shows up as well as a lost one.
 * Inputs that are not plain decimal, such as empty text, words, fractions and hex, get literal
 * expected texts, because a table row can only stand for a number.
 */
#include "cdr/cdr_data_struct.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

using namespace sorvane;

namespace {

// One code and the meaning its decoder must give. Meanings are compared whole, so a blank at the
// end of a row is part of what is expected: trimming "No route to specified transit network
// (national use) " would fail the test.
struct CodeRow {
  // Needs more than 32 signed bits: the largest cause code listed, 2801795135, is above
  // 2147483647.
  long long code;
  // Views a string literal, which lives as long as the program, so the constexpr tables own
  // nothing.
  std::string_view meaning;
};

// Cause codes, as listed (code 9 with its dash mended).
constexpr CodeRow kCauseRows[] = {
    {1, "Unallocated (unassigned) number"},
    {2, "No route to specified transit network (national use) "},
    {3, "No route to destination"},
    {4, "Send special information tone "},
    {5, "Misdialed trunk prefix (national use) "},
    {6, "Channel unacceptable"},
    {7, "Call awarded and being delivered in an established channel"},
    {8, "Preemption"},
    {9, "Preemption\u2014circuit reserved for reuse"},
    {16, "Normal Call Clearing"},
    {17, "User busy"},
    {18, "No user responding"},
    {19, "No answer from user (user alerted) "},
    {20, "Subscriber absent"},
    {21, "Call rejected"},
    {22, "Number changed"},
    {26, "Non-selected user clearing"},
    {27, "Destination out of order "},
    {28, "Invalid number format (address incomplete) "},
    {29, "Facility rejected "},
    {30, "Response to STATUS ENQUIRY"},
    {31, "Normal, unspecified"},
    {34, "No circuit/channel available"},
    {38, "Network out of order"},
    {39, "Permanent frame mode connection out of service"},
    {40, "Permanent frame mode connection operational"},
    {41, "Temporary failure"},
    {42, "Switching equipment congestion"},
    {43, "Access information discarded"},
    {44, "Requested circuit/channel not available"},
    {46, "Precedence call blocked"},
    {47, "Resource unavailable, unspecified"},
    {49, "Quality of Service not available"},
    {50, "Requested facility not subscribed"},
    {53, "Service operation violated"},
    {54, "Incoming calls barred"},
    {55, "Incoming calls barred within Closed User Group (CUG) "},
    {57, "Bearer capability not authorized"},
    {58, "Meet-Me secure conference minimum security level not met"},
    {62, "Inconsistency in designated outgoing access information and subscriber class"},
    {63, "Service or option not available, unspecified"},
    {65, "Bearer capability not implemented"},
    {66, "Channel type not implemented"},
    {69, "Requested facility not implemented"},
    {70, "Only restricted digital information bearer capability available (national use)"},
    {79, "Service or option not implemented, unspecified"},
    {81, "Invalid call reference value"},
    {82, "Identified channel does not exist"},
    {83, "A suspended call exists, but this call identity does not"},
    {84, "Call identity in use"},
    {85, "No call suspended"},
    {86, "Call having the requested call identity has been cleared"},
    {87, "User not member of CUG (Closed User Group)"},
    {88, "Incompatible destination"},
    {90, "Destination number missing and DC not subscribed"},
    {91, "Invalid transit network selection (national use)"},
    {95, "Invalid message, unspecified"},
    {96, "Mandatory information element is missing"},
    {97, "Message type nonexistent or not implemented "},
    {98,
     "Message not compatible with call state, or the message type nonexistent or not implemented"},
    {99, "An information element or parameter non-existent or not implemented"},
    {100, "Invalid information element contents"},
    {101, "Message not compatible with the call state"},
    {102,
     "Call terminated when timer expired; a recovery routine executed to recover from the error"},
    {103, "Parameter nonexistent or not implemented - passed on (national use) "},
    {110, "Message with unrecognized parameter discarded"},
    {111, "Protocol error, unspecified"},
    {122, "Precedence Level Exceeded"},
    {123, "Device Not Preemptable"},
    {124, "Conference Full"},
    {125, "Normal, unspecified"},
    {126, "Call split"},
    {127, "Normal, unspecified"},
    {128, "Drop any party/drop last party"},
    {129, "Normal, unspecified"},
    {262144, "Conference Full"},
    {393216, "Call split"},
    {458752, "Drop any party/drop last party"},
    {16777257, "SIP 400 Bad Request"},
    {33554453, "SIP 401 Unauthorized"},
    {50331669, "SIP 402 Payment Required"},
    {67108885, "SIP 403 Forbidden"},
    {83886081, "SIP 404 Not Found"},
    {100663359, "SIP 405 Method Not Allowed"},
    {117440591, "SIP 406 Not Acceptable"},
    {134217749, "SIP 407 Proxy Authentication Required"},
    {150995046, "SIP 408 Request Timeout"},
    {184549398, "SIP 410 Gone"},
    {201326719, "SIP 411 Length Required"},
    {234881151, "SIP 413 Request Entity Too Long"},
    {251658367, "SIP 414 Request URI Too Long"},
    {268435535, "SIP 415 Unsupported Media Type"},
    {285212799, "SIP 416 Unsupported URI Scheme"},
    {83886207, "SIP 420 Bad Extension"},
    {369098879, "SIP 421 Extension Required"},
    {402653311, "SIP 423 Interval Too Brief"},
    {419430421, "SIP 424 Bad Location Info"},
    {1073741842, "SIP 480 Temporarily Unavailable"},
    {1090519081, "SIP 481 Call Leg Does Not Exist"},
    {1107296281, "SIP 482 Loop Detected"},
    {1124073497, "SIP 483 Too Many Hops"},
    {1140850716, "SIP 484 Address Incomplete"},
    {1157627905, "SIP 485 Ambiguous"},
    {1174405137, "SIP 486 Busy Here"},
    {1191182367, "SIP 487 Request Terminated"},
    {1207959583, "SIP 488 Not Acceptable Here"},
    {1258291217, "SIP 491 Request Pending"},
    {1291845649, "SIP 493 Undecipherable"},
    {1409286185, "SIP 500 Internal Server Error"},
    {1442840614, "SIP 502 Bad Gateway"},
    {1459617833, "SIP 503 Service Unavailable"},
    {2801795135, "SIP 503 Service Unavailable"},
    {1476395110, "SIP 504 Server Timeout"},
    {1493172351, "SIP 505 SIP Version Not Supported"},
    {1509949567, "SIP 513 Message Too Large"},
    {2701131793, "SIP 600 Busy Everywhere"},
    {2717909013, "SIP 603 Decline"},
    {2734686209, "SIP 604 Does not Exist Anywhere"},
    {2751463455, "SIP 606 Not Acceptable"},
};
// Code 0 is a listed meaning here, not a missing value. Text that reads as 0 therefore gets it
// too: empty text decodes to "() No Preference - Use ANY matched DTMF".
constexpr CodeRow kDtmfRows[] = {
    {0, "No Preference - Use ANY matched DTMF"},
    {1, "Out of Band (KPML / NOTIFY)"},
    {2, "RFC2833"},
    {3, "Out of Band and RFC2833"},
};
// The codes run from 1 to 30 without a gap, so the nearest unknown ones are 0 and 31.
constexpr CodeRow kOnBehalfRows[] = {
    {1, "CctiLine"},
    {2, "Unicast Shared Resource Provider"},
    {3, "Call Park"},
    {4, "Conference"},
    {5, "Call Forward"},
    {6, "Meet-Me Conference"},
    {7, "Meet-Me Conference Intercepts"},
    {8, "Message Waiting"},
    {9, "Multicast Shared Resource Provider"},
    {10, "Transfer"},
    {11, "SSAPI Manager"},
    {12, "Device"},
    {13, "Call Control"},
    {14, "Immediate Divert"},
    {15, "Barge"},
    {16, "Pickup"},
    {17, "Refer"},
    {18, "Replaces"},
    {19, "Redirection"},
    {20, "Callback"},
    {21, "Path Replacement"},
    {22, "FacCmc Manager"},
    {23, "Malicious Call"},
    {24, "Mobility"},
    {25, "AAR"},
    {26, "Directed Call Park"},
    {27, "Recording"},
    {28, "Monitoring"},
    {29, "Call Control Discovery"},
    {30, "Intercompany Media Engine"},
};
// The one table whose meanings come before the code. Each ends in an open bracket that the test
// closes after adding the number: "G.729 (" with code 11 becomes "G.729 (11)". Double blanks
// count, as in code 32.
constexpr CodeRow kPayloadRows[] = {
    {1, "NonStandard ("},
    {2, "G.711 A-law 64k ("},
    {3, "G.711 A-law 56k ("},
    {4, "G.711 mu-law 64k ("},
    {5, "G.711 mu-law 56k ("},
    {6, "G.722 64k ("},
    {7, "G.722 56k ("},
    {8, "G.722 48k ("},
    {9, "G.723.1 ("},
    {10, "G.728 ("},
    {11, "G.729 ("},
    {12, "G.729a ("},
    {13, "Is11172AudioCap ("},
    {14, "Is13818AudioCap ("},
    {15, "G.729b ("},
    {16, "G.729ab ("},
    {18, "GSM Full Rate ("},
    {19, "GSM Half Rate ("},
    {20, "GSM Enhanced Full Rate ("},
    {25, "Wideband 256K ("},
    {32, "Data 64k  ("},
    {33, "Data 56k ("},
    {40, "G.722.1 32K ("},
    {41, "G.722.1 24K ("},
    {42, "AAC ("},
    {80, "GSM ("},
    {81, "ActiveVoice ("},
    {82, "G.726 24k ("},
    {83, "G.726 24k ("},
    {84, "G.726 16k ("},
    {100, "H.261 ("},
    {101, "H.263 ("},
    {102, "Vieo ("},
    {103, "H.264 ("},
    {106, "H.224 ("},
};
// Code 0 is the highest level, not a sign of no value, so "0" must decode to a meaning and 5 is
// the first unknown code.
constexpr CodeRow kPrecedenceRows[] = {
    {0, "Flash Override / Executive Override"},
    {1, "Flash"},
    {2, "Immediate"},
    {3, "Priority"},
    {4, "Routine"},
};
// The codes have wide gaps, for instance from 18 to 34 and from 464 to 738. The sweep over
// unlisted codes checks that each gap stays unknown.
constexpr CodeRow kRedirectRows[] = {
    {1, "Call Forward Busy "},
    {2, "Call Forward No Answer"},
    {4, "Call Transfer"},
    {5, "Call Pickup"},
    {7, "Call Park"},
    {8, "Call Park Pickup"},
    {9, "CPE Out of Order"},
    {10, "Call Forward"},
    {11, "Call Park Reversion "},
    {15, "Call Forward All"},
    {18, "Call Deflection"},
    {34, "Blind Transfer"},
    {50, "Call Immediate Divert"},
    {66, "Call Forward Alternate Party"},
    {82, "Call Forward On Failure"},
    {98, "Conference"},
    {114, "Barge"},
    {130, "Refer"},
    {146, "Replaces"},
    {162, "Redirection (3xx)"},
    {178, "Not Known (SIP-forward busy greeting)"},
    {207, "Follow Me (SIP-forward all greeting)"},
    {209, "Out of Service (SIP-forward busy greeting)"},
    {239, "Time Of Day (SIP-forward all greeting)"},
    {242, "Do Not Disturb (SIP-forward no answer greeting)"},
    {257, "Unavailable (SIP-forward busy greeting)"},
    {274, "Away (SIP-forward no answer greeting)"},
    {303, "Mobility HandIn"},
    {319, "Mobility HandOut"},
    {335, "Mobility Follow Me"},
    {354, "Recording"},
    {370, "Monitoring"},
    {399, "Mobility IVR"},
    {415, "Mobility Cell Pickup"},
    {418, "Click to Conference"},
    {434, "Forward No Retrieve"},
    {450, "Forward No Retrieve Send Back to Parker"},
    {464,
     "Call Control Discovery (indicates that the call is redirected to a PSTN failover number)"},
    {738, "Presence Enabled Routing"},
};
// Code 5 ends in a blank that the decoder must give back as well.
constexpr CodeRow kRsvpRows[] = {
    {0, "No Reservation"},
    {1, "Reservation Failure"},
    {2, "Reservation Success"},
    {3, "Reservation No Response (RSVP Agent)"},
    {4, "Mid-Call Failure Preempted condition"},
    {5, "Mid-Call Failure Lost Bandwidth condition "},
};
// The sign between the sizes is the multiplication sign U+00D7; a plain letter x in the decoder
// would not match. Code 0 is left out because its result is the bare text "0", not a bracketed
// meaning.
constexpr CodeRow kVideoRows[] = {
    {1, "SQCIF - 128 \u00d7 96"}, {2, "QCIF - 176 \u00d7 144"},    {3, "CIF - 352 \u00d7 288"},
    {4, "4CIF - 704 \u00d7 576"}, {5, "16CIF - 1408 \u00d7 1152"},
};

// Builds the expected text from the number, so 16 gives "(16) Normal Call Clearing". The decoders
// copy the text they were given, which matches this only for plain decimal; "016" must stay
// "(016)" and so needs a literal expectation.
std::string Paren(long long code, std::string_view meaning) {
  // Appended, not "(" + s: GCC 12 -Wrestrict false positive at -O2.
  return std::string("(").append(std::to_string(code)).append(") ").append(meaning);
}

using Decoder = std::string (*)(std::string_view);

// Every listed row through its decoder.
template <size_t N>
void CheckParenthesisedTable(Decoder decode, const CodeRow (&rows)[N], const char* name) {
  // N comes from the array itself, so every row is visited without a count to keep up to date.
  // EXPECT_EQ lets the loop go on after a mismatch, and the table name with the code tells which
  // row failed.
  for (const CodeRow& r : rows)
    EXPECT_EQ(decode(std::to_string(r.code)), Paren(r.code, r.meaning)) << name << " " << r.code;
}

// Tells the sweeps which codes to leave alone. It takes a pointer and a count rather than an array
// reference, so that tables of different lengths can stand in one list.
bool Listed(const CodeRow* rows, size_t n, long long code) {
  for (size_t i = 0; i < n; ++i)
    if (rows[i].code == code)
      return true;
  return false;
}

} // namespace

// Checks the listed codes, then the gaps between the low ones. The sweep starts at 1 because 0 is
// neither listed nor unknown: it decodes to "No error", which a later test covers.
TEST(CdrDecoders, CauseCodesMatchTheirTableRowByRow) {
  // 75 codes up to 129, 3 larger ones without a SIP status and 41 with one. The count matters most
  // for the large codes: a row lost there would only make the loop below shorter, and no sweep
  // reaches that far.
  EXPECT_EQ(std::size(kCauseRows), 75u + 3u + 41u);
  for (const CodeRow& r : kCauseRows)
    EXPECT_EQ(CdrDataStruct::DecodeCauseCode(std::to_string(r.code)), Paren(r.code, r.meaning))
        << r.code;
  // Every other value up to 130 is unknown.
  for (long long c = 1; c <= 130; ++c)
    if (!Listed(kCauseRows, std::size(kCauseRows), c)) {
      // For example 10 to 15 lie between two listed blocks and must give "(10) Unknown" and so on;
      // 130 is the first value past the low block.
      EXPECT_EQ(CdrDataStruct::DecodeCauseCode(std::to_string(c)), Paren(c, "Unknown")) << c;
    }
}

// Uses a literal instead of the table row, so a change made to both the row and the decoder still
// fails here.
TEST(CdrDecoders, CauseCodeNineShowsAnEmDashNotTheMisencodedLetter) {
  EXPECT_EQ(CdrDataStruct::DecodeCauseCode("9"), "(9) Preemption\u2014circuit reserved for reuse");
}

// Two codes share one meaning. Only the first is a row of the table, so this test alone covers the
// second.
TEST(CdrDecoders, SipBadExtensionIsAlsoKnownByItsPlaceInTheSeries) {
  EXPECT_EQ(CdrDataStruct::DecodeCauseCode("83886207"), "(83886207) SIP 420 Bad Extension");
  // 352321663 is 21 times 2^24 plus 127. The rows for 416 and 421 are 17 and 22 times 2^24 plus
  // 127, so 420 falls at 21 in that run, while 83886207 has 5 in the same place.
  EXPECT_EQ(CdrDataStruct::DecodeCauseCode("352321663"), "(352321663) SIP 420 Bad Extension");
}

// The brackets hold the input unchanged, while the meaning follows the number read from it. A
// leading zero does not mean octal (016 would be 14, an unlisted code), a fraction is dropped
// (rounding 16.9 would give 17, "User busy"), and &H10 is read as hex 16. Empty text and words
// read as 0. The value -1593835503 is 2701131793 minus 2^32: the signed 32-bit form of a listed
// code is not recognised. Digits too long for 64 bits end as unknown.
TEST(CdrDecoders, CauseTextIsCopiedAndItsNumberRead) {
  const struct {
    std::string_view text, expected;
  } cases[] = {
      {"16", "(16) Normal Call Clearing"},
      {"016", "(016) Normal Call Clearing"},
      {"16.9", "(16.9) Normal Call Clearing"},
      {"0", "(0) No error"},
      {"", "() No error"},
      {"abc", "(abc) No error"},
      {"&H10", "(&H10) Normal Call Clearing"},
      {"130", "(130) Unknown"},
      {"-16", "(-16) Unknown"},
      {"262144", "(262144) Conference Full"},
      {"2701131793", "(2701131793) SIP 600 Busy Everywhere"},
      {"-1593835503", "(-1593835503) Unknown"},
      {"99999999999999999999999", "(99999999999999999999999) Unknown"},
      {"2", "(2) No route to specified transit network (national use) "},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CdrDataStruct::DecodeCauseCode(c.text), c.expected) << c.text;
}

// Runs the six tables that share the "(code) meaning" form, then sweeps the unlisted codes of five
// of them. Video is not swept, since its answer for 0 differs from the "(0) Unknown" that the
// sweep would expect.
TEST(CdrDecoders, ParenthesisedTablesMatchRowByRow) {
  CheckParenthesisedTable(&CdrDataStruct::DecodeDtmfMethod, kDtmfRows, "dtmf");
  CheckParenthesisedTable(&CdrDataStruct::DecodeOnBehalfOf, kOnBehalfRows, "on behalf of");
  CheckParenthesisedTable(&CdrDataStruct::DecodePrecedenceLevel, kPrecedenceRows, "precedence");
  CheckParenthesisedTable(&CdrDataStruct::DecodeRedirectReason, kRedirectRows, "redirect");
  CheckParenthesisedTable(&CdrDataStruct::DecodeRSVPStat, kRsvpRows, "rsvp");
  CheckParenthesisedTable(&CdrDataStruct::DecodeVideoResolution, kVideoRows, "video");
  // The row loops accept a row that is listed twice; the two counts do not.
  EXPECT_EQ(std::size(kOnBehalfRows), 30u);
  EXPECT_EQ(std::size(kRedirectRows), 39u);
  // Unlisted codes up to 800.
  const struct {
    Decoder decode;
    const CodeRow* rows;
    // Must be the size of the array in the same entry, because Listed reads that many rows from
    // the pointer.
    size_t n;
  } tables[] = {
      {&CdrDataStruct::DecodeDtmfMethod, kDtmfRows, std::size(kDtmfRows)},
      {&CdrDataStruct::DecodeOnBehalfOf, kOnBehalfRows, std::size(kOnBehalfRows)},
      {&CdrDataStruct::DecodePrecedenceLevel, kPrecedenceRows, std::size(kPrecedenceRows)},
      {&CdrDataStruct::DecodeRedirectReason, kRedirectRows, std::size(kRedirectRows)},
      {&CdrDataStruct::DecodeRSVPStat, kRsvpRows, std::size(kRsvpRows)},
  };
  // 800 lies past the highest code in these tables, 738, so every gap is covered and so is a
  // stretch beyond the end. The sweep starts at 0, which Listed skips for the tables where 0 has a
  // meaning.
  for (const auto& t : tables)
    for (long long c = 0; c <= 800; ++c)
      if (!Listed(t.rows, t.n, c)) {
        EXPECT_EQ(t.decode(std::to_string(c)), Paren(c, "Unknown")) << c;
      }
}

// Kept apart from the bracketed tables because the order is turned round, for unknown codes too:
// 17 gives "Unknown (17)", not "(17) Unknown".
TEST(CdrDecoders, PayloadTypesPutTheCodeBehindTheCodec) {
  EXPECT_EQ(std::size(kPayloadRows), 35u);
  for (const CodeRow& r : kPayloadRows)
    EXPECT_EQ(CdrDataStruct::DecodePayloadType(std::to_string(r.code)),
              std::string(r.meaning) + std::to_string(r.code) + ")");
  // Covers the gaps up to the highest listed code, 106, and a stretch after it.
  for (long long c = 0; c <= 200; ++c)
    if (!Listed(kPayloadRows, std::size(kPayloadRows), c)) {
      EXPECT_EQ(CdrDataStruct::DecodePayloadType(std::to_string(c)),
                "Unknown (" + std::to_string(c) + ")");
    }
  // A literal check that both blanks before the bracket survive.
  EXPECT_EQ(CdrDataStruct::DecodePayloadType("32"), "Data 64k  (32)");
  EXPECT_EQ(CdrDataStruct::DecodePayloadType("82"), "G.726 24k (82)");
}

// Pins the inputs where the small decoders part ways. Protocol names come without the code, and
// its unknown answer is the bare word. Video gives "0" for whatever reads as 0, dropping the input
// text. Addresses take the lowest byte first: 167880896 is hex 0A01A8C0, so its bytes from the low
// end are 192, 168, 1 and 10. The signed and unsigned forms of one 32-bit value, -939458294 and
// 3355509002, must give the same address.
TEST(CdrDecoders, EdgesOfTheSmallDecoders) {
  const struct {
    // Kept in each row so that one loop can serve decoders with different output forms.
    Decoder decode;
    std::string_view text, expected;
  } cases[] = {
      {&CdrDataStruct::DecodeDtmfMethod, "", "() No Preference - Use ANY matched DTMF"},
      {&CdrDataStruct::DecodeDtmfMethod, "4", "(4) Unknown"},
      {&CdrDataStruct::DecodeOnBehalfOf, "0", "(0) Unknown"},
      {&CdrDataStruct::DecodeProtocol, "0", "Unknown"},
      {&CdrDataStruct::DecodeProtocol, "1", "SIP"},
      {&CdrDataStruct::DecodeProtocol, "2", "H.323"},
      {&CdrDataStruct::DecodeProtocol, "3", "CTI/JTAPI"},
      {&CdrDataStruct::DecodeProtocol, "4", "Q.931"},
      {&CdrDataStruct::DecodeProtocol, "7", "Unknown"},
      {&CdrDataStruct::DecodeProtocol, "abc", "Unknown"},
      {&CdrDataStruct::DecodeRedirectReason, "1", "(1) Call Forward Busy "},
      {&CdrDataStruct::DecodeRedirectReason, "0", "(0) Unknown"},
      {&CdrDataStruct::DecodeVideoResolution, "0", "0"},
      {&CdrDataStruct::DecodeVideoResolution, "abc", "0"},
      {&CdrDataStruct::DecodeVideoResolution, "", "0"},
      {&CdrDataStruct::DecodeVideoResolution, "6", "(6) Unknown"},
      {&CdrDataStruct::DecodeRSVPStat, "2.5", "(2.5) Reservation Success"},
      {&CdrDataStruct::DecodeRSVPStat, "6", "(6) Unknown"},
      {&CdrDataStruct::DecodePrecedenceLevel, "0", "(0) Flash Override / Executive Override"},
      {&CdrDataStruct::DecodePrecedenceLevel, "5", "(5) Unknown"},
      {&CdrDataStruct::DecodeIPAddress, "167880896", "192.168.1.10"},
      {&CdrDataStruct::DecodeIPAddress, "-939458294", "10.1.1.200"},
      {&CdrDataStruct::DecodeIPAddress, "3355509002", "10.1.1.200"},
      {&CdrDataStruct::DecodeIPAddress, "65546", "10.0.1.0"},
      {&CdrDataStruct::DecodeIPAddress, "255", "255.0.0.0"},
      {&CdrDataStruct::DecodeIPAddress, "0", "0.0.0.0"},
      {&CdrDataStruct::DecodeIPAddress, "", "0.0.0.0"},
      {&CdrDataStruct::DecodeIPAddress, "abc", "0.0.0.0"},
      {&CdrDataStruct::DecodeIPAddress, "-1", "255.255.255.255"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.decode(c.text), c.expected) << c.text;
}
