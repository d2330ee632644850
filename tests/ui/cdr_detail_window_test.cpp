/*
 * Checks the window that shows one call record in 102 read-only fields: its texts, captions, focus
 * order, scrolling and closing, and copying from it. Two builders put together a raw CDR line and
 * let CdrDataStruct parse it: one gives nearly every column a number of its own to expose mixed-up
 * fields, the other uses lifelike values. The table kFillRows ties each field to its record text
 * and decoder; the fill tests walk it and compare the window with Expected(), while literal texts
 * pin what some decoders print. The remaining tests send real key and wheel events, and wait where
 * a result depends on the event loop.
 */
#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>
#include <QtTest>

#include <string>
#include <vector>

#include "cdr/cdr_data_struct.h"
#include "ui/auxiliary/cdr_detail_window.h"
#include "ui/shared/application_router.h"
#include "ui/shared/qt_text.h"
#include "ui/shared/sorvane_menu_bar.h"
#include "ui/ui_tests.h"
#include "views/auxiliary/cdr_detail_layout.h"

namespace cdr_detail_window_test {

using sorvane::CdrDataStruct;
using sorvane::CdrDetailWindow;
using sorvane::CdrField;
using sorvane::CdrText;
using sorvane::ToQString;
using D = CdrDataStruct;

namespace {

using Decoder = std::string (*)(std::string_view);

// One expected link between a field and the record. `property` names either a CdrField column or a
// formatted member of CdrDataStruct, and Of() fetches its text from a given record.
struct FillRow {
  // The key for CdrDetailWindow::Field. It can differ from the column's name in more than the
  // ending, as in destConversationID_Text for destConversationId, so one cannot be derived from
  // the other.
  const char* field;
  CdrText property;
  Decoder decoder; // null: as stored
};

// What each field shows: the fill rows of the record's detail view, and the
// three URI fields, which show their columns as stored.
const FillRow kFillRows[] = {
    {"globalCallID_callManagerId_Text", CdrField::globalCallID_callManagerId, nullptr},
    {"globalCallID_callId_Text", CdrField::globalCallID_callId, nullptr},
    {"globalCallId_ClusterId_Text", CdrField::globalCallId_ClusterID, nullptr},
    {"dateTimeOrigination_Text", &D::dateTimeOriginationFormatted, nullptr},
    {"dateTimeConnect_Text", &D::dateTimeConnectFormatted, nullptr},
    {"dateTimeDisconnect_Text", &D::dateTimeDisconnectFormatted, nullptr},
    {"duration_Text", CdrField::duration, nullptr},
    {"callingPartyNumber_Text", CdrField::callingPartyNumber, nullptr},
    {"callingPartyNumberPartition_Text", CdrField::callingPartyNumberPartition, nullptr},
    {"originalCalledPartyNumber_Text", CdrField::originalCalledPartyNumber, nullptr},
    {"originalCalledPartyNumberPartition_Text", CdrField::originalCalledPartyNumberPartition,
     nullptr},
    {"finalCalledPartyNumber_Text", CdrField::finalCalledPartyNumber, nullptr},
    {"finalCalledPartyNumberPartition_Text", CdrField::finalCalledPartyNumberPartition, nullptr},
    {"callingPartyUnicodeLoginUserID_Text", CdrField::callingPartyUnicodeLoginUserID, nullptr},
    {"finalCalledPartyUnicodeLoginUserID_Text", CdrField::finalCalledPartyUnicodeLoginUserID,
     nullptr},
    {"lastRedirectDn_Text", CdrField::lastRedirectDn, nullptr},
    {"lastRedirectDnPartition_Text", CdrField::lastRedirectDnPartition, nullptr},
    {"origCalledPartyRedirectOnBehalfOf_Text", CdrField::origCalledPartyRedirectOnBehalfOf,
     &D::DecodeOnBehalfOf},
    {"lastRedirectRedirectOnBehalfOf_Text", CdrField::lastRedirectRedirectOnBehalfOf,
     &D::DecodeOnBehalfOf},
    {"origCalledPartyRedirectReason_Text", CdrField::origCalledPartyRedirectReason,
     &D::DecodeRedirectReason},
    {"lastRedirectRedirectReason_Text", CdrField::lastRedirectRedirectReason,
     &D::DecodeRedirectReason},
    {"destDeviceName_Text", CdrField::destDeviceName, nullptr},
    {"destCause_location_Text", CdrField::destCause_location, nullptr},
    {"destCause_value_Text", CdrField::destCause_value, &D::DecodeCauseCode},
    {"destIpAddr_Text", CdrField::destIpAddr, &D::DecodeIPAddress},
    {"destIpv4v6Addr_Text", CdrField::destIpv4v6Addr, nullptr},
    {"destLegCallIdentifier_Text", CdrField::destLegCallIdentifier, nullptr},
    {"destNodeId_Text", CdrField::destNodeId, nullptr},
    {"destSpan_Text", CdrField::destSpan, nullptr},
    {"destMediaTransportAddress_IP_Text", CdrField::destMediaTransportAddress_IP,
     &D::DecodeIPAddress},
    {"destMediaTransportAddress_Port_Text", CdrField::destMediaTransportAddress_Port, nullptr},
    {"destMediaCap_payloadCapability_Text", CdrField::destMediaCap_payloadCapability,
     &D::DecodePayloadType},
    {"destMediaCap_maxFramesPerPacket_Text", CdrField::destMediaCap_maxFramesPerPacket, nullptr},
    {"destVideoCap_Bandwidth_Text", CdrField::destVideoCap_Bandwidth, nullptr},
    {"destVideoCap_Bandwidth_Channel2_Text", CdrField::destVideoCap_Bandwidth_Channel2, nullptr},
    {"destVideoCap_Codec_Text", CdrField::destVideoCap_Codec, nullptr},
    {"destVideoCap_Codec_Channel2_Text", CdrField::destVideoCap_Codec_Channel2, nullptr},
    {"destVideoCap_Resolution_Text", CdrField::destVideoCap_Resolution, &D::DecodeVideoResolution},
    {"destVideoCap_Resolution_Channel2_Text", CdrField::destVideoCap_Resolution_Channel2,
     &D::DecodeVideoResolution},
    {"destVideoTransportAddress_IP_Text", CdrField::destVideoTransportAddress_IP,
     &D::DecodeIPAddress},
    {"destVideoTransportAddress_IP_Channel2_Text", CdrField::destVideoTransportAddress_IP_Channel2,
     &D::DecodeIPAddress},
    {"destVideoTransportAddress_Port_Text", CdrField::destVideoTransportAddress_Port, nullptr},
    {"destVideoTransportAddress_Port_Channel2_Text",
     CdrField::destVideoTransportAddress_Port_Channel2, nullptr},
    {"destVideoChannel_Role_Channel2_Text", CdrField::destVideoChannel_Role_Channel2, nullptr},
    {"destRSVPAudioStat_Text", CdrField::destRSVPAudioStat, &D::DecodeRSVPStat},
    {"destRSVPVideoStat_Text", CdrField::destRSVPVideoStat, &D::DecodeRSVPStat},
    {"destDTMFMethod_Text", CdrField::destDTMFMethod, &D::DecodeDtmfMethod},
    {"destPrecedenceLevel_Text", CdrField::destPrecedenceLevel, &D::DecodePrecedenceLevel},
    {"destCallTerminationOnBehalfOf_Text", CdrField::destCallTerminationOnBehalfOf,
     &D::DecodeOnBehalfOf},
    {"destConversationID_Text", CdrField::destConversationId, nullptr},
    {"origDeviceName_Text", CdrField::origDeviceName, nullptr},
    {"origCause_location_Text", CdrField::origCause_location, nullptr},
    {"origCause_value_Text", CdrField::origCause_value, &D::DecodeCauseCode},
    {"origIpAddr_Text", CdrField::origIpAddr, &D::DecodeIPAddress},
    {"origIpv4v6Addr_Text", CdrField::origIpv4v6Addr, nullptr},
    {"origLegCallIdentifier_Text", CdrField::origLegCallIdentifier, nullptr},
    {"origNodeId_Text", CdrField::origNodeId, nullptr},
    {"origSpan_Text", CdrField::origSpan, nullptr},
    {"origMediaTransportAddress_IP_Text", CdrField::origMediaTransportAddress_IP,
     &D::DecodeIPAddress},
    {"origMediaTransportAddress_Port_Text", CdrField::origMediaTransportAddress_Port, nullptr},
    {"origMediaCap_payloadCapability_Text", CdrField::origMediaCap_payloadCapability,
     &D::DecodePayloadType},
    {"origMediaCap_maxFramesPerPacket_Text", CdrField::origMediaCap_maxFramesPerPacket, nullptr},
    {"origVideoCap_Bandwidth_Text", CdrField::origVideoCap_Bandwidth, nullptr},
    {"origVideoCap_Bandwidth_Channel2_Text", CdrField::origVideoCap_Bandwidth_Channel2, nullptr},
    {"origVideoCap_Codec_Text", CdrField::origVideoCap_Codec, nullptr},
    {"origVideoCap_Codec_Channel2_Text", CdrField::origVideoCap_Codec_Channel2, nullptr},
    {"origVideoCap_Resolution_Text", CdrField::origVideoCap_Resolution, &D::DecodeVideoResolution},
    {"origVideoCap_Resolution_Channel2_Text", CdrField::origVideoCap_Resolution_Channel2,
     &D::DecodeVideoResolution},
    {"origVideoTransportAddress_IP_Text", CdrField::origVideoTransportAddress_IP,
     &D::DecodeIPAddress},
    {"origVideoTransportAddress_IP_Channel2_Text", CdrField::origVideoTransportAddress_IP_Channel2,
     &D::DecodeIPAddress},
    {"origVideoTransportAddress_Port_Text", CdrField::origVideoTransportAddress_Port, nullptr},
    {"origVideoTransportAddress_Port_Channel2_Text",
     CdrField::origVideoTransportAddress_Port_Channel2, nullptr},
    {"origVideoChannel_Role_Channel2_Text", CdrField::origVideoChannel_Role_Channel2, nullptr},
    {"origRSVPAudioStat_Text", CdrField::origRSVPAudioStat, &D::DecodeRSVPStat},
    {"origRSVPVideoStat_Text", CdrField::origRSVPVideoStat, &D::DecodeRSVPStat},
    {"origDTMFMethod_Text", CdrField::origDTMFMethod, &D::DecodeDtmfMethod},
    {"origPrecedenceLevel_Text", CdrField::origPrecedenceLevel, &D::DecodePrecedenceLevel},
    {"origCallTerminationOnBehalfOf_Text", CdrField::origCallTerminationOnBehalfOf,
     &D::DecodeOnBehalfOf},
    {"origConversationID_Text", CdrField::origConversationId, nullptr},
    {"IncomingProtocolCallRef_Text", CdrField::IncomingProtocolCallRef, nullptr},
    {"IncomingProtocolID_Text", CdrField::IncomingProtocolID, &D::DecodeProtocol},
    {"OutgoingProtocolCallRef_Text", CdrField::OutgoingProtocolCallRef, nullptr},
    {"OutgoingProtocolID_Text", CdrField::OutgoingProtocolID, &D::DecodeProtocol},
    {"joinOnBehalfOf_Text", CdrField::joinOnBehalfOf, &D::DecodeOnBehalfOf},
    {"authCodeDescription_Text", CdrField::authCodeDescription, nullptr},
    {"authorizationLevel_Text", CdrField::authorizationLevel, nullptr},
    {"clientMatterCode_Text", CdrField::clientMatterCode, nullptr},
    {"callSecuredStatus_Text", CdrField::callSecuredStatus, nullptr},
    {"authorizationCodeValue_Text", CdrField::authorizationCodeValue, nullptr},
    {"outpulsedCallingPartyNumber_Text", CdrField::outpulsedCallingPartyNumber, nullptr},
    {"outpulsedCalledPartyNumber_Text", CdrField::outpulsedCalledPartyNumber, nullptr},
    {"currentRoutingReason_Text", CdrField::currentRoutingReason, nullptr},
    {"origRoutingReason_Text", CdrField::origRoutingReason, nullptr},
    {"lastRedirectingRoutingReason_Text", CdrField::lastRedirectingRoutingReason, nullptr},
    {"huntPilotDN_Text", CdrField::huntPilotDN, nullptr},
    {"huntPilotPartition_Text", CdrField::huntPilotPartition, nullptr},
    {"origDeviceSessionID_Text", CdrField::origDeviceSessionID, nullptr},
    {"destDeviceSessionID_Text", CdrField::destDeviceSessionID, nullptr},
    {"Comment_Text", CdrField::comment, nullptr},
    {"callingPartyNumber_uri_Text", CdrField::callingPartyNumber_uri, nullptr},
    {"originalCalledPartyNumber_uri_Text", CdrField::originalCalledPartyNumber_uri, nullptr},
    {"finalCalledPartyNumber_uri_Text", CdrField::finalCalledPartyNumber_uri, nullptr},
};

// Values are neither quoted nor escaped, so none may contain a comma. Empty columns keep their
// place: "a", "" and "b" give "a,,b".
std::string Join(const std::vector<std::string>& columns) {
  std::string line;
  for (size_t i = 0; i < columns.size(); ++i) {
    if (i)
      line += ',';
    line += columns[i];
  }
  return line;
}

// Takes the columns by value and returns the changed copy; at least 49 columns are needed. Column
// 4 is the origination, 47 the connect time 4 seconds later and 48 the disconnect time. Connect
// and disconnect lie 121 seconds apart, which agrees with the "121" that RealRecord puts in column
// 55.
std::vector<std::string> TimedColumns(std::vector<std::string> c) {
  c[4] = "1700000000";
  c[47] = "1700000004";
  c[48] = "1700000125";
  return c;
}

// Every column set to a text of its own, so that no field can show a
// neighbour's value unnoticed.
std::shared_ptr<CdrDataStruct> DistinctRecord() {
  // Column i gets the text 1000 + i, so a wrong text in a field tells which column it came from:
  // 1067 is column 67. The three times and the two protocol columns are then overwritten.
  std::vector<std::string> c(133);
  for (size_t i = 0; i < c.size(); ++i)
    c[i] = std::to_string(1000 + i);
  c = TimedColumns(c);
  // The protocols show their names only. Assigned by count, not `= "1"`:
  // GCC 12 -Wrestrict false positive at -O2.
  c[94].assign(1, '1');
  // The two codes give different names, SIP and CTI/JTAPI, so a mix-up of the incoming and
  // outgoing protocol would show.
  c[96].assign(1, '3');
  auto r = std::make_shared<CdrDataStruct>();
  // The record is filled by parsing a line, not by setting members, so the tests also cover which
  // column each property is read from.
  r->ProcessRawCdrData(Join(c));
  return r;
}

// A record as a Unified CM cluster writes it for an answered call.
std::shared_ptr<CdrDataStruct> RealRecord() {
  // Columns that are not in the list stay empty: 103 to 113 and 117 to 128. The times in 4, 47 and
  // 48 are added at the end by TimedColumns.
  std::vector<std::string> c(133);
  // Addresses are numbers with the first octet in the lowest byte. 336242880 is 0x140AA8C0, so its
  // bytes from the lowest up are 192, 168, 10 and 20; 504627466 is 0x1E14010A, which reads
  // 10.1.20.30.
  const std::pair<int, const char*> set[] = {
      {0, "1"},
      {1, "2"},
      {2, "1234567"},
      {3, "41234567"},
      {5, "2"},
      {6, "0"},
      {7, "336242880"},
      {8, "4085551001"},
      {9, "alice"},
      {10, "0"},
      {11, "16"},
      {12, "4"},
      {13, "336242880"},
      {14, "24580"},
      {15, "4"},
      {16, "20"},
      {17, "0"},
      {18, "103"},
      {19, "384"},
      {20, "3"},
      {21, "336242880"},
      {22, "24582"},
      {23, "0"},
      {24, "0"},
      {25, "41234568"},
      {26, "3"},
      {27, "0"},
      {28, "504627466"},
      {29, "4085552002"},
      {30, "4085552099"},
      {31, "bob"},
      {32, "0"},
      {33, "0"},
      {34, "4"},
      {35, "504627466"},
      {36, "16384"},
      {37, "4"},
      {38, "20"},
      {39, "0"},
      {40, "103"},
      {41, "384"},
      {42, "3"},
      {43, "504627466"},
      {44, "16386"},
      {45, "0"},
      {46, "0"},
      {49, "4085552002"},
      {50, "3f2b6a1c-9d4e-4c1a-8f7e-2b5d1e0a9c33"},
      {51, "Internal_PT"},
      {52, "Internal_PT"},
      {53, "Internal_PT"},
      {54, "Internal_PT"},
      {55, "121"},
      {56, "SEP0011223344AA"},
      {57, "SEP0011223344BB"},
      {58, "12"},
      {59, "0"},
      {60, "5"},
      {61, "5"},
      {62, "34"},
      {63, "34"},
      {64, "0"},
      {65, "StandAloneCluster"},
      {66, "0"},
      {67, "Escalated to the help desk"},
      {68, "Sales"},
      {69, "1"},
      {70, "7788"},
      {71, "3"},
      {72, "1"},
      {73, "0"},
      {74, "0"},
      {75, "64"},
      {76, "64"},
      {77, "4321"},
      {78, "+14085551001"},
      {79, "+14085552099"},
      {80, "192.168.10.20"},
      {81, "10.1.20.30"},
      {82, "103"},
      {83, "384"},
      {84, "2"},
      {85, "336242880"},
      {86, "24584"},
      {87, "1"},
      {88, "103"},
      {89, "384"},
      {90, "2"},
      {91, "504627466"},
      {92, "16388"},
      {93, "1"},
      {94, "1"},
      {95, "0000000000A1B2C3-0000000001-0000000042-0000012345"},
      {96, "1"},
      {97, "0000000000A1B2C4-0000000001-0000000043-0000012346"},
      {98, "0"},
      {99, "0"},
      {100, "0"},
      {101, "HuntPT"},
      {102, "4000"},
      {114, "alice@example.com"},
      {115, "bob@example.com"},
      {116, "helpdesk@example.com"},
      {129, "Cisco 8845"},
      {130, "Cisco 8865"},
      {131, "aa8f0e4c00105000a000005c0a8a1402"},
      {132, "bb7f0e4c00105000a000005c0a8a1403"},
  };
  for (const auto& [i, v] : set)
    c[static_cast<size_t>(i)] = v;
  auto r = std::make_shared<CdrDataStruct>();
  r->ProcessRawCdrData(Join(TimedColumns(c)));
  return r;
}

// Runs the record's own decoder, so a match proves that the right column and decoder reach the
// field, not that the decoder's wording is right. The literal texts in the tests cover the
// wording.
QString Expected(const FillRow& row, const CdrDataStruct& r) {
  const std::string_view value = row.property.Of(r);
  return ToQString(row.decoder ? row.decoder(value) : std::string(value));
}

} // namespace

// Each test makes its own windows, so none depends on what another left open. Qt Test runs the
// slots in the order of their declaration.
class CdrDetailWindowTest : public QObject {
  Q_OBJECT

private slots:
  void newWindowHasItsFrameAndEmptyFields() {
    CdrDetailWindow w;
    QCOMPARE(w.windowTitle(), QString("CDR Details"));
    QCOMPARE(w.width(), 1024);
    QCOMPARE(w.height(), 768);
    // Equal minimum and maximum widths fix the width at 1024. The height stays free, and the
    // scroll bar test makes use of that.
    QCOMPARE(w.minimumWidth(), 1024);
    QCOMPARE(w.maximumWidth(), 1024);
    QCOMPARE(w.menuBar()->objectName(), QString("MenuBarOnlyCopy"));
    QCOMPARE(w.ScrollBar1()->value(), 0);
    QCOMPARE(w.CdrDetailCanvas()->y(), 0);
    const auto fields = w.CdrDetailCanvas()->findChildren<QLineEdit*>();
    // As many fields as kFillRows has rows, and below as many labels as fields.
    QCOMPARE(fields.size(), 102);
    for (QLineEdit* f : fields) {
      QVERIFY2(f->isReadOnly(), qPrintable(f->objectName()));
      QVERIFY2(f->text().isEmpty(), qPrintable(f->objectName()));
    }
    QCOMPARE(w.CdrDetailCanvas()->findChildren<QLabel*>().size(), 102);
    // Tab runs from field to field in the panels' order, then to the bar.
    const auto order = sorvane::CdrDetailLayout::FocusOrder();
    QWidget* at = w.Field(order.front());
    // Runs one step past the last index: that step leaves the last field and has to land on the
    // scroll bar.
    for (size_t i = 1; i <= order.size(); ++i) {
      QWidget* next = at->nextInFocusChain();
      // The focus chain links all widgets of the window, also those that Tab passes over, so these
      // are skipped. The chain is a ring, and the walk ends because the fields and the bar take
      // Tab.
      while (!(next->focusPolicy() & Qt::TabFocus))
        next = next->nextInFocusChain();
      // The casts give both branches the same type, which the conditional operator needs here.
      QWidget* wanted = i < order.size() ? static_cast<QWidget*>(w.Field(order[i]))
                                         : static_cast<QWidget*>(w.ScrollBar1());
      QVERIFY2(next == wanted, qPrintable(at->objectName() + " -> " + next->objectName()));
      at = next;
    }
    QCOMPARE(w.CdrDetailCanvas()->findChildren<QGroupBox*>().size(), 8);
  }

