// X11 keysyms and modifier state to macOS virtual key codes and AppKit modifier flags.
#include "platform/x11/key_translation_x11.h"

#include <X11/X.h>
#include <X11/keysym.h>

#include <unordered_map>

#include "platform/input_event.h"

namespace zendra::platform::x11 {
namespace {

// One row of kTable: an X keysym and the macOS key code of the key that produces it. Several rows
// may share a key code, such as XK_1 and XK_exclam, which are both 18.
struct Entry {
  unsigned long keysym;
  uint16_t keyCode;
};

// Keysyms of the US ANSI layout with the macOS code of their key. The first entry of each key
// code is its unshifted keysym, the one used for grabbing.
constexpr Entry kTable[] = {
    {XK_a, 0},
    {XK_s, 1},
    {XK_d, 2},
    {XK_f, 3},
    {XK_h, 4},
    {XK_g, 5},
    {XK_z, 6},
    {XK_x, 7},
    {XK_c, 8},
    {XK_v, 9},
    {XK_b, 11},
    {XK_q, 12},
    {XK_w, 13},
    {XK_e, 14},
    {XK_r, 15},
    {XK_y, 16},
    {XK_t, 17},
    {XK_o, 31},
    {XK_u, 32},
    {XK_i, 34},
    {XK_p, 35},
    {XK_l, 37},
    {XK_j, 38},
    {XK_k, 40},
    {XK_n, 45},
    {XK_m, 46},
    {XK_1, 18},
    {XK_2, 19},
    {XK_3, 20},
    {XK_4, 21},
    {XK_6, 22},
    {XK_5, 23},
    {XK_9, 25},
    {XK_7, 26},
    {XK_8, 28},
    {XK_0, 29},
    {XK_equal, 24},
    {XK_minus, 27},
    {XK_bracketright, 30},
    {XK_bracketleft, 33},
    {XK_apostrophe, 39},
    {XK_semicolon, 41},
    {XK_backslash, 42},
    {XK_comma, 43},
    {XK_slash, 44},
    {XK_period, 47},
    {XK_grave, 50},
    {XK_Return, 36},
    {XK_Tab, 48},
    {XK_space, 49},
    {XK_BackSpace, 51},
    {XK_Escape, 53},
    {XK_Delete, 117},
    {XK_KP_Enter, 76},
    {XK_Help, 114},
    {XK_Insert, 114},
    {XK_Home, 115},
    {XK_Prior, 116},
    {XK_End, 119},
    {XK_Next, 121},
    {XK_F1, 122},
    {XK_F2, 120},
    {XK_F3, 99},
    {XK_F4, 118},
    {XK_F5, 96},
    {XK_F6, 97},
    {XK_F7, 98},
    {XK_F8, 100},
    {XK_F9, 101},
    {XK_F10, 109},
    {XK_F11, 103},
    {XK_F12, 111},
    {XK_F13, 105},
    {XK_F14, 107},
    {XK_F15, 113},
    {XK_F16, 106},
    {XK_F17, 64},
    {XK_F18, 79},
    {XK_F19, 80},
    {XK_Left, 123},
    {XK_Right, 124},
    {XK_Down, 125},
    {XK_Up, 126},
    // Modifiers: Option = Alt, Control = Ctrl, Command = Super.
    {XK_Alt_L, 58},
    {XK_Meta_L, 58},
    {XK_Alt_R, 61},
    {XK_Meta_R, 61},
    {XK_ISO_Level3_Shift, 61},
    {XK_Control_L, 59},
    {XK_Control_R, 62},
    {XK_Shift_L, 56},
    {XK_Shift_R, 60},
    {XK_Super_L, 55},
    {XK_Super_R, 54},
    {XK_Caps_Lock, 57},
    // Keysyms a shifted key or another level reports, mapped to the same key.
    {XK_exclam, 18},
    {XK_at, 19},
    {XK_numbersign, 20},
    {XK_dollar, 21},
    {XK_asciicircum, 22},
    {XK_percent, 23},
    {XK_parenleft, 25},
    {XK_ampersand, 26},
    {XK_asterisk, 28},
    {XK_parenright, 29},
    {XK_plus, 24},
    {XK_underscore, 27},
    {XK_braceright, 30},
    {XK_braceleft, 33},
    {XK_quotedbl, 39},
    {XK_colon, 41},
    {XK_bar, 42},
    {XK_less, 43},
    {XK_question, 44},
    {XK_greater, 47},
    {XK_asciitilde, 50},
    {XK_ISO_Left_Tab, 48},
    {XK_KP_Delete, 117},
};

// Builds the keysym index once, on first use, from kTable; emplace keeps the first entry of a
// keysym and ignores any later one. Lookups then cost one hash probe.
const std::unordered_map<unsigned long, uint16_t>& byKeysym() {
  static const std::unordered_map<unsigned long, uint16_t> map = [] {
    std::unordered_map<unsigned long, uint16_t> m;
    for (const Entry& e : kTable) m.emplace(e.keysym, e.keyCode);
    return m;
  }();
  return map;
}

}  // namespace

// Only the ASCII capitals are folded. XK_K becomes XK_k before lookup and answers 40. A keysym
// missing from kTable, such as a non-ASCII capital or a keypad digit, answers nothing.
std::optional<uint16_t> macKeyCodeFromKeysym(unsigned long keysym) {
  // Upper-case letters are the shifted letter keys.
  if (keysym >= XK_A && keysym <= XK_Z) keysym += XK_a - XK_A;
  auto it = byKeysym().find(keysym);
  // Both calls return the same static map, so comparing against its end() is valid.
  if (it == byKeysym().end()) return std::nullopt;
  return it->second;
}

// Scans kTable in order, so the first row of a code wins. For example, 18 gives XK_1 rather than
// XK_exclam, 58 gives XK_Alt_L and 114 gives XK_Help. A code with no row, such as 10, gives
// nothing.
std::optional<unsigned long> keysymFromMacKeyCode(uint16_t keyCode) {
  for (const Entry& e : kTable)
    if (e.keyCode == keyCode) return e.keysym;
  return std::nullopt;
}

// Each X mask bit is tested on its own. For example, ShiftMask|Mod2Mask (Shift with Num Lock)
// yields kShiftFlag alone. Mod1 and Mod5 together still set only kOptionFlag.
uint64_t modifierFlagsFromXState(unsigned int state) {
  uint64_t flags = 0;
  if (state & ShiftMask) flags |= kShiftFlag;
  if (state & LockMask) flags |= kCapsLockFlag;
  if (state & ControlMask) flags |= kControlFlag;
  if (state & (Mod1Mask | Mod5Mask)) flags |= kOptionFlag;
  if (state & Mod4Mask) flags |= kCommandFlag;
  return flags;
}

// Worked example: 0x0300 (Command and Shift) gives Mod4Mask|ShiftMask. The remaining Carbon bits,
// including 0x0400, add nothing.
unsigned int xModifiersFromCarbon(uint32_t carbon) {
  unsigned int mods = 0;
  if (carbon & 0x0100) mods |= Mod4Mask;
  if (carbon & 0x0200) mods |= ShiftMask;
  if (carbon & 0x0800) mods |= Mod1Mask;
  if (carbon & 0x1000) mods |= ControlMask;
  return mods;
}

// Answers the flag for each modifier key code that kTable lists. If a modifier row is added there,
// it must be added here too, or its key reports no flag.
uint64_t modifierFlagOfKeyCode(uint16_t keyCode) {
  switch (keyCode) {
    case 58:
    case 61: return kOptionFlag;
    case 59:
    case 62: return kControlFlag;
    case 56:
    case 60: return kShiftFlag;
    case 55:
    case 54: return kCommandFlag;
    case 57: return kCapsLockFlag;
    default: return 0;
  }
}

}  // namespace zendra::platform::x11
