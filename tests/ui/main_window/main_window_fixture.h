// A running main window against a scripted host, with helpers to type, click and look.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <memory>

#include "tests/support/coro.h"
#include "tests/ui/main_window/scripted_host.h"
#include "ui/app_fonts.h"
#include "ui/main_window/main_window_app.h"

namespace zendra::testing {

class MainWindowFixture : public ::testing::Test {
 protected:
  static QString assetsPath() {
    return qEnvironmentVariable("ZENDRA_TEST_BINARY_DIR") + QStringLiteral("/lib/assets");
  }

  // Builds the window (with the host's scripts as they are now), shows and activates it and
  // waits until the session restore has ended.
  void start(bool waitForRestore = true) {
    ui::loadAppFonts(assetsPath());
    app =
        std::make_unique<ui::MainWindowApp>(ui::createMainWindowServices(link.app()), assetsPath());
    app->resize(520, 680);  // the host's main window size
    app->show();
    QApplication::setActiveWindow(app.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(app.get()));
    if (waitForRestore) {
      ASSERT_TRUE(waitUntil([&] { return !isShown("main-window-restore-loading"); }));
    }
  }

  // Closes the window while the link still stands, so every call still in flight (the last
  // focus report, replies the test held back) is answered and its coroutine finishes.
  void TearDown() override {
    app.reset();
    host.dropPending();
    settle();
  }

  template <class T = QWidget>
  T* find(const char* name) const {
    T* found = app->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  QLineEdit* field(const char* name) const { return find<QLineEdit>(name); }
  QLineEdit* email() const { return field("main-window-email-field"); }
  QLineEdit* password() const { return field("main-window-password-field"); }
  QLineEdit* confirmation() const { return field("main-window-confirm-password-field"); }
  QAbstractButton* button(const char* name) const { return find<QAbstractButton>(name); }

  // The shown widget called `name` (the form and the account view both have an auth error
  // line; only one of them is ever shown), or nullptr.
  QWidget* shown(const char* name) const {
    for (QWidget* widget : app->findChildren<QWidget*>(QString::fromLatin1(name)))
      if (widget->isVisibleTo(app.get())) return widget;
    return nullptr;
  }
  bool isShown(const char* name) const { return shown(name) != nullptr; }
  // The text of a shown label (QLabel or painted), or "" when hidden.
  QString shownText(const char* name) const {
    QWidget* widget = shown(name);
    if (!widget) return {};
    if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
    return widget->accessibleName();
  }
  QString fieldError(const char* fieldName) const {
    return shownText((std::string(fieldName) + "-error").c_str());
  }

  // Replaces a field's text the way a user does: select all, then type.
  void type(QLineEdit* target, const QString& text) {
    target->setFocus();
    target->selectAll();
    if (text.isEmpty())
      QTest::keyClick(target, Qt::Key_Backspace);
    else
      QTest::keyClicks(target, text);
  }
  void pressEnter(QWidget* target) { QTest::keyClick(target, Qt::Key_Return); }
  void click(const char* name) {
    QAbstractButton* target = button(name);
    ASSERT_NE(target, nullptr);
    QTest::mouseClick(target, Qt::LeftButton);
  }
  // Lets queued channel deliveries happen: every delivery is one posted event, and posted events
  // run in order, so a marker posted behind them has run once they have. Replies that lead to
  // further calls take a few rounds.
  void settle() {
    for (int round = 0; round < 6; ++round) {
      bool reached = false;
      QMetaObject::invokeMethod(
          qApp, [&reached] { reached = true; }, Qt::QueuedConnection);
      ASSERT_TRUE(waitUntil([&] { return reached; }));
    }
    spin(std::chrono::milliseconds(10));
  }

  toolkit::MessengerLink link;
  ScriptedHost host{link.host()};
  std::unique_ptr<ui::MainWindowApp> app;
};

}  // namespace zendra::testing
