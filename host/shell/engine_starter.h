// EngineStarter: how the host starts a UI engine at a named entry point of the App.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "toolkit/engine.h"
#include "toolkit/result.h"

namespace zendra::host {

using EngineStart = Result<std::unique_ptr<toolkit::Engine>, std::string>;

// Starts an engine called `name` at `entryPoint`; the error says what failed.
using EngineStarter =
    std::function<EngineStart(const std::string& name, const std::string& entryPoint)>;

// Engines running the entry points of the loaded App library.
inline EngineStarter engineStarterFor(std::shared_ptr<toolkit::AppLibrary> library) {
  return [library = std::move(library)](const std::string& name, const std::string& entryPoint) {
    return toolkit::Engine::start(library, name, entryPoint);
  };
}

}  // namespace zendra::host
