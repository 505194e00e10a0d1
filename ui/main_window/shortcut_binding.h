// The main window's copy of the lookup trigger binding and the errors of the shortcut calls.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "toolkit/encodable_value.h"
#include "ui/lookup/coded_exception.h"

namespace zendra::ui {

// The lookup trigger as the host reports it. Only `displayLabel` is shown; the rest is carried.
struct ShortcutBinding {
  std::string actionId = "lookupTrigger";
  std::string kind = "modifierTap";
  int64_t keyCode = 0;
  int64_t modifiers = 0;
  std::string displayLabel = "Left Option";

  // Reads the binding map. Missing keys take the defaults above; integers are read as is,
  // other numbers truncated toward zero, anything else as 0. Throws RecordTypeError when a text
  // key holds a value that is not text.
  static ShortcutBinding fromMap(const toolkit::EncodableMap& map);
  // The binding shown before the host answers and when it answers null: a tap of Left Option
  // (key code 58).
  static ShortcutBinding defaultBinding();

  toolkit::EncodableMap toMap() const;
  bool operator==(const ShortcutBinding&) const = default;
};

// A shortcut call the host refused, with its code and message.
// Printed "ShortcutException(" + code + ", " + message + ")".
class ShortcutException : public CodedException {
 public:
  ShortcutException(std::string code, std::string message)
      : CodedException("ShortcutException", std::move(code), std::move(message)) {}
};

// The user ended a recording (Escape). Carries nothing.
class ShortcutRecordingCancelled : public std::exception {
 public:
  const char* what() const noexcept override { return "ShortcutRecordingCancelled"; }
};

// The chip's text: "Press keys..." while recording; otherwise the binding's label, with the
// modifier sign appended for the four modifier taps ("Right Control" -> "Right Control ⌃").
std::string lookupShortcutChipLabel(const ShortcutBinding& binding, bool recording);

}  // namespace zendra::ui
