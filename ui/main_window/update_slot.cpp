// The update slot in the signed-in window's top-right corner: download progress, install,
// retry, and why updating is unavailable.
#include "ui/main_window/update_slot.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <cmath>

#include "ui/main_window/main_window_style.h"

namespace zendra::ui {

namespace {

// The space between the ring and its text, and between the ready text and "Update". The failed
// row's spacing subtracts the Retry link's own padding from it.
constexpr int kGap = 8;
constexpr int kRingSize = 12;
constexpr int kLinkPadding = 4;  // padding of the install and retry links around their text

// " 46%" for 0.456; the share is kept between 0 and 100 so a stray value cannot mislead.
QString progressPart(const std::optional<double>& progress) {
  // No value, NaN or infinity gives an empty suffix, so the line reads "Downloading update 1.2…"
  // with no percentage.
  if (!progress || !std::isfinite(*progress)) return {};
  const double percent = std::clamp(*progress * 100.0, 0.0, 100.0);
  // The share is rounded half away from zero: 0.456 becomes 45.6 and then 46. A value of 1.3 is
  // clamped to 100.
  return QStringLiteral(" %1%").arg(std::lround(percent));
}

QString text(const std::optional<std::string>& value) {
  // A missing value becomes an empty string, so arg() leaves the line as "Downloading update …".
  return value ? QString::fromStdString(*value) : QString();
}

}  // namespace

UpdateSlotView describeUpdateSlot(const UpdaterState& state, bool installRequested,
                                  const std::optional<QString>& updateError) {
  using Kind = UpdateSlotView::Kind;
  // A present updateError outranks every stage, even idle.
  if (updateError) return {Kind::error, *updateError};
  const QString version = text(state.version);
  // With version "1.2" this reads "v1.2 ready". It is only used by the readyToInstall and
  // installing cases.
  const QString ready = state.version ? QStringLiteral("v%1 ready").arg(version)
                                      : QStringLiteral("New version ready");
  switch (state.stage) {
    case UpdaterStage::idle:
    // Idle and checking give the empty view, which hides every part of the slot.
    case UpdaterStage::checking: return {};
    case UpdaterStage::updateAvailable:
    case UpdaterStage::downloading:
    case UpdaterStage::extracting:
      // The three stages share one line. For example, version "1.2" with progress 0.5 gives
      // "Downloading update 1.2… 50%".
      return {Kind::progress,
              QStringLiteral("Downloading update %1…").arg(version) + progressPart(state.progress)};
    case UpdaterStage::readyToInstall:
      // installRequested only matters at this stage. Once the host reports installing, the face is
      // installing whatever the flag says.
      return {installRequested ? Kind::installing : Kind::install, ready};
    case UpdaterStage::installing: return {Kind::installing, ready};
    case UpdaterStage::error: return {Kind::failed, QStringLiteral("Update failed")};
    case UpdaterStage::unsupported:
      return {Kind::unsupported,
              QStringLiteral(
                  "Auto-update unavailable — move Zendra to the Applications folder first.")};
  }
  // Reached only for a stage value outside the enumerators; the slot then shows nothing.
  return {};
}

UpdateInstallButton::UpdateInstallButton(QWidget* parent)
    : KeyboardButton(parent), ring_(new ProgressRing(kRingSize, 1.5, this)) {
  setObjectName(QStringLiteral("main-window-update-install-button"));
  setFont(style::font(12));
  setCursor(Qt::PointingHandCursor);
  ring_->hide();
}

void UpdateInstallButton::setContent(const QString& ready, bool installing) {
  ready_ = ready;
  installing_ = installing;
  // While disabled, the button emits no clicked signal, so the slot cannot raise installClicked
  // during an install.
  setEnabled(!installing);
  setCursor(installing ? Qt::ArrowCursor : Qt::PointingHandCursor);
  ring_->setVisible(installing);
  setText(installing ? QStringLiteral("Installing update…") : ready + QStringLiteral(" Update"));
  setAccessibleName(text());
  // sizeHint depends on ready_ and installing_, so the layout must ask for it again.
  updateGeometry();
  update();
}

QSize UpdateInstallButton::sizeHint() const {
  const QFontMetrics regular(font());
  QFont bold = font();
  bold.setWeight(QFont::DemiBold);
  const QFontMetrics semibold(bold);
  // The width follows the same arrangement paintEvent draws: ring, gap and text when installing,
  // otherwise the ready text, gap and the semibold "Update".
  const int width =
      installing_
          ? kRingSize + kGap + regular.horizontalAdvance(QStringLiteral("Installing update…"))
          : regular.horizontalAdvance(ready_) + kGap +
                semibold.horizontalAdvance(QStringLiteral("Update"));
  // Padding is added on both sides of the width and the height; the height uses the regular font's
  // line height.
  return {width + 2 * kLinkPadding, regular.height() + 2 * kLinkPadding};
}

void UpdateInstallButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRect inner = rect().adjusted(kLinkPadding, kLinkPadding, -kLinkPadding, -kLinkPadding);
  if (installing_) {
    const QFontMetrics metrics(font());
    const QString label = QStringLiteral("Installing update…");
    const int textWidth = metrics.horizontalAdvance(label);
    // The installing face is right-aligned, so the ring's left edge is worked back from the inner
    // right edge. The +1 is needed because QRect::right() is one less than left plus width.
    const int left = inner.right() + 1 - textWidth - kGap - kRingSize;
    // The ring is centred vertically on the text row and nudged down one point.
    ring_->move(left, inner.center().y() - kRingSize / 2 + 1);
    painter.setPen(style::kTextMuted);
    painter.setFont(font());
    painter.drawText(QRect(left + kRingSize + kGap, inner.top(), textWidth, inner.height()),
                     Qt::AlignVCenter | Qt::AlignLeft, label);
    return;
  }
  // The hover wash appears only on the enabled face, since the installing face returned above.
  // Alpha 20 of 255 keeps it faint.
  if (underMouse()) {
    QColor wash = style::kAccent;
    wash.setAlpha(20);
    painter.setPen(Qt::NoPen);
    painter.setBrush(wash);
    // The half-point inset keeps the antialiased edge of the rounded rectangle inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
  }
  if (hasFocus()) paintFocusRing(painter, rect(), 6);
  QFont bold = font();
  bold.setWeight(QFont::DemiBold);
  const int updateWidth = QFontMetrics(bold).horizontalAdvance(QStringLiteral("Update"));
  // "Update" is never elided; the ready text gets whatever width is left. For example, inner width
  // 100 with "Update" at 45 leaves 100 − 45 − 8 = 47 points, and qMax stops a negative width.
  const QString ready = QFontMetrics(font()).elidedText(
      ready_, Qt::ElideRight, qMax(0, inner.width() - updateWidth - kGap));
  const QColor color = isDown() ? style::kAccentPressed : style::kAccent;
  painter.setPen(color);
  painter.setFont(font());
  // Right-aligning the ready text in a rectangle cut short by the gap and "Update" places it
  // exactly kGap to the left of the word.
  painter.drawText(inner.adjusted(0, 0, -(updateWidth + kGap), 0),
                   Qt::AlignVCenter | Qt::AlignRight, ready);
  painter.setFont(bold);
  // Drawn right-aligned over the whole inner rectangle, "Update" lands in the space reserved
  // above.
  painter.drawText(inner, Qt::AlignVCenter | Qt::AlignRight, QStringLiteral("Update"));
}

