// What a load needs of the windows: the progress window, modal messages, a
// turn of the event loop, and the windows that receive the result. The Qt
// side implements these; tests use fakes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane {

class MessageList;
class CallList;
struct ContainsMessageType;

// The "Processing Files" window.
class ProgressSink {
public:
  virtual ~ProgressSink() = default;
  virtual void SetTextLine1(std::string_view text) = 0;
  virtual void SetTextLine2(std::string_view text) = 0;
  virtual void SetProgressMaximum(int64_t maximum) = 0;
  virtual void SetProgressValue(int64_t value) = 0;
  virtual void SetTimeRemainingText(std::string_view text) = 0;
  virtual void Show() = 0;    // modal, without waiting
  virtual void Refresh() = 0; // repaint at once
  virtual void Close() = 0;
};

// A progress window that shows nothing: loads without windows.
class NullProgress : public ProgressSink {
public:
  void SetTextLine1(std::string_view) override {}
  void SetTextLine2(std::string_view) override {}
  void SetProgressMaximum(int64_t) override {}
  void SetProgressValue(int64_t) override {}
  void SetTimeRemainingText(std::string_view) override {}
  void Show() override {}
  void Refresh() override {}
  void Close() override {}
};

// The filter window's eight pick lists, in the order they are handed over.
struct FilterPickLists {
  std::vector<std::string> deviceIps;
  std::vector<std::string> callRefs;
  std::vector<std::string> callIds;
  std::vector<std::string> sessionIds;
  std::vector<std::string> fromTags;
  std::vector<std::string> tcpHandles;
  std::vector<std::string> messageNames;
  std::vector<std::string> nodeIds;
};

// The windows that show a load: the main window, the filter window and the
// call-list window.
class LoadTarget {
public:
  virtual ~LoadTarget() = default;
  // A clearing load with a result replaces what is shown: remove the main
  // window's filter lines (refreshing the filter window) and empty the decode pane.
  virtual void ClearShownLoad() = 0;
  // GenerateGraphButton, ExportListButton and ExportDetailsButton.
  virtual void SetLoadButtonsEnabled(bool enabled) = 0;
  virtual void SetNewMessageList(const std::shared_ptr<MessageList>& list,
                                 const std::shared_ptr<ContainsMessageType>& found) = 0;
  // Adds the addresses (or node ids) to the alias map unless present.
  virtual void AddIpList(const std::vector<std::string>& addresses) = 0;
  virtual void UpdateFilterPickLists(const FilterPickLists& lists) = 0;
  virtual void SetNewCallList(const std::shared_ptr<CallList>& calls) = 0;
  // The main window's "Lines Processed: " label.
  virtual void SetLinesProcessedText(std::string_view text) = 0;
  virtual std::string GetLinesProcessedText() const = 0;
  // The main window's full (unfiltered) list; none before a load.
  virtual std::shared_ptr<MessageList> GetAllMessagesMsgList() const = 0;
};

class LoadHost {
public:
  virtual ~LoadHost() = default;
  virtual ProgressSink& Progress() = 0;
  // None while no main window exists.
  virtual LoadTarget* Target() = 0;
  // A modal message with one OK button.
  virtual void ShowMessage(std::string_view text) = 0;
  // Lets the pending window events run once.
  virtual void YieldEvents() = 0;
};

} // namespace sorvane
