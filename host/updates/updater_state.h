// UpdaterState: the update stage and its details, as published to the main window and menu.
#pragma once

#include <optional>
#include <string>

#include "toolkit/encodable_value.h"

namespace zendra::host::updates {

// Declaration order is part of the contract; the textual value equals the case name.
enum class UpdaterStage {
  idle,
  upToDate,
  checking,
  updateAvailable,
  downloading,
  extracting,
  readyToInstall,
  installing,
  error,
  unsupported,
};

// "idle", "upToDate", … exactly as the case is named.
const char* stageName(UpdaterStage stage);

// Replaced as a whole on every change.
struct UpdaterState {
  UpdaterStage stage = UpdaterStage::idle;
  std::optional<std::string> version;       // display version of the update concerned
  std::optional<std::string> build;         // build version of the update concerned
  std::optional<double> progress;           // 0 to 1 while downloading or extracting
  std::optional<std::string> errorCode;     // `error` and `unsupported` stages
  std::optional<std::string> errorMessage;  // human-readable reason

  // Stage `s` with this state's version and build, the given progress, no error fields.
  UpdaterState keepingVersion(UpdaterStage s, std::optional<double> p = std::nullopt) const {
    return UpdaterState{s, version, build, p, std::nullopt, std::nullopt};
  }

  // {"stage"} always; "version", "build", "progress", "errorCode", "errorMessage" only when
  // present. No other keys.
  toolkit::EncodableMap toMap() const;

  bool operator==(const UpdaterState&) const = default;
};

}  // namespace zendra::host::updates
