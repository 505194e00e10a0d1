// The `zendra/main_window` channel.
#include "host/trigger/main_window_channel.h"

#include <QPointer>

#include "host/trigger/lookup_trigger.h"

namespace zendra::host {

using toolkit::EncodableValue;

namespace {

// The three shortcut methods take {"actionId": "lookupTrigger"}; anything else is unsupported.
bool hasSupportedActionId(const EncodableValue& arguments) {
  // A missing key, a value that is not a string and an unknown id all fail the same way, and the
  // caller answers each with bad_arguments.
  const EncodableValue* id = arguments.find("actionId");
  const std::string* text = id ? id->getIf<std::string>() : nullptr;
  return text && *text == kLookupTriggerActionId;
}

}  // namespace

std::unique_ptr<toolkit::MethodChannel> configureMainWindowChannel(
    toolkit::BinaryMessenger& messenger, LookupTrigger* trigger) {
  auto channel = std::make_unique<toolkit::MethodChannel>(messenger, "zendra/main_window");
  // The handler holds the trigger only through a QPointer. A call that arrives after the trigger
  // is destroyed gets app_unavailable and never touches freed memory.
  QPointer<LookupTrigger> weak(trigger);
  channel->setMethodCallHandler(
      [weak](const toolkit::MethodCall& call, toolkit::MethodResult result) {
        if (!weak) {
          result.error("app_unavailable", "Application delegate is unavailable");
          return;
        }
        handleMainWindowMethodCall(*weak, call, std::move(result));
      });
  return channel;
}

void handleMainWindowMethodCall(LookupTrigger& trigger, const toolkit::MethodCall& call,
                                toolkit::MethodResult result) {
  const std::string& method = call.method;
  if (method == "setTextInputFocused") {
    // The focused key must hold a bool. A missing key or any other type is rejected without
    // touching the trigger.
    const EncodableValue* focused = call.arguments.find("focused");
    const bool* value = focused ? focused->getIf<bool>() : nullptr;
    if (!value) {
      result.error("bad_arguments", "setTextInputFocused requires a focused boolean");
      return;
    }
    trigger.setMainWindowTextInputFocused(*value);
    result.success();
  } else if (method == "getShortcutBinding") {
    if (!hasSupportedActionId(call.arguments)) {
      result.error("bad_arguments", "getShortcutBinding requires a supported actionId");
      return;
    }
    // This answers the binding held in memory, which matches the store only after
    // loadLookupShortcutBinding has run.
    result.success(trigger.lookupShortcutBinding().toMap());
  } else if (method == "recordShortcut") {
    if (!hasSupportedActionId(call.arguments)) {
      result.error("bad_arguments", "recordShortcut requires a supported actionId");
      return;
    }
    // The result moves into the recording and is answered when the recording ends, not here.
    trigger.beginLookupShortcutRecording(std::move(result));
  } else if (method == "resetShortcutBinding") {
    if (!hasSupportedActionId(call.arguments)) {
      result.error("bad_arguments", "resetShortcutBinding requires a supported actionId");
      return;
    }
    // A reset is applied and answered at once with the default binding's map, whether or not a
    // recording is running.
    result.success(trigger.resetLookupShortcutBinding().toMap());
  } else {
    // Unknown method names get notImplemented rather than an error.
    result.notImplemented();
  }
}

}  // namespace zendra::host
