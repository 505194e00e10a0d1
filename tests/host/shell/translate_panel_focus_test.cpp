// On a real X server the card's panel never takes the keyboard focus: not when shown, not
// when clicked. Without a compositing manager it is masked to the card.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QVBoxLayout>
#include <QWindow>

#include "host/shell/translate_panel_window.h"
#include "platform/compositing.h"
#include "platform/x11/screens_x11.h"
#include "tests/support/coro.h"

namespace zendra::testing {
namespace {

QString xdotool(const QStringList& arguments) {
  QProcess process;
  process.start("xdotool", arguments);
  if (!process.waitForFinished(10000)) return {};
  return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

TEST(TranslatePanelFocus, ShowingAndClickingThePanelLeavesTheFocusWhereItWas) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  QWidget editor;
  auto* field = new QLineEdit(&editor);
  (new QVBoxLayout(&editor))->addWidget(field);
  editor.setGeometry(50, 50, 300, 100);
  editor.show();
  ASSERT_TRUE(
      waitUntil([&] { return editor.windowHandle() && editor.windowHandle()->isExposed(); }));
  xdotool({"windowfocus", "--sync", QString::number(editor.winId())});
  editor.activateWindow();
  field->setFocus();
  ASSERT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == editor.windowHandle(); }));
  const QString focusedBefore = xdotool({"getwindowfocus"});
  ASSERT_EQ(focusedBefore, QString::number(editor.winId()));

  platform::X11Screens screens;
  auto compositing = platform::createCompositing();
  host::TranslatePanelWindow panel(&screens, compositing.get());
  auto* content = new QWidget();
  content->setStyleSheet("background: white;");
  panel.setContent(content);
  // A card of 404 x 300 with a 40-point margin, near the top-left of the primary display.
  const auto primary = screens.primaryDisplay();
  panel.setCardPadding(40);
  panel.setFrame({400, primary.height - 500, 484, 380}, true);
  panel.orderFrontRegardless();
  ASSERT_TRUE(waitUntil([&] { return panel.windowHandle() && panel.windowHandle()->isExposed(); }));
  spin(std::chrono::milliseconds(300));
  EXPECT_EQ(xdotool({"getwindowfocus"}), focusedBefore);
  EXPECT_EQ(QGuiApplication::focusWindow(), editor.windowHandle());
  EXPECT_TRUE(field->hasFocus());

  // A click on the card itself.
  const QRect onScreen = panel.geometry();
  xdotool({"mousemove", "--sync", QString::number(onScreen.center().x()),
           QString::number(onScreen.center().y()), "click", "1"});
  spin(std::chrono::milliseconds(300));
  EXPECT_EQ(xdotool({"getwindowfocus"}), focusedBefore);
  EXPECT_EQ(QGuiApplication::focusWindow(), editor.windowHandle());

  // Xvfb runs no compositing manager: the panel's margin is cut away.
  if (!compositing->isCompositingManagerRunning()) {
    EXPECT_TRUE(panel.isMaskedToCard());
    EXPECT_EQ(panel.mask().boundingRect(), QRect(40, 40, 404, 300));
  }
}

TEST(TranslatePanelFocus, FramesAreGlobalCoordinatesFromTheBottomLeft) {
  platform::X11Screens screens;
  const auto all = screens.screens();
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all.front().frame.x, 0);
  EXPECT_EQ(all.front().frame.y, 0);
  host::TranslatePanelWindow panel(&screens, nullptr);
  panel.setFrame({100, 50, 200, 120}, false);
  const auto primary = screens.primaryDisplay();
  EXPECT_EQ(panel.geometry(),
            QRect(int(primary.left) + 100, int(primary.bottom()) - 170, 200, 120));
}

}  // namespace
}  // namespace zendra::testing
