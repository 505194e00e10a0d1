// Engine and AppLibrary: dlopen of the App, entry point look-up and start.
#include "toolkit/engine.h"

#include <dlfcn.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace zendra::toolkit {

// No handle is ever passed to dlclose, so handle_ is not released here.
AppLibrary::~AppLibrary() {
  // The library stays mapped: Qt objects created by it may still be torn down at exit.
}

Result<std::shared_ptr<AppLibrary>, std::string> AppLibrary::load(const QString& path) {
  // locate() returns an empty QString when it finds no candidate, so load(locate()) fails here
  // with a message that names no path.
  if (path.isEmpty()) return makeError(std::string("App library not found"));
  if (!QFileInfo::exists(path)) return makeError("App library not found at " + path.toStdString());
  // RTLD_NOW resolves every undefined symbol while loading, so a missing dependency fails here
  // rather than at the first call into the App. RTLD_LOCAL keeps the library's symbols out of
  // global lookup, so entry points are found only through this handle in resolve().
  void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    // dlerror() returns the text of the latest dl failure, or null, which is why there is a
    // fallback text.
    const char* why = dlerror();
    return makeError("Cannot load App library " + path.toStdString() + ": " +
                     (why ? why : "unknown error"));
  }
  // The constructor is private, which rules out make_shared; load() is the only way to build an
  // AppLibrary.
  return std::shared_ptr<AppLibrary>(new AppLibrary(handle, path));
}

QString AppLibrary::locate() {
  // The environment variable wins even if the file does not exist; load() then reports the missing
  // file.
  const QString fromEnv = qEnvironmentVariable("ZENDRA_APP_LIBRARY");
  if (!fromEnv.isEmpty()) return fromEnv;
  const QString dir = QCoreApplication::applicationDirPath();
  for (const char* relative :
       {"../lib/zendra/libzendra_app.so", "../lib/libzendra_app.so", "libzendra_app.so"}) {
    // cleanPath folds the "..": a program in /opt/z/bin yields /opt/z/lib/zendra/libzendra_app.so
    // first.
    const QString candidate = QDir::cleanPath(dir + "/" + relative);
    if (QFileInfo::exists(candidate)) return candidate;
  }
  return {};
}

EntryPointFunction AppLibrary::resolve(const std::string& entryPoint) const {
  // The name matches what ZENDRA_ENTRY_POINT exports: entryPoint "translatePanelMain" looks up
  // "zendra_entry_translatePanelMain". dlsym gives null for an absent symbol, and the cast keeps
  // it null.
  const std::string symbol = "zendra_entry_" + entryPoint;
  return reinterpret_cast<EntryPointFunction>(dlsym(handle_, symbol.c_str()));
}

QString AppLibrary::assetsPath() const {
  const QString fromEnv = qEnvironmentVariable("ZENDRA_ASSETS_DIR");
  if (!fromEnv.isEmpty()) return fromEnv;
  // For /opt/z/lib/libzendra_app.so this gives /opt/z/lib/assets.
  return QFileInfo(path_).absolutePath() + "/assets";
}

Engine::~Engine() {
  // root_ is a QPointer, so it reads null once the widget has been deleted elsewhere, for example
  // by a window that took it as a child; only a still-living widget is deleted here.
  if (root_) delete root_.data();
}

Result<std::unique_ptr<Engine>, std::string> Engine::start(std::shared_ptr<AppLibrary> library,
                                                           const std::string& name,
                                                           const std::string& entryPoint) {
  EntryPointFunction function = library->resolve(entryPoint);
  if (!function)
    return makeError("Entry point '" + entryPoint + "' not found in " +
                     library->path().toStdString());
  auto engine = start(function, name, entryPoint, library->assetsPath());
  // library_ is set only after a successful start; until then the caller's shared_ptr keeps the
  // library mapped while the entry point runs.
  if (engine) (*engine)->library_ = std::move(library);
  return engine;
}

Result<std::unique_ptr<Engine>, std::string> Engine::start(EntryPointFunction function,
                                                           const std::string& name,
                                                           const std::string& entryPoint,
                                                           const QString& assetsPath) {
  if (!function) return makeError("Entry point '" + entryPoint + "' not found");
  std::unique_ptr<Engine> engine(new Engine());
  engine->root_ = new QWidget();
  engine->root_->setObjectName(QString::fromStdString(name));
  // The Engine sits on the heap behind a unique_ptr, so these pointers into link_ and root_ stay
  // valid while the Result is moved around. The App gets link_.app(); the host later uses
  // link_.host().
  engine->context_.messenger = &engine->link_.app();
  engine->context_.rootWidget = engine->root_.data();
  engine->context_.engineName = name;
  engine->context_.entryPoint = entryPoint;
  engine->context_.assetsPath = assetsPath;
  // The entry point runs synchronously. On a non-zero status the engine is dropped here, which
  // deletes the root widget and the link.
  const int status = function(&engine->context_);
  if (status != 0)
    return makeError("Entry point '" + entryPoint + "' failed to start (status " +
                     std::to_string(status) + ")");
  return engine;
}

}  // namespace zendra::toolkit
