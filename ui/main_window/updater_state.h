// The main window's copy of the host's update state, and the errors of the updater calls.
#pragma once

#include <exception>
#include <optional>
#include <string>

#include "toolkit/encodable_value.h"
#include "ui/lookup/coded_exception.h"

namespace zendra::ui {

// Stages in the host's order. The host's "upToDate" has no counterpart and reads as `idle`.
enum class UpdaterStage {
  idle,
  checking,
  updateAvailable,
  downloading,
  extracting,
  readyToInstall,
  installing,
  error,
  unsupported,
};

// One event of `zendra/updater_events`.
struct UpdaterState {
  UpdaterStage stage = UpdaterStage::idle;
  std::optional<std::string> version;
  std::optional<std::string> build;  // carried, not shown
  std::optional<double> progress;    // 0 to 1 while downloading or extracting
  std::optional<std::string> errorCode;
  std::optional<std::string> errorMessage;

  // Reads an event map: `stage` by exact, case-sensitive name (unknown or missing: idle);
  // `progress` a double as is, an integer converted, anything else none. Throws
  // RecordTypeError when a text key holds a value that is not text.
  static UpdaterState fromMap(const toolkit::EncodableMap& map);
  bool operator==(const UpdaterState&) const = default;
};

// The stage named exactly `name`, or idle.
UpdaterStage stageFromName(const std::string& name);

// The reply of "getCurrentVersion": the running version, empty when unknown.
struct AppVersionInfo {
  std::string version;
};

// An updater call the host refused. Printed "UpdaterException(" + code + ", " + message + ")".
class UpdaterException : public CodedException {
 public:
  UpdaterException(std::string code, std::string message)
      : CodedException("UpdaterException", std::move(code), std::move(message)) {}
};

}  // namespace zendra::ui
