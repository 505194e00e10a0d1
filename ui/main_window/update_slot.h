// The update slot in the signed-in window's top-right corner: download progress, install,
// retry, and why updating is unavailable.
#pragma once

#include <QWidget>
#include <optional>

#include "ui/main_window/main_window_widgets.h"
#include "ui/main_window/updater_state.h"

namespace zendra::ui {

// What the slot shows for one update state; `text` is the line (or the install link's first
// part).
struct UpdateSlotView {
  enum class Kind { empty, error, progress, install, installing, failed, unsupported };
  Kind kind = Kind::empty;
  QString text;
  bool operator==(const UpdateSlotView&) const = default;
};

// The slot's content: an update error first; then by stage. `installRequested` turns a staged
// update's link into the disabled "Installing update…" face.
UpdateSlotView describeUpdateSlot(const UpdaterState& state, bool installRequested,
                                  const std::optional<QString>& updateError);

// The install link: "v1.2 ready" (elided) and "Update" in accent blue, or, disabled, a small
// progress ring and "Installing update…".
class UpdateInstallButton : public KeyboardButton {
 public:
  explicit UpdateInstallButton(QWidget* parent = nullptr);

  // `ready` is the first part ("v1.2 ready"); `installing` switches to the disabled face.
  void setContent(const QString& ready, bool installing);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString ready_;
  bool installing_ = false;
  ProgressRing* ring_;
};

// The slot, at most 300 points wide, its content right-aligned. It sizes itself to its
// content; the screen places it 16 points from the top and right edges.
class UpdateSlot : public QWidget {
  Q_OBJECT

 public:
  explicit UpdateSlot(QWidget* parent = nullptr);

  void render(const UpdateSlotView& view);
  const UpdateSlotView& view() const { return view_; }
  // The size the slot wants, at most `maximumWidth` wide.
  QSize preferredSize(int maximumWidth) const;

  static constexpr int kMaximumWidth = 300;

 signals:
  void installClicked();
  void retryClicked();

 private:
  UpdateSlotView view_;
  ElidedLabel* line_;  // error, progress and unsupported lines
  UpdateInstallButton* install_;
  QWidget* failedRow_;
  LinkButton* retry_;
};

}  // namespace zendra::ui
