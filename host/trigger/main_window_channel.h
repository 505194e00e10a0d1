// The `zendra/main_window` channel: the main window's text-focus reports and its calls to
// read, record and reset the lookup shortcut.
#pragma once

#include <memory>

#include "toolkit/binary_messenger.h"
#include "toolkit/method_channel.h"

namespace zendra::host {

class LookupTrigger;

// Registers `zendra/main_window` on the main engine's messenger. The handler holds `trigger`
// weakly and answers "app_unavailable" once it is gone. The caller keeps the channel (the
// delegate's mainWindowMethodChannel); destroying it unregisters the handler.
std::unique_ptr<toolkit::MethodChannel> configureMainWindowChannel(
    toolkit::BinaryMessenger& messenger, LookupTrigger* trigger);

// Dispatches one call: "setTextInputFocused", "getShortcutBinding", "recordShortcut",
// "resetShortcutBinding"; any other name is not implemented.
void handleMainWindowMethodCall(LookupTrigger& trigger, const toolkit::MethodCall& call,
                                toolkit::MethodResult result);

}  // namespace zendra::host