  void fillShowsEachRecordPropertyInItsField() {
    const auto r = DistinctRecord();
    // A record without a connect time shows "n/a" in that field, so make sure first that this one
    // has a time.
    QVERIFY(r->dateTimeConnectFormatted.size() > 0);
    CdrDetailWindow w;
    w.AddData(r.get());
    // The window has 102 fields too, so a field added there without a row here shows up as a
    // difference in the counts.
    QCOMPARE(std::size(kFillRows), size_t{102});
    for (const FillRow& row : kFillRows) {
      QLineEdit* f = w.Field(row.field);
      // A failed QVERIFY2 returns from the test, so an unknown name is reported before the pointer
      // is used.
      QVERIFY2(f, row.field);
      QCOMPARE(f->text(), Expected(row, *r));
      // Comparing with Expected() alone would also pass if the parser lost a column and both texts
      // were empty. Every column was given a value, so an empty field is an error.
      QVERIFY2(!f->text().isEmpty(), row.field);
    }
    // Spot checks of the texts the decoders make of these columns.
    QCOMPARE(w.Field("IncomingProtocolID_Text")->text(), QString("SIP"));
    QCOMPARE(w.Field("OutgoingProtocolID_Text")->text(), QString("CTI/JTAPI"));
    // Column 33 holds 1033, a code without a name in the cause table; the decoder keeps the number
    // and adds "Unknown".
    QCOMPARE(w.Field("destCause_value_Text")->text(), QString("(1033) Unknown"));
    QCOMPARE(w.Field("Comment_Text")->text(), QString("1067"));
    QCOMPARE(w.Field("globalCallId_ClusterId_Text")->text(), QString("1065"));
    QCOMPARE(w.Field("callingPartyNumber_uri_Text")->text(), QString("1114"));
  }

