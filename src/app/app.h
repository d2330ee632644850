// The application's parse state: what every trace reader and several
// windows share. One App lives for the run of the program (the Qt
// application object owns it); readers receive it by reference, and tests
// build a fresh one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/ip_addr_description_map.h"
#include "app/preferences.h"
#include "cdr/call_list.h"
#include "cdr/cdr_data_struct.h"
#include "core/debug_log.h"
#include "core/message_list.h"
#include "core/string_list.h"
#include "intake/array_iterator.h"
#include "intake/message_kinds.h"
#include "parsers/ios/ios_maps.h"
#include "protocols/q931/h323_maps.h"
#include "protocols/sccp_mgcp/pending_transaction_list.h"
#include "protocols/sip/sip_maps.h"

namespace sorvane {

// Decodes one Facility element (a line of hex digits) with the qsigtool
// helper. The application installs one while the helper runs.
class QsigDecoder {
 public:
  virtual ~QsigDecoder() = default;
  virtual std::string RunQsigtoolDecode(std::string_view hexLine) = 0;
};

class LoadHost;
struct FolderLoadOptions;

class App {
 public:
  App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // --- version record ---
  static constexpr int64_t MajorVersion = 15;
  static constexpr int64_t MinorVersion = 0;
  static constexpr int64_t BugVersion = 3;
  static constexpr int64_t NonReleaseVersion = 10;
  static constexpr std::string_view ShortVersion = "15.0.3";

  // --- preferences ---
  // The start-up's preference steps: a fresh store loaded from the folder
  // "Sorvane" under `appDataFolder`, every key that is missing or cannot be
  // read given its default in memory (nothing is saved). A file that cannot
  // be read is logged and left as it was; the program runs on the defaults.
  void LoadPreferences(const std::filesystem::path& appDataFolder);
  // "hours:minutes" to seconds east of Greenwich; the minutes take the sign
  // of the hours ("-03:30" is -12600). Fewer than two parts give 0.
  static int64_t FindUtcOffsetSeconds(std::string_view text);

  // --- diagnostics ---
  // Appends the text as one row of the debug log, unchanged.
  void LogDebug(std::string_view text) { debugLog.Append(text); }
  // The internal failure report: takes the text and does nothing.
  static void DebugMsgBox(std::string_view) {}

  // --- conversion helpers ---
  static std::string intelToDecimal(std::string_view hex);
  static std::string intelToDecimalReverse(std::string_view hex);
  static std::string BinaryStringToIpString(std::string_view bytes);
  static std::string formatHex(int64_t value);
  // Fills `out` so that its last index is len/2; element 0 unused.
  static void createHexArray(std::string_view hex, std::vector<int64_t>& out);
  static std::string CallRefValueToString(int64_t value);

  // --- Unified CM line helpers ---
  // Device address of a trace line: its "<IP::" tag, else the second "^" part
  // of its last "|" field; empty when none.
  static std::string FindIpAddr(std::string_view line);
  // Device name of a trace line: its "<DEV::" tag (any case), else the third
  // "^" part of its last "|" field; empty when none.
  static std::string FindDeviceName(std::string_view line);
  // The helpers below are in src/parsers/cucm/sdi_line.cpp.
  // "H225" when the text holds "H225" in any case, else "Q931".
  static std::string_view FindProtocol(std::string_view text);
  // True when the SDI line ends a multi-line message (its trailer of tags).
  static bool FoundEndOfMessage(std::string_view line);
  // Local milliseconds from 1904 of the time stamp that begins an SDI line.
  static int64_t GetTimestamp(std::string_view line);
  // The H.245 address that an H.225 dump announces after "h245Address ipAddress :".
  static H245TransportIpPort ExtractH245Address(std::string_view dump);
  // The Q.931 message name of an H.225 UUIE name ("setup" -> "SETUP"), else "UNKNOWN".
  static std::string_view H225UuieNameToMessageName(std::string_view uuieName);

  // --- parse state ---
  std::shared_ptr<MessageList> msgList;
  std::shared_ptr<MessageList> h225msgList;
  std::shared_ptr<CallList> parseCallList;
  std::shared_ptr<PendingTransactionList> pendingMGCPTransactions;
  std::shared_ptr<containsMessageType> messageTypesFound;
  std::shared_ptr<IosGuidList> iosGuidList;
  int64_t linesProcessed = 0;
  std::unordered_map<std::string, std::string, NoCaseHash, NoCaseEqual> callingEnvironment;

  // The eight pick lists: created once, never emptied.
  StringList msgDeviceIpList;
  StringList msgCallRefList;
  StringList msgFromTagList;
  StringList msgTcpHandleList;
  StringList msgMessageNameList;
  StringList msgNodeIdList;
  StringList msgCallIdList;
  StringList msgSessionIdList;

  // Correlation stores.
  H245PidIpPortMap h245pidToTransportMap;
  H245IpPortH225MessageMap h245TransportToH225MessageMap;
  H225ConferenceIdToCallRefMap h225ConfIdToCallRefMap;
  SipAnalysisIdToCallIdMap sipAnalysisIdToCallId;
  SipCiscoGuidToCallIdMap sipCiscoGuidToCallId;
  IosCorrelationIdToSipCallIdMap iosCorrelationIdToSipCallid;
  IosTempCdrData tempIosCdrData;
  SipSessionMapData sipSessionData;

  // Working fields of the Unified CM readers.
  bool currentDirection = false;
  std::string currentGwIP;
  std::string currentIsdnData;
  std::string currentProtocol;

  bool qsigtoolAvailable = false;
  QsigDecoder* qsigDecoder = nullptr;
  // The helper's decode of a Facility element; empty when the helper is not available.
  std::string RunQsigtoolDecode(std::string_view hexLine) {
    return qsigtoolAvailable && qsigDecoder ? qsigDecoder->RunQsigtoolDecode(hexLine)
                                            : std::string();
  }
  std::vector<std::string> cliArgs;

  // --- trace intake (src/intake) ---
  // Reads the file and decides its kind (-1 unreadable, 0 unknown); the
  // lines, at the first line, for every file read as text.
  std::optional<arrayIterator> DetermineFileType(const std::filesystem::path& file,
                                                 int64_t& kind);
  // Runs the reader of `kind` on the file; gives the kind back.
  int64_t ParseFile(const SourceFileRef& file, const messagesToRead& switches,
                    arrayIterator* lines, int64_t kind);
  // One load of the files: replacing the current one, or added to it.
  void ParseFiles(const std::vector<std::filesystem::path>& files, bool clearFirst);
  // The load of a chosen folder with the selection dialog's choices.
  void DoFileOpenFolder(const std::filesystem::path& folder, const FolderLoadOptions& options);
  // The windows' side of a load (none: loads run without windows).
  LoadHost* loadHost = nullptr;
  bool loadInProgress = false;

  // The main window's address descriptions (aliases). Kept here, for the
  // life of the program, so that the readers reach it without a window.
  IpAddrDescriptionMap deviceAliasList;

  Preferences prefs;
  DebugLog debugLog;

  // Creates a message list bound to this App (it feeds the pick lists).
  std::shared_ptr<MessageList> NewMessageList() { return std::make_shared<MessageList>(this); }
};

namespace Globals {
// True when `text` begins with `prefix`, letter case ignored.
bool StrBeginsWith(std::string_view text, std::string_view prefix);
}  // namespace Globals

}  // namespace sorvane
