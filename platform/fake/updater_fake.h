// An update framework that only records what it was asked; tests play its callbacks on the
// user driver themselves.
#pragma once

#include "platform/updater.h"

namespace zendra::platform {

class FakeUpdater : public Updater {
 public:
  Result<Unit, std::string> start() override {
    ++starts_;
    if (!startError_.empty()) return makeError(startError_);
    return Unit{};
  }
  bool canCheckForUpdates() const override { return canCheck_; }
  void checkForUpdates() override { ++userChecks_; }
  void checkForUpdatesInBackground() override { ++backgroundChecks_; }

  // Scripted answers.
  void setStartError(std::string message) { startError_ = std::move(message); }
  void setCanCheck(bool can) { canCheck_ = can; }
  // What was asked.
  int starts() const { return starts_; }
  int userChecks() const { return userChecks_; }
  int backgroundChecks() const { return backgroundChecks_; }

 private:
  std::string startError_;
  bool canCheck_ = true;
  int starts_ = 0;
  int userChecks_ = 0;
  int backgroundChecks_ = 0;
};

}  // namespace zendra::platform
