// Engine: one run of an App entry point with its own messenger link and root widget.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <string>

#include "toolkit/binary_messenger.h"
#include "toolkit/result.h"

namespace zendra::toolkit {

// What an entry point receives. Lives as long as the engine.
struct EngineContext {
  BinaryMessenger* messenger = nullptr;  // the App's end of the engine's link
  QWidget* rootWidget = nullptr;         // the App builds its screen inside; the host shows it
  std::string engineName;
  std::string entryPoint;
  QString assetsPath;  // folder of the App's assets (fonts/, images/)
};

// An entry point answers 0 when it started; anything else is a failed start.
using EntryPointFunction = int (*)(EngineContext* context);

// Declares the exported entry point `name` of the App library:
//   ZENDRA_ENTRY_POINT(translatePanelMain) { ...; return 0; }
#define ZENDRA_ENTRY_POINT(name)                                             \
  extern "C" __attribute__((visibility("default"))) int zendra_entry_##name( \
      ::zendra::toolkit::EngineContext* context)

// The App library, loaded at run time. Shared by the engines that run it.
class AppLibrary {
 public:
  ~AppLibrary();
  // Loads the library at `path`; the error says which file and why.
  static Result<std::shared_ptr<AppLibrary>, std::string> load(const QString& path);
  // Where the App library is expected: $ZENDRA_APP_LIBRARY, else beside the running program
  // (../lib/zendra/, ../lib/, then the program's own folder), the first that exists.
  static QString locate();

  // The entry point named `entryPoint`, or nullptr when the library has none.
  EntryPointFunction resolve(const std::string& entryPoint) const;
  const QString& path() const { return path_; }
  // The App's assets: $ZENDRA_ASSETS_DIR, else "assets" beside the library.
  QString assetsPath() const;

 private:
  AppLibrary(void* handle, QString path) : handle_(handle), path_(std::move(path)) {}
  void* handle_;
  QString path_;
};

// A running App entry point. The host registers its channels on messenger() and puts
// rootWidget() into a window. Destroying the engine destroys the root widget (if no window
// took it) and the link.
class Engine {
 public:
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Runs `entryPoint` of `library` in a new engine called `name`. Fails, with a message, when
  // the library has no such entry point or the entry point does not start.
  static Result<std::unique_ptr<Engine>, std::string> start(std::shared_ptr<AppLibrary> library,
                                                            const std::string& name,
                                                            const std::string& entryPoint);
  // The same with an entry function linked into the caller (tests).
  static Result<std::unique_ptr<Engine>, std::string> start(EntryPointFunction function,
                                                            const std::string& name,
                                                            const std::string& entryPoint,
                                                            const QString& assetsPath = {});

  BinaryMessenger& messenger() { return link_.host(); }
  QWidget* rootWidget() const { return root_.data(); }
  const std::string& name() const { return context_.engineName; }

 private:
  Engine() = default;

  std::shared_ptr<AppLibrary> library_;  // kept loaded while the engine runs
  MessengerLink link_;
  QPointer<QWidget> root_;
  EngineContext context_;
};

}  // namespace zendra::toolkit
