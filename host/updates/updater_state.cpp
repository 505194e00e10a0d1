// UpdaterState's textual stage values and channel map.
#include "host/updates/updater_state.h"

namespace zendra::host::updates {

// Gives the "stage" value of toMap(). The final return is reached only for a value outside the
// declared cases, which then reads as "idle".
const char* stageName(UpdaterStage stage) {
  switch (stage) {
    case UpdaterStage::idle: return "idle";
    case UpdaterStage::upToDate: return "upToDate";
    case UpdaterStage::checking: return "checking";
    case UpdaterStage::updateAvailable: return "updateAvailable";
    case UpdaterStage::downloading: return "downloading";
    case UpdaterStage::extracting: return "extracting";
    case UpdaterStage::readyToInstall: return "readyToInstall";
    case UpdaterStage::installing: return "installing";
    case UpdaterStage::error: return "error";
    case UpdaterStage::unsupported: return "unsupported";
  }
  return "idle";
}

// Example: an `error` state with version "1.2.0" and only errorCode set maps to the keys "stage",
// "version" and "errorCode"; an absent optional never appears as a key.
toolkit::EncodableMap UpdaterState::toMap() const {
  toolkit::EncodableMap map{{"stage", stageName(stage)}};
  if (version) map["version"] = *version;
  if (build) map["build"] = *build;
  if (progress) map["progress"] = *progress;
  if (errorCode) map["errorCode"] = *errorCode;
  if (errorMessage) map["errorMessage"] = *errorMessage;
  return map;
}

}  // namespace zendra::host::updates