  void realRecordShowsDecodedTexts() {
    const auto r = RealRecord();
    CdrDetailWindow w;
    w.AddData(r.get());
    // Column 7 holds 336242880, which the decoder turns into the dotted form.
    QCOMPARE(w.Field("origIpAddr_Text")->text(), QString("192.168.10.20"));
    QCOMPARE(w.Field("destMediaTransportAddress_IP_Text")->text(), QString("10.1.20.30"));
    // Compared with the record's own formatted text, so no fixed date and time is written into the
    // test.
    QCOMPARE(w.Field("dateTimeConnect_Text")->text(),
             ToQString(std::string(r->dateTimeConnectFormatted)));
    // The cause decoder puts the code in front of its text and the payload decoder puts it behind.
    // Only the code's place and value are checked here; the loop below compares the full texts.
    QVERIFY(w.Field("origCause_value_Text")->text().startsWith("(16) "));
    QVERIFY(w.Field("origMediaCap_payloadCapability_Text")->text().endsWith(" (4)"));
    for (const FillRow& row : kFillRows)
      QCOMPARE(w.Field(row.field)->text(), Expected(row, *r));
  }

  void emptyRecordShowsTheTextsForNothing() {
    CdrDataStruct r;
    CdrDetailWindow w;
    // The record was never given a line to parse, so decoders run on empty text and must still
    // produce something to show.
    w.AddData(&r);
    const QStringList ips = {"destIpAddr_Text",
                             "destMediaTransportAddress_IP_Text",
                             "destVideoTransportAddress_IP_Text",
                             "destVideoTransportAddress_IP_Channel2_Text",
                             "origIpAddr_Text",
                             "origMediaTransportAddress_IP_Text",
                             "origVideoTransportAddress_IP_Text",
                             "origVideoTransportAddress_IP_Channel2_Text"};
    const QStringList resolutions = {
        "destVideoCap_Resolution_Text", "destVideoCap_Resolution_Channel2_Text",
        "origVideoCap_Resolution_Text", "origVideoCap_Resolution_Channel2_Text"};
    // Counts the fields that show nothing, to make sure that the last branch was taken as often as
    // expected.
    int stored = 0;
    for (const FillRow& row : kFillRows) {
      const QString name = row.field;
      const QString text = w.Field(row.field)->text();
      // The order of these branches matters. The connect time has no decoder and would otherwise
      // have to be empty like the other stored texts, and the protocol, address and resolution
      // rows have decoders whose texts do not fit the general pattern below them.
      if (name == "dateTimeConnect_Text")
        QCOMPARE(text, QString("n/a"));
      else if (name.endsWith("ProtocolID_Text"))
        QCOMPARE(text, QString("Unknown"));
      else if (ips.contains(name))
        QCOMPARE(text, QString("0.0.0.0"));
      else if (resolutions.contains(name))
        QCOMPARE(text, QString("0"));
      else if (row.decoder)
        QVERIFY2(text.startsWith("() ") || text == "Unknown ()", qPrintable(name + ": " + text));
      else {
        // Origination and disconnect time come here as well: of the three times only the connect
        // time has a text for a missing value.
        QVERIFY2(text.isEmpty(), qPrintable(name));
        ++stored;
      }
    }
    // Of the 102 rows 33 have a decoder and one is the connect time, which leaves 68. The 3 are
    // the URI fields.
    QCOMPARE(stored, 65 + 3);
    // The texts for code 0 of the tables that name it.
    QCOMPARE(w.Field("destCause_value_Text")->text(), QString("() No error"));
    QCOMPARE(w.Field("origRSVPAudioStat_Text")->text(), QString("() No Reservation"));
  }

