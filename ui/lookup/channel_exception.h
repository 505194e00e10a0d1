// The App's view of a failed host call: a channel error or a method the host does not implement.
#pragma once

#include <exception>
#include <string>

#include "toolkit/standard_codec.h"
#include "ui/lookup/coded_exception.h"

namespace zendra::ui {

// A channel error answered by the host (code, message; details are always null here).
// Service classes turn it into their own exception types where the product says so.
class ChannelException : public CodedException {
 public:
  ChannelException(std::string code, std::string message)
      : CodedException("ChannelException", std::move(code), std::move(message)) {}
};

// The host answered "not implemented" (no handler for the channel or the method).
class MissingChannelMethod : public std::exception {
 public:
  MissingChannelMethod(const std::string& channel, const std::string& method)
      : text_("No implementation found for method " + method + " on channel " + channel) {}
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  std::string text_;
};

// The success value of `response`; throws ChannelException for an error reply and
// MissingChannelMethod for a not-implemented one.
inline toolkit::EncodableValue successValueOf(const toolkit::MethodResponse& response,
                                              const std::string& channel,
                                              const std::string& method) {
  if (response.isError())
    throw ChannelException(response.methodError().code, response.methodError().message);
  if (response.isNotImplemented()) throw MissingChannelMethod(channel, method);
  return response.value();
}

}  // namespace zendra::ui
