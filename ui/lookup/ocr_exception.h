// OcrException: the error of the lookup path, carrying one code.
#pragma once

#include <exception>
#include <string>

namespace zendra::ui {

// Raised by the lookup records, the lookup client and the overlay service. Its printed form
// (what()) is "OcrException(" + code + ")".
//
//   throw OcrException("unauthenticated");
class OcrException : public std::exception {
 public:
  explicit OcrException(std::string code)
      : code_(std::move(code)), text_("OcrException(" + code_ + ")") {}

  const std::string& code() const { return code_; }
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  std::string code_;
  std::string text_;
};

}  // namespace zendra::ui