UpdateSlot::UpdateSlot(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("main-window-update-slot"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // The links carry 4 points of padding around their text; the plain lines keep the same right
  // edge so every face of the slot ends on one line.
  auto* lineRow = new QHBoxLayout();
  // This right margin matches the links' padding, so the plain lines end where the link text ends.
  lineRow->setContentsMargins(0, 0, kLinkPadding, 0);
  line_ = new ElidedLabel(this);
  line_->setFont(style::font(12));
  line_->setAlignment(Qt::AlignRight);
  lineRow->addWidget(line_);
  column->addLayout(lineRow);

  install_ = new UpdateInstallButton(this);
  // Right alignment keeps the button at its sizeHint width instead of stretching it across the
  // column.
  column->addWidget(install_, 0, Qt::AlignRight);

  failedRow_ = new QWidget(this);
  auto* failed = new QHBoxLayout(failedRow_);
  failed->setContentsMargins(0, 0, 0, 0);
  // Retry carries its own 4-point padding, so spacing of 4 leaves a visible gap of 8 between
  // "Update failed" and "Retry".
  failed->setSpacing(kGap - kLinkPadding);
  auto* failedText =
      makeLabel(QStringLiteral("Update failed"), style::font(12), style::kTextMuted, failedRow_);
  failedText->setObjectName(QStringLiteral("main-window-update-failed"));
  retry_ = new LinkButton(QStringLiteral("Retry"), failedRow_);
  retry_->setObjectName(QStringLiteral("main-window-update-retry-button"));
  retry_->setFont(style::font(12, QFont::DemiBold));
  // The stretch pushes the failed text and Retry against the right edge.
  failed->addStretch(1);
  failed->addWidget(failedText);
  failed->addWidget(retry_);
  column->addWidget(failedRow_);

  connect(install_, &QAbstractButton::clicked, this, &UpdateSlot::installClicked);
  connect(retry_, &QAbstractButton::clicked, this, &UpdateSlot::retryClicked);
  // Rendering the default empty view hides all three faces until the first real view arrives.
  render(view_);
}

void UpdateSlot::render(const UpdateSlotView& view) {
  using Kind = UpdateSlotView::Kind;
  view_ = view;
  // The error, progress and unsupported kinds share one label, which differs only in colour, line
  // limit and object name.
  const bool isLine =
      view.kind == Kind::error || view.kind == Kind::progress || view.kind == Kind::unsupported;
  line_->setVisible(isLine);
  if (isLine) {
    line_->setText(view.text);
    line_->setColor(view.kind == Kind::error ? style::kError : style::kTextMuted);
    // The progress line stays on one line, while error and unsupported texts may wrap to two.
    line_->setMaximumLines(view.kind == Kind::progress ? 1 : 2);
    line_->setObjectName(view.kind == Kind::error      ? "main-window-update-error"
                         : view.kind == Kind::progress ? "main-window-update-progress"
                                                       : "main-window-update-unsupported");
  }
  const bool isInstall = view.kind == Kind::install || view.kind == Kind::installing;
  install_->setVisible(isInstall);
  if (isInstall) install_->setContent(view.text, view.kind == Kind::installing);
  failedRow_->setVisible(view.kind == Kind::failed);
  // The slot's content and size change with the kind, so the parent layout must ask for the size
  // again.
  updateGeometry();
}

QSize UpdateSlot::preferredSize(int maximumWidth) const {
  const int width = qMin(maximumWidth, sizeHint().width());
  // When the layout reports height-for-width, the height is measured at the clamped width, so a
  // line wrapped to two lines gets its real height.
  return {width, hasHeightForWidth() ? heightForWidth(width) : sizeHint().height()};
}

}  // namespace zendra::ui
