// SseDecoder: line splitting and field handling of the Server-Sent-Events format.
#include "ui/lookup/sse_decoder.h"

#include <cstring>

namespace zendra::ui {

void SseDecoder::feed(std::string_view chunk, std::vector<SseEvent>& out) {
  // A "\n" opening this chunk is the second half of a "\r\n" split across chunks, not an empty
  // line that would dispatch. An empty chunk leaves the flag set for the next one.
  if (skipLeadingLf_ && !chunk.empty()) {
    skipLeadingLf_ = false;
    if (chunk.front() == '\n') chunk.remove_prefix(1);
  }
  while (!chunk.empty()) {
    const char* begin = chunk.data();
    const char* end = begin + chunk.size();
    const char* terminator = begin;
    while (terminator != end && *terminator != '\n' && *terminator != '\r') ++terminator;
    // No terminator yet: the rest is kept until a later chunk or finish() completes the line.
    if (terminator == end) {
      partialLine_.append(chunk);
      return;
    }
    std::string_view piece(begin, static_cast<size_t>(terminator - begin));
    // When no earlier fragment is pending, the line is processed straight from the chunk without
    // copying.
    if (partialLine_.empty()) {
      processLine(piece, out);
    } else {
      partialLine_.append(piece);
      processLine(partialLine_, out);
      partialLine_.clear();
    }
    // For "a\r\nb" the terminator is at 1: consumed is 2, the following "\n" makes it 3, leaving
    // "b".
    size_t consumed = static_cast<size_t>(terminator - begin) + 1;
    if (*terminator == '\r') {
      if (terminator + 1 == end)
        skipLeadingLf_ = true;  // the "\n" of a "\r\n" may start the next chunk
      else if (terminator[1] == '\n')
        ++consumed;
    }
    chunk.remove_prefix(consumed);
  }
}

// A final dispatch emits an event whose data was never followed by a blank line.
void SseDecoder::finish(std::vector<SseEvent>& out) {
  if (!partialLine_.empty()) {
    std::string line = std::move(partialLine_);
    partialLine_.clear();
    processLine(line, out);
  }
  skipLeadingLf_ = false;
  dispatch(out);
}

void SseDecoder::processLine(std::string_view line, std::vector<SseEvent>& out) {
  if (line.empty()) {
    dispatch(out);
    return;
  }
  if (line.front() == ':') return;  // comment
  std::string_view field = line;
  std::string_view value;
  if (size_t colon = line.find(':'); colon != std::string_view::npos) {
    field = line.substr(0, colon);
    value = line.substr(colon + 1);
    // Only one leading space is dropped: "data:  x" gives " x".
    if (!value.empty() && value.front() == ' ') value.remove_prefix(1);
  }
  if (field == "event") {
    eventName_.assign(value);
  } else if (field == "data") {
    // Several data lines join with "\n": "data: a" then "data: b" give "a\nb".
    if (hasData_) data_.push_back('\n');
    data_.append(value);
    hasData_ = true;
  }
  // Other fields ("id", "retry", ...) carry nothing a lookup uses.
}

void SseDecoder::dispatch(std::vector<SseEvent>& out) {
  // An event goes out only when a data line came in; the name resets to "message" either way, and
  // data_ is cleared to reset its moved-from state.
  if (hasData_) out.push_back(SseEvent{eventName_, std::move(data_)});
  eventName_.assign("message");
  data_.clear();
  hasData_ = false;
}

}  // namespace zendra::ui
