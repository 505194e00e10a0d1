// Which platform back end the host runs on.
#include "platform/backend.h"

#include <QString>

namespace zendra::platform {

Backend selectBackend() {
  return qEnvironmentVariable("ZENDRA_PLATFORM") == QLatin1String("fake") ? Backend::Fake
                                                                          : Backend::X11;
}

}  // namespace zendra::platform