  void missingRecordOpensNothingAndFillsNothing() {
    // Without a record no window is made, and the caller gets null back.
    QVERIFY(sorvane::ShowCdrDetails(nullptr, nullptr) == nullptr);
    CdrDetailWindow w;
    // Null is accepted here and leaves every field as it was, empty in a new window.
    w.AddData(nullptr);
    for (QLineEdit* f : w.CdrDetailCanvas()->findChildren<QLineEdit*>())
      QVERIFY(f->text().isEmpty());
  }

  void scrollBarSpansTheContentAndReachesBothEndsAtTwoHeights() {
    // 768 is the height a new window has; 420 leaves much more of the content to scroll.
    for (int height : {768, 420}) {
      CdrDetailWindow w;
      // The temporary shared pointer frees the record at the end of this statement, so the window
      // can use the plain pointer only during the call.
      w.AddData(RealRecord().get());
      w.show();
      w.resize(1024, height);
      QVERIFY(QTest::qWaitForWindowExposed(&w));
      // The window system may apply a new size late, and the geometry checks below depend on it.
      QTRY_COMPARE(w.height(), height);
      QWidget* content = w.centralWidget();
      QScrollBar* bar = w.ScrollBar1();
      // The bar spans the content area, no further.
      QCOMPARE(bar->geometry().top(), 0);
      // QRect::bottom() and right() name the last pixel inside the rectangle, hence the - 1.
      QCOMPARE(bar->geometry().bottom(), content->height() - 1);
      QCOMPARE(bar->geometry().right(), content->width() - 1);

      bar->setValue(bar->maximum());
      QWidget* canvas = w.CdrDetailCanvas();
      // At the end of the bar the canvas must have come up far enough to show its last pixel row.
      QVERIFY2(canvas->geometry().bottom() <= content->height() - 1,
               qPrintable(QString::number(height)));
      // It must not overshoot either: less than 10 pixels may stay free below it. One step of the
      // bar moves the canvas by 10 pixels, so a larger gap would mean a needless step.
      QVERIFY(canvas->geometry().bottom() > content->height() - 1 - 10);
      // The lowest fields of both panels are in view.
      for (const char* name : {"origPrecedenceLevel_Text", "destPrecedenceLevel_Text"}) {
        // A field's own position is relative to its parent, so it is mapped to the content area
        // before the two rectangles are compared.
        const QRect r(w.Field(name)->mapTo(content, QPoint(0, 0)), w.Field(name)->size());
        QVERIFY2(content->rect().contains(r), name);
      }
      bar->setValue(bar->minimum());
      QCOMPARE(canvas->y(), 0);
      // Back at the start, the first field stands 22 pixels below the top, so the way down and up
      // leaves no offset behind.
      QCOMPARE(w.Field("globalCallID_callManagerId_Text")->mapTo(content, QPoint(0, 0)).y(), 22);
    }
  }

