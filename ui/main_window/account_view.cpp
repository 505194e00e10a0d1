// The signed-in account view: logo, title with the version, the lookup-shortcut row, and the
// "Signed in as" line with "Sign out".
#include "ui/main_window/account_view.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "ui/main_window/main_window_logo.h"
#include "ui/main_window/main_window_style.h"

namespace zendra::ui {

namespace {

constexpr int kMaximumWidth = 480;
constexpr int kVersionGap = 8;

// The title centred on the row, the version label 8 points to its right on the same baseline.
// The version hangs out of the centred title, so the title never moves off centre.
class TitleRow : public QWidget {
 public:
  TitleRow(QLabel* title, QLabel* version, QWidget* parent)
      : QWidget(parent), title_(title), version_(version) {
    title_->setParent(this);
    version_->setParent(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  }

  QSize sizeHint() const override {
    const QSize title = title_->sizeHint();
    const int hang = version_->sizeHint().width() + kVersionGap;
    return {title.width() + 2 * hang, title.height()};
  }

  void relayout() {
    const QSize title = title_->sizeHint();
    const int left = (width() - title.width()) / 2;
    title_->setGeometry(left, 0, title.width(), title.height());
    const QSize version = version_->sizeHint();
    // Baselines meet: the small label sits lower by the difference of the ascents.
    const int baseline = QFontMetrics(title_->font()).ascent();
    const int top = baseline - QFontMetrics(version_->font()).ascent();
    version_->setGeometry(left + title.width() + kVersionGap, top, version.width(),
                          version.height());
  }

 protected:
  void resizeEvent(QResizeEvent*) override { relayout(); }

 private:
  QLabel* title_;
  QLabel* version_;
};

}  // namespace

AccountView::AccountView(const QString& logoPath, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("main-window-account-view"));
  setMaximumWidth(kMaximumWidth);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  column->addWidget(new MainWindowLogo(logoPath, 46, this), 0, Qt::AlignHCenter);
  column->addSpacing(14 - MainWindowLogo::kShadowMargin);

  auto* title =
      makeLabel(QStringLiteral("Zendra"), style::font(26, QFont::Bold), style::kText, this);
  title->setObjectName(QStringLiteral("main-window-title"));
  version_ = makeLabel({}, style::font(12, QFont::Medium), style::kTextMuted, this);
  version_->setObjectName(QStringLiteral("main-window-version-label"));
  version_->hide();
  column->addWidget(new TitleRow(title, version_, this));
  column->addSpacing(36 - LookupShortcutChip::kGlowMargin);

  shortcutRow_ = new LookupShortcutRow(this);
  column->addWidget(shortcutRow_);

  generalError_ = makeLabel({}, style::font(13), style::kError, this);
  generalError_->setObjectName(QStringLiteral("main-window-auth-error"));
  generalError_->setAlignment(Qt::AlignCenter);
  generalError_->setWordWrap(true);
  generalError_->setContentsMargins(0, 0, 0, 12);
  column->addWidget(generalError_);

  auto* line = new QWidget(this);
  auto* row = new QHBoxLayout(line);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  row->addStretch(1);
  row->addWidget(
      makeLabel(QStringLiteral("Signed in as"), style::font(13), style::kTextMuted, line));
  email_ = makeLabel({}, style::font(13, QFont::Medium), style::kText, line);
  email_->setObjectName(QStringLiteral("main-window-account-email"));
  email_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  row->addWidget(email_);
  row->addWidget(makeLabel(QStringLiteral("·"), style::font(13), style::kTextFaint, line));
  logout_ = new LinkButton(QStringLiteral("Sign out"), line);
  logout_->setObjectName(QStringLiteral("main-window-logout-button"));
  logout_->setFont(style::font(13, QFont::Medium));
  row->addSpacing(-4);  // the link's own padding stands in for part of the gap
  row->addWidget(logout_);
  row->addStretch(1);
  column->addWidget(line);

  connect(logout_, &QAbstractButton::clicked, this, &AccountView::logoutRequested);
}

void AccountView::render(const AccountViewModel& model) {
  email_->setText(model.email.isEmpty() ? QStringLiteral("Account active") : model.email);
  version_->setText(model.version ? QStringLiteral("v") + *model.version : QString());
  version_->setVisible(model.version.has_value());
  if (auto* row = static_cast<TitleRow*>(version_->parentWidget())) {
    row->updateGeometry();
    row->relayout();
  }
  generalError_->setText(model.generalError.value_or(QString()));
  generalError_->setVisible(model.generalError.has_value());
  logout_->setText(model.busy ? QStringLiteral("Signing out...") : QStringLiteral("Sign out"));
  // Keep the focus on the view rather than let the disabled link pass it on.
  if (model.busy && logout_->hasFocus()) setFocus(Qt::OtherFocusReason);
  logout_->setEnabled(!model.busy);
  logout_->updateGeometry();
}

}  // namespace zendra::ui
