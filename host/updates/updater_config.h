// Where this copy's updates come from and go to: the feed, the signing key, the installed
// directory and the relaunch command.
#pragma once

#include "platform/settings.h"
#include "platform/updater.h"

namespace zendra::host::updates {

// The settings key of the feed address; the environment variable ZENDRA_UPDATE_FEED_URL
// overrides it. Neither set: no feed, and checks find nothing.
inline constexpr const char* kUpdateFeedUrlKey = "updateFeedUrl";

// The running copy's configuration: the feed from the environment or `settings`, the public
// key of the build setting ZENDRA_UPDATE_PUBLIC_KEY (base64), our build number, and the
// installed directory (the parent of the executable's folder) with the executable's path
// inside it as the relaunch program.
// `settings` may be null (no settings store): the environment alone decides.
platform::UpdaterConfig makeUpdaterConfig(const platform::Settings* settings);

}  // namespace zendra::host::updates