  void wheelTurnedTowardTheUserScrollsDown() {
    CdrDetailWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QScrollBar* bar = w.ScrollBar1();
    // Starts away from the upper end, so that turning in either direction can move the bar.
    bar->setValue(10);
    // A field passes the wheel on to its window, which scrolls.
    QWidget* target = &w;
    // Sends a wheel event with an angle of `dy` straight to `at`. Qt counts 120 for one notch of a
    // usual wheel, negative when it turns toward the user.
    auto turn = [&](QWidget* at, int dy) {
      QWheelEvent e(QPointF(5, 5), at->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, dy),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(at, &e);
    };
    // Three notches move the bar three steps, from 10 to 13, and the canvas then stands at 13
    // times 10 pixels above its start.
    turn(target, -3 * 120);
    QCOMPARE(bar->value(), 13);
    QCOMPARE(w.CdrDetailCanvas()->y(), -130);
    turn(target, 120);
    QCOMPARE(bar->value(), 12);
    turn(bar, -120); // the bar turns like the rest of the window
    QCOMPARE(bar->value(), 13);
    // Half a notch moves nothing yet but is remembered: the second half completes it, and the bar
    // goes from 13 to 14. Fine-grained wheels and touchpads send such small angles.
    turn(target, -60);
    QCOMPARE(bar->value(), 13);
    turn(target, -60);
    QCOMPARE(bar->value(), 14);
  }

