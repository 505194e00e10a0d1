// SseDecoder: the incremental Server-Sent-Events line and field state of one stream.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ui/lookup/lookup_stream_event.h"

namespace zendra::ui {

// Turns decoded text, fed in chunks of any size, into dispatched SseEvents. A line ends at
// "\n", "\r\n" or a lone "\r"; a "\r\n" split between two chunks counts as one terminator.
//
//   SseDecoder decoder;
//   std::vector<SseEvent> events;
//   decoder.feed("event: a\ndata: 1\n\n", events);
//   decoder.finish(events);  // dispatches a last event without its closing blank line
class SseDecoder {
 public:
  // Appends the events completed by `chunk` to `out`.
  void feed(std::string_view chunk, std::vector<SseEvent>& out);
  // Ends the input: the text after the last terminator is a final line, then one more dispatch.
  void finish(std::vector<SseEvent>& out);

 private:
  void processLine(std::string_view line, std::vector<SseEvent>& out);
  void dispatch(std::vector<SseEvent>& out);

  std::string partialLine_;     // text of a line whose terminator has not arrived yet
  bool skipLeadingLf_ = false;  // the previous chunk ended with "\r"
  std::string eventName_ = "message";
  std::string data_;      // data lines joined with "\n"
  bool hasData_ = false;  // at least one data line since the last dispatch
};

}  // namespace zendra::ui
