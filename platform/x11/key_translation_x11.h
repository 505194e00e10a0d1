// X11 keysyms and modifier state to macOS virtual key codes and AppKit modifier flags.
#pragma once

#include <cstdint>
#include <optional>

namespace zendra::platform::x11 {

// The macOS key code of a keysym by the US table: letters and shifted symbols map to their key
// (XK_K and XK_k -> 40, XK_exclam -> 18), Alt_L/Meta_L 58, Alt_R/Meta_R/ISO_Level3_Shift 61,
// Control_L 59, Control_R 62, Shift_L 56, Shift_R 60, Super_L 55, Super_R 54, Caps_Lock 57,
// BackSpace 51, Delete 117, F1-F19, arrows... Nothing for a keysym without a macOS key.
std::optional<uint16_t> macKeyCodeFromKeysym(unsigned long keysym);

// The unshifted keysym of a macOS key code, for grabbing; nothing when there is none.
std::optional<unsigned long> keysymFromMacKeyCode(uint16_t keyCode);

// AppKit flags of an X modifier state: Shift, Lock -> Caps Lock, Control, Mod1 (Alt) and Mod5
// (ISO_Level3_Shift) -> Option, Mod4 (Super) -> Command. Mod2 (Num Lock) and Mod3 are dropped.
uint64_t modifierFlagsFromXState(unsigned int state);

// The X modifier mask of a Carbon mask (Command 0x100 -> Mod4, Shift 0x200 -> Shift, Option
// 0x800 -> Mod1, Control 0x1000 -> Control). Other bits are ignored.
unsigned int xModifiersFromCarbon(uint32_t carbonModifiers);

// The AppKit flag a modifier key code sets (Option for 58 and 61, ...); 0 for other keys.
// Caps Lock (57) answers kCapsLockFlag.
uint64_t modifierFlagOfKeyCode(uint16_t keyCode);

}  // namespace zendra::platform::x11