  void ctrlWClosesOnlyThisWindow() {
    // A QPointer turns null when its object is deleted, so the test can see a closed window go
    // without touching freed memory.
    QPointer<CdrDetailWindow> first = sorvane::ShowCdrDetails(RealRecord(), nullptr);
    QPointer<CdrDetailWindow> second = sorvane::ShowCdrDetails(RealRecord(), nullptr);
    QVERIFY(first && second);
    second->activateWindow();
    // Activation comes from the window system and may take a while; the shortcut is meant for the
    // active window.
    QVERIFY(QTest::qWaitForWindowActive(second));
    QLineEdit* field = second->Field("callingPartyNumber_Text");
    // The key goes to a field, not to the window itself, to show that a focused field does not
    // swallow the shortcut.
    field->setFocus();
    QTest::keyClick(field, Qt::Key_W, Qt::ControlModifier);
    // The window may be deleted only once the event loop runs again, so this polls.
    QTRY_VERIFY(second.isNull());
    QVERIFY(first && first->isVisible());
    QCOMPARE(first->Field("callingPartyNumber_Text")->text(), QString("4085551001"));
    // Closes the other window through the menu command, so both ways of closing are covered and no
    // window is left over for the next test.
    QVERIFY(sorvane::SorvaneMenuBar::RunCommand(first, sorvane::ApplicationRouter(), "FileClose"));
    QTRY_VERIFY(first.isNull());
  }

