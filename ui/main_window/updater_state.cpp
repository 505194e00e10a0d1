// The main window's copy of the host's update state, and the errors of the updater calls.
#include "ui/main_window/updater_state.h"

#include <array>
#include <cmath>
#include <utility>

#include "ui/lookup/record_fields.h"

namespace zendra::ui {

// A linear search over the nine names, matched exactly and case-sensitively. "upToDate", "Idle" or
// an empty name all give idle.
UpdaterStage stageFromName(const std::string& name) {
  static const std::array<std::pair<const char*, UpdaterStage>, 9> kStages = {{
      {"idle", UpdaterStage::idle},
      {"checking", UpdaterStage::checking},
      {"updateAvailable", UpdaterStage::updateAvailable},
      {"downloading", UpdaterStage::downloading},
      {"extracting", UpdaterStage::extracting},
      {"readyToInstall", UpdaterStage::readyToInstall},
      {"installing", UpdaterStage::installing},
      {"error", UpdaterStage::error},
      {"unsupported", UpdaterStage::unsupported},
  }};
  for (const auto& [stageName, stage] : kStages)
    if (name == stageName) return stage;
  return UpdaterStage::idle;
}

UpdaterState UpdaterState::fromMap(const toolkit::EncodableMap& map) {
  UpdaterState state;
  // A stage that is not text throws RecordTypeError before any other key is read.
  state.stage = stageFromName(fields::text(map, "stage"));
  state.version = fields::optionalText(map, "version");
  state.build = fields::optionalText(map, "build");
  const double progress = fields::toDouble(fields::find(map, "progress"));
  if (!std::isnan(progress)) state.progress = progress;
  // A non-text error code or message throws, and the whole event fails with it.
  state.errorCode = fields::optionalText(map, "errorCode");
  state.errorMessage = fields::optionalText(map, "errorMessage");
  return state;
}

}  // namespace zendra::ui
