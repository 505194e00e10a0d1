// The account view's lookup-shortcut row ("Press", the chip, "to translate under cursor.") and
// the status slot under it.
#pragma once

#include <QWidget>
#include <optional>

#include "ui/main_window/main_window_widgets.h"

namespace zendra::ui {

// The chip's three faces.
enum class ShortcutChipState { loading, ready, recording };

// A white rounded chip showing the lookup trigger. Loading: grey and inert. Ready: dark label,
// hand cursor, border darkening under the pointer. Recording: accent label, 1.5-point accent
// border and a soft blue glow. Announced as a button, enabled unless loading.
class LookupShortcutChip : public KeyboardButton {
 public:
  explicit LookupShortcutChip(QWidget* parent = nullptr);

  void setChipState(ShortcutChipState state);
  ShortcutChipState chipState() const { return state_; }
  QSize sizeHint() const override;

  // Room left around the chip for the recording glow, in points.
  static constexpr int kGlowMargin = 6;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ShortcutChipState state_ = ShortcutChipState::loading;
};

// The row and its status slot, always 56 points high so nothing below moves.
class LookupShortcutRow : public QWidget {
  Q_OBJECT

 public:
  explicit LookupShortcutRow(QWidget* parent = nullptr);

  // `label` is the chip's text; `error` the shortcut error, shown in place of the recording
  // hint.
  void render(const QString& label, ShortcutChipState state, const std::optional<QString>& error);

  LookupShortcutChip* chip() const { return chip_; }

 signals:
  void chipClicked();

 private:
  LookupShortcutChip* chip_ = nullptr;
  ElidedLabel* error_ = nullptr;
  ElidedLabel* hint_ = nullptr;
};

}  // namespace zendra::ui
