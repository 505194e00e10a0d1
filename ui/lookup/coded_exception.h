// CodedException: the base of the UI's named exceptions that carry a host's code and message.
#pragma once

#include <exception>
#include <string>
#include <utility>

namespace zendra::ui {

// A host refusal carried inside the UI. Printed (what()) as "<type>(" + code + ", " + message
// + ")"; the screens show message() and decide by code().
class CodedException : public std::exception {
 public:
  const std::string& code() const { return code_; }
  const std::string& message() const { return message_; }
  const char* what() const noexcept override { return printed_.c_str(); }

 protected:
  CodedException(const char* typeName, std::string code, std::string message)
      : code_(std::move(code)),
        message_(std::move(message)),
        printed_(std::string(typeName) + "(" + code_ + ", " + message_ + ")") {}

 private:
  std::string code_;
  std::string message_;
  std::string printed_;
};

}  // namespace zendra::ui
