// ShortcutDisplay: the US key-label table and the label rules.
#include "host/trigger/shortcut_display.h"

#include <map>

#include "host/trigger/shortcut_binding.h"

namespace zendra::host {
namespace {

const std::map<uint16_t, std::string>& keyLabels() {
  // Built once, on first use, and shared by keyLabel and labelledKeyCodes, and through them by
  // ShortcutValidator. Adding an entry here therefore also makes that key bindable as the main key
  // of a combination. Codes follow key positions, not label order: 22 is "6" and 23 is "5".
  static const std::map<uint16_t, std::string> labels{
      // Letters
      {0, "A"},
      {1, "S"},
      {2, "D"},
      {3, "F"},
      {4, "H"},
      {5, "G"},
      {6, "Z"},
      {7, "X"},
      {8, "C"},
      {9, "V"},
      {11, "B"},
      {12, "Q"},
      {13, "W"},
      {14, "E"},
      {15, "R"},
      {16, "Y"},
      {17, "T"},
      {31, "O"},
      {32, "U"},
      {34, "I"},
      {35, "P"},
      {37, "L"},
      {38, "J"},
      {40, "K"},
      {45, "N"},
      {46, "M"},
      // Digits
      {18, "1"},
      {19, "2"},
      {20, "3"},
      {21, "4"},
      {22, "6"},
      {23, "5"},
      {25, "9"},
      {26, "7"},
      {28, "8"},
      {29, "0"},
      // Punctuation
      {24, "="},
      {27, "-"},
      {30, "]"},
      {33, "["},
      {39, "'"},
      {41, ";"},
      {42, "\\"},
      {43, ","},
      {44, "/"},
      {47, "."},
      {50, "`"},
      // Named keys
      {36, "Return"},
      {48, "Tab"},
      {49, "Space"},
      {51, "Delete"},
      {53, "Esc"},
      {117, "Forward Delete"},
      // Function keys
      {122, "F1"},
      {120, "F2"},
      {99, "F3"},
      {118, "F4"},
      {96, "F5"},
      {97, "F6"},
      {98, "F7"},
      {100, "F8"},
      {101, "F9"},
      {109, "F10"},
      {103, "F11"},
      {111, "F12"},
      {105, "F13"},
      {107, "F14"},
      {113, "F15"},
      {106, "F16"},
      {64, "F17"},
      {79, "F18"},
      {80, "F19"},
      // Arrows
      {123, "←"},
      {124, "→"},
      {125, "↓"},
      {126, "↑"},
  };
  // The reference stays valid for the rest of the program, since the map is a function-local
  // static.
  return labels;
}

}  // namespace

std::string ShortcutDisplay::keyLabel(uint16_t keyCode) {
  const auto& labels = keyLabels();
  auto it = labels.find(keyCode);
  // A hit returns the stored label. A miss falls through to a label built from the decimal code.
  if (it != labels.end()) return it->second;
  return "Key " + std::to_string(keyCode);
}

std::string ShortcutDisplay::keyComboLabel(uint16_t keyCode, uint32_t modifiers) {
  // Command, Shift, Option, Control: the product's own order, not the menu order.
  std::string label;
  // Each bit is tested on its own, so the output order is fixed whatever the input. Mask 0x1900
  // (Control, Option, Command) prints ⌘⌥⌃, bits outside these four are ignored, and mask 0 yields
  // the key label alone.
  if (modifiers & kCmdKey) label += "⌘";
  if (modifiers & kShiftKey) label += "⇧";
  if (modifiers & kOptionKey) label += "⌥";
  if (modifiers & kControlKey) label += "⌃";
  return label + keyLabel(keyCode);
}

std::string ShortcutDisplay::modifierTapLabel(uint16_t keyCode) {
  // Only the four tap keys have names. Any other code, such as the main key of a combination, gets
  // the fallback.
  switch (keyCode) {
    case 58: return "Left Option";
    case 59: return "Left Control";
    case 61: return "Right Option";
    case 62: return "Right Control";
    default: return "Unknown Shortcut";
  }
}

std::set<uint16_t> ShortcutDisplay::labelledKeyCodes() {
  std::set<uint16_t> codes;
  // Collects the table's keys. Each call builds a fresh set; ShortcutValidator calls this once and
  // caches the result.
  for (const auto& [code, label] : keyLabels()) codes.insert(code);
  return codes;
}

}  // namespace zendra::host