  void editMenuCopiesTheFocusedField() {
    CdrDetailWindow w;
    w.AddData(RealRecord().get());
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QLineEdit* field = w.Field("origDeviceName_Text");
    field->setFocus();
    // The edit commands act on the field with the focus, so wait until it really has it.
    QTRY_VERIFY(field->hasFocus());
    // Gives null if the window's menu bar is of another class, which the next line reports.
    auto* bar = qobject_cast<sorvane::SorvaneMenuBar*>(w.menuBar());
    QVERIFY(bar);
    for (const char* item : {"FileClose", "EditCopy", "EditSelectAll"})
      QVERIFY2(bar->Item(item) && bar->Item(item)->isEnabled(), item);
    // Text left from earlier could otherwise make the comparison below pass.
    QApplication::clipboard()->clear();
    // Copy takes the selected text only, so the whole field is selected first.
    QVERIFY(sorvane::SorvaneMenuBar::RunCommand(&w, sorvane::ApplicationRouter(), "EditSelectAll"));
    QVERIFY(sorvane::SorvaneMenuBar::RunCommand(&w, sorvane::ApplicationRouter(), "EditCopy"));
    QCOMPARE(QApplication::clipboard()->text(), QString("SEP0011223344AA"));
    // Typing changes nothing.
    QTest::keyClicks(field, "x");
    QCOMPARE(field->text(), QString("SEP0011223344AA"));
  }

