// The application's identity: identifier, versions and install folder.
#pragma once

#include <QString>

namespace zendra::host {

// Reverse-DNS application identifier; storage keys are built from it.
inline constexpr const char* kBundleIdentifier = "com.zendra.Zendra";

// "CFBundleShortVersionString": the project version, e.g. "1.0.0".
QString bundleShortVersion();
// "CFBundleVersion": the build number.
QString bundleVersion();
// The folder of the running executable.
QString bundlePath();

}  // namespace zendra::host
