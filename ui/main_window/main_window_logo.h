// The product logo of the main window: the logo image as a rounded square with a soft shadow.
#pragma once

#include <QPixmap>
#include <QWidget>

namespace zendra::ui {

// Draws "assets/images/logo.png" `size` points square with corner radius 10 and a soft shadow
// below it. The widget is larger than the logo by the shadow's margin; the logo is centred.
// Without the image file an accent tile stands in, so the layout never changes.
class MainWindowLogo : public QWidget {
 public:
  // `imagePath` is the logo file; `size` the logo's side in points (42 in the form, 46 in the
  // account view).
  MainWindowLogo(const QString& imagePath, int size, QWidget* parent = nullptr);

  // The shadow's room on each side of the logo, in points.
  static constexpr int kShadowMargin = 8;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPixmap image_;
  int size_;
};

}  // namespace zendra::ui
