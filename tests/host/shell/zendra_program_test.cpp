// The zendra program refuses to run without a usable App library, saying why.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

namespace {

// Exit code and everything the program wrote to standard error, gathered once it has finished; the
// tests match the wording of the message, not just a non-zero exit.
struct ProgramRun {
  int exitCode = 0;
  QString standardError;
};

// Starts from the test's own environment so loader and path settings carry over, then points the
// program at the given App library and selects the fake platform and Qt's offscreen plugin, so no
// display or real devices are used.
QProcessEnvironment programEnvironment(const QString& appLibrary) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("ZENDRA_APP_LIBRARY", appLibrary);
  env.insert("ZENDRA_PLATFORM", "fake");
  env.insert("QT_QPA_PLATFORM", "offscreen");
  return env;
}

// The binary comes from the build directory the test run supplies in ZENDRA_TEST_BINARY_DIR.
QString programPath() {
  return qEnvironmentVariable("ZENDRA_TEST_BINARY_DIR") + "/bin/zendra";
}

ProgramRun runZendra(const QString& appLibrary) {
  QProcess process;
  process.setProcessEnvironment(programEnvironment(appLibrary));
  process.start(programPath(), {});
  // Waits up to 30 seconds; if the program is still running then, the expectation fails, but the
  // function still returns whatever exit code and standard error are available.
  EXPECT_TRUE(process.waitForFinished(30000)) << "zendra kept running";
  return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardError())};
}

TEST(ZendraProgram, MissingAppLibraryEndsWithMessageAndFailure) {
  QTemporaryDir dir;
  // The path points into a fresh, empty temporary directory, so no file exists there.
  const ProgramRun run = runZendra(dir.filePath("libzendra_app.so"));
  EXPECT_NE(run.exitCode, 0);
  EXPECT_TRUE(run.standardError.contains("zendra: App library not found at " +
                                         dir.filePath("libzendra_app.so")))
      << run.standardError.toStdString();
}

TEST(ZendraProgram, FileThatIsNoLibraryEndsWithMessageAndFailure) {
  QTemporaryDir dir;
  // A text file under the expected library name exists, so the failure has to come from loading
  // it, not from looking it up.
  QFile text(dir.filePath("libzendra_app.so"));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("this is not a shared library\n");
  text.close();
  const ProgramRun run = runZendra(text.fileName());
  EXPECT_NE(run.exitCode, 0);
  EXPECT_TRUE(run.standardError.contains("zendra: Cannot load App library " + text.fileName()))
      << run.standardError.toStdString();
}

TEST(ZendraProgram, LibraryWithoutEntryPointsEndsWithMessageAndFailure) {
  // A real shared library that is not the App: the toolkit has no entry points.
  const ProgramRun run =
      runZendra(qEnvironmentVariable("ZENDRA_TEST_BINARY_DIR") + "/lib/libzendra_toolkit.so");
  EXPECT_NE(run.exitCode, 0);
  EXPECT_TRUE(
      run.standardError.contains("zendra: The main window engine did not start: Entry "
                                 "point 'main' not found"))
      << run.standardError.toStdString();
}

TEST(ZendraProgram, RunsBothEnginesOfTheAppLibrary) {
  QProcess process;
  process.setProcessEnvironment(
      programEnvironment(qEnvironmentVariable("ZENDRA_TEST_BINARY_DIR") + "/lib/libzendra_app.so"));
  process.start(programPath(), {});
  // Here not finishing is the success condition: within 3 seconds the program must not exit on its
  // own. terminate() then asks it to stop, and the final wait keeps the process from outliving the
  // test.
  ASSERT_TRUE(process.waitForStarted(10000));
  // Both engines started and the event loop runs: the program keeps going until stopped.
  EXPECT_FALSE(process.waitForFinished(3000))
      << QString::fromLocal8Bit(process.readAllStandardError()).toStdString();
  process.terminate();
  process.waitForFinished(10000);
}

}  // namespace
