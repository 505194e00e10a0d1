// Hot keys on the desktop: passive key grabs on the root window.
#pragma once

#include <map>
#include <vector>

#include "platform/hot_keys.h"

namespace zendra::platform {

// Each hot key grabs its key with its modifiers four times (alone, with Caps Lock, with Num
// Lock, with both), so it fires whatever the lock keys say. Grabs are checked: when another
// client holds any variant (BadAccess, status 10) every variant is released again and the
// registration fails. After a keyboard mapping change every hot key is grabbed again on the
// key's new X key code. While a grab is active, its key comes as a core key event.
class X11HotKeys : public HotKeys {
 public:
  X11HotKeys();
  ~X11HotKeys() override;

  HotKeyHandlerRef installHandler(PressedHandler handler) override;
  void removeHandler(HotKeyHandlerRef handler) override;
  Result<HotKeyRef, int32_t> registerHotKey(uint16_t keyCode, uint32_t carbonModifiers,
                                            HotKeyId id) override;
  void unregisterHotKey(HotKeyRef ref) override;

 private:
  struct Registration {
    uint16_t keyCode;  // macOS key code
    unsigned int xModifiers;
    unsigned int xKeyCode;  // on the current keyboard mapping
    HotKeyId id;
    bool isDown = false;  // pressed and not yet released: repeats do not fire again
  };
  // Grabs every lock variant; answers 0 or the first X error, with nothing left grabbed.
  int32_t grab(unsigned int xKeyCode, unsigned int xModifiers);
  void ungrab(unsigned int xKeyCode, unsigned int xModifiers);
  void regrabAll();
  void handleCoreEvent(void* event);

  std::map<HotKeyRef, Registration> registrations_;
  std::map<HotKeyHandlerRef, PressedHandler> handlers_;
  uint64_t next_ = 1;
  int coreListener_ = 0;
};

}  // namespace zendra::platform
