// AppDelegate: start-up steps whose subsystems are not part of this build yet. Each does
// nothing; a subsystem that serves a step deletes it here and defines it in its own folder.
#include "host/shell/app_delegate.h"

namespace zendra::host {

}  // namespace zendra::host
