// AppDelegate's share of the lookup trigger: the binding at start-up, the trigger monitors
// through the application's life, the `zendra/hotkey` stream and the `zendra/main_window`
// channel, and their removal at termination.
#include <QGuiApplication>

#include "host/shell/app_delegate.h"
#include "host/trigger/lookup_trigger.h"
#include "host/trigger/main_window_channel.h"
#include "platform/fake/screens_fake.h"
#include "platform/fake/settings_fake.h"

namespace zendra::host {

LookupTrigger& AppDelegate::lookupTrigger() {
  if (lookupTrigger_) return *lookupTrigger_;
  QPointer<AppDelegate> self(this);
  std::vector<std::shared_ptr<void>> owned;
  // A platform without hot keys or monitors gets the back end's own, kept by the trigger.
  platform::HotKeys* hotKeys = platform_.hotKeys;
  if (!hotKeys) {
    std::shared_ptr<platform::HotKeys> created = platform::createHotKeys();
    hotKeys = created.get();
    owned.push_back(created);
  }
  platform::EventMonitors* monitors = platform_.eventMonitors;
  if (!monitors) {
    std::shared_ptr<platform::EventMonitors> created = platform::createEventMonitors();
    monitors = created.get();
    owned.push_back(created);
  }
  // Without stored settings the binding lives in memory for this run; without screens the
  // pointer reads as the origin.
  platform::Settings* settings = platform_.settings;
  if (!settings) {
    auto created = std::make_shared<platform::FakeSettings>();
    settings = created.get();
    owned.push_back(created);
  }
  platform::Screens* screens = platform_.screens;
  if (!screens) {
    auto created = std::make_shared<platform::FakeScreens>();
    screens = created.get();
    owned.push_back(created);
  }
  LookupTriggerEnvironment env{*settings, *monitors, *hotKeys, *platform_.timers, *screens};
  env.makeEventTap = platform_.makeCommandEventTap ? platform_.makeCommandEventTap : [] {
    return platform::createCommandEventTap();
  };
  env.makePermission = platform_.makeAccessibilityPermission
                           ? platform_.makeAccessibilityPermission
                           : [] { return platform::createAccessibilityPermission(); };
  env.isApplicationActive = [] {
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
  };
  env.bringMainWindowForward = [self] {
    if (self) self->bringMainWindowForward();
  };
  env.canAttemptAuthenticatedRequest = [self]() -> QCoro::Task<bool> {
    if (!self) co_return false;
    co_return co_await self->authSessionCoordinator().canAttemptAuthenticatedRequest();
  };
  env.owned = std::move(owned);
  lookupTrigger_ = std::make_unique<LookupTrigger>(std::move(env));
  return *lookupTrigger_;
}

void AppDelegate::loadLookupShortcutBinding() {
  lookupTrigger().loadLookupShortcutBinding();
}

void AppDelegate::configureMainWindowChannel(toolkit::BinaryMessenger& messenger) {
  mainWindowMethodChannel = host::configureMainWindowChannel(messenger, &lookupTrigger());
}

void AppDelegate::configureHotKeyEventChannel(toolkit::BinaryMessenger& messenger) {
  hotKeyEventChannel = std::make_unique<toolkit::EventChannel>(messenger, "zendra/hotkey");
  hotKeyEventChannel->setStreamHandler(&lookupTrigger());
}

void AppDelegate::rebuildLookupTriggerMonitors() {
  lookupTrigger().rebuildLookupTriggerMonitors();
}

void AppDelegate::refreshLookupTriggerMonitor() {
  lookupTrigger().refreshLookupTriggerMonitor();
}

void AppDelegate::stopLookupTriggerRegistrations() {
  if (lookupTrigger_) lookupTrigger_->stopForTermination();
}

void AppDelegate::unregisterLookupHotKeys() {
  if (lookupTrigger_) lookupTrigger_->removeHotKeysForTermination();
}

}  // namespace zendra::host