  void captionsTooLongForTheFontAreCutAndShownInFullAsTooltip() {
    const QFont normal = QApplication::font();
    QFont big = normal;
    // Large enough that some captions no longer fit their labels: 10 points become 16.
    big.setPointSizeF(normal.pointSizeF() * 1.6);
    // Set before the window is made, as the captions are cut to fit the font while it is being
    // built.
    QApplication::setFont(big);
    {
      // The inner block ends the window's life before the normal font is put back, so the window
      // never sees that change.
      CdrDetailWindow w;
      auto* single = w.CdrDetailCanvas()->findChild<QLabel*>("callingPartyUnicodeLoginUserID");
      auto* tipped = w.CdrDetailCanvas()->findChild<QLabel*>("origIpv4v6Addr");
      auto* multi = w.CdrDetailCanvas()->findChild<QLabel*>("origCalledPartyRedirectOnBehalfOf");
      QVERIFY(single && tipped && multi);
      // 0x2026 is the ellipsis character that marks a caption as cut.
      QVERIFY(single->text().endsWith(QChar(0x2026)));
      QCOMPARE(single->toolTip(), QString("Calling Party User ID"));
      QVERIFY(tipped->text().endsWith(QChar(0x2026)));
      // This label has a help text of its own. The full caption goes in front of it, set off by an
      // empty line, so neither is lost.
      QVERIFY(tipped->toolTip().startsWith("IPv4/v6 IP Address\n\nThe IPv4 or IPv6"));
      // A caption of several lines may have the ellipsis anywhere, so this does not ask for it at
      // the end.
      QVERIFY(multi->text().contains(QChar(0x2026)));
      QCOMPARE(multi->toolTip(), QString("Original Called Party Redirect On Behalf Of"));
      // Only the lines that fit the box are kept.
      const int lines = std::max(1, multi->height() / QFontMetrics(big).lineSpacing());
      // A text with n line breaks has n + 1 lines. A box 40 pixels high with a line spacing of 18
      // holds 2 whole lines; the lower limit of 1 covers a box smaller than one line.
      QVERIFY(multi->text().count('\n') + 1 <= lines);
    }
    QApplication::setFont(normal);
  }

  void captionsFitTheirLabelsOrShowInFullAsTooltip() {
    CdrDetailWindow w;
    for (QLabel* label : w.CdrDetailCanvas()->findChildren<QLabel*>()) {
      const QFontMetrics fm(label->font());
      // Measures the text in the label's width with ample height, so that the height it needs
      // shows in the result instead of being limited by the box.
      const QRect need =
          fm.boundingRect(QRect(0, 0, label->width(), 1000), label->alignment(), label->text());
      // Two pixels of extra height are tolerated, but none in the width.
      QVERIFY2(need.width() <= label->width() && need.height() <= label->height() + 2,
               qPrintable(label->objectName() + ": " + label->text()));
      // A caption may be cut here as well if the application font is wide, but then the tooltip
      // has to be there.
      if (label->text().contains(QChar(0x2026)))
        QVERIFY(!label->toolTip().isEmpty());
    }
    // Optional picture of a filled window for a visual check.
    const QString shot = qEnvironmentVariable("CDR_DETAIL_SCREENSHOT");
    // Runs only when the variable holds a path, so a normal run writes no file.
    if (!shot.isEmpty()) {
      w.AddData(RealRecord().get());
      w.show();
      QVERIFY(QTest::qWaitForWindowExposed(&w));
      QVERIFY(w.grab().save(shot));
      w.ScrollBar1()->setValue(w.ScrollBar1()->maximum());
      // The second picture shows the lower end: out.png is followed by out-bottom.png. The name is
      // changed only where it contains ".png"; any other path would have the second picture
      // written over the first.
      QVERIFY(w.grab().save(QString(shot).replace(".png", "-bottom.png")));
    }
  }
};

} // namespace cdr_detail_window_test

// The .moc include below has to follow the class: it defines the meta-object members that Q_OBJECT
// only declares.
SORVANE_UI_TEST(cdr_detail_window_test, cdr_detail_window_test::CdrDetailWindowTest);
#include "cdr_detail_window_test.moc"
