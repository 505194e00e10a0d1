// The sign-in and registration form of the main window: fields, their errors and the buttons.
#include "ui/main_window/auth_form.h"

#include <QStyle>
#include <QVBoxLayout>

#include "ui/main_window/main_window_logo.h"
#include "ui/main_window/main_window_style.h"

namespace zendra::ui {

namespace {

// Caps the form's width; the Expanding policy lets it shrink below this.
constexpr int kMaximumWidth = 320;

}  // namespace

// Builds a single column. Each field comes from addField inside its own block, and the column adds
// that block. render(view_) at the end fills in the texts for the default view.
AuthForm::AuthForm(const QString& logoPath, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("main-window-auth-form"));
  setMaximumWidth(kMaximumWidth);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* logo = new MainWindowLogo(logoPath, 42, this);
  column->addWidget(logo, 0, Qt::AlignHCenter);
  column->addSpacing(14 - MainWindowLogo::kShadowMargin);

  title_ = makeLabel({}, style::font(22, QFont::Bold), style::kText, this);
  title_->setAlignment(Qt::AlignCenter);
  column->addWidget(title_);
  column->addSpacing(4);
  subtitle_ = makeLabel({}, style::font(13), style::kTextMuted, this);
  subtitle_->setAlignment(Qt::AlignCenter);
  column->addWidget(subtitle_);
  column->addSpacing(26);

  email_ =
      addField(QStringLiteral("main-window-email-field"), QStringLiteral("Email"), &emailError_);
  email_->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
  // parentWidget() is the block made by addField, which holds the field and its error label.
  column->addWidget(email_->parentWidget());
  column->addSpacing(12);

  password_ = addField(QStringLiteral("main-window-password-field"), QStringLiteral("Password"),
                       &passwordError_);
  column->addWidget(password_->parentWidget());

  confirmation_ = addField(QStringLiteral("main-window-confirm-password-field"),
                           QStringLiteral("Confirm password"), &confirmationError_);
  confirmationBlock_ = confirmation_->parentWidget();
  // The 12-point gap lives inside the confirmation block, so hiding the block in sign-in mode also
  // removes the gap.
  confirmationBlock_->layout()->setContentsMargins(0, 12, 0, 0);
  column->addWidget(confirmationBlock_);
  for (QLineEdit* secret : {password_, confirmation_}) {
    secret->setEchoMode(QLineEdit::Password);
    secret->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoAutoUppercase |
                                Qt::ImhNoPredictiveText);
  }

  generalError_ = makeLabel({}, style::font(13), style::kError, this);
  generalError_->setAlignment(Qt::AlignCenter);
  generalError_->setObjectName(QStringLiteral("main-window-auth-error"));
  generalError_->setWordWrap(true);
  generalError_->setContentsMargins(0, 14, 0, 0);
  column->addWidget(generalError_);
  column->addSpacing(18);

  submit_ = new QPushButton(this);
  submit_->setObjectName(QStringLiteral("main-window-submit-button"));
  submit_->setFont(style::font(14, QFont::DemiBold));
  submit_->setCursor(Qt::PointingHandCursor);
  submit_->setAutoDefault(false);
  // A click keeps the focus in the field the user typed in; Tab still reaches the button.
  submit_->setFocusPolicy(Qt::TabFocus);
  column->addWidget(submit_);
  column->addSpacing(12);

  toggle_ = new LinkButton({}, this);
  toggle_->setObjectName(QStringLiteral("main-window-toggle-mode-button"));
  toggle_->setFont(style::font(13, QFont::Medium));
  column->addWidget(toggle_, 0, Qt::AlignHCenter);

  setTabOrder(email_, password_);
  setTabOrder(password_, confirmation_);
  setTabOrder(confirmation_, submit_);
  setTabOrder(submit_, toggle_);

  connect(submit_, &QPushButton::clicked, this, &AuthForm::submitRequested);
  connect(toggle_, &QAbstractButton::clicked, this, &AuthForm::toggleModeRequested);
  connect(email_, &QLineEdit::textEdited, this, &AuthForm::emailEdited);
  connect(password_, &QLineEdit::textEdited, this, &AuthForm::passwordEdited);
  connect(confirmation_, &QLineEdit::textEdited, this, &AuthForm::confirmationEdited);

  // Return in the email field moves on to the password field instead of submitting.
  connect(email_, &QLineEdit::returnPressed, this,
          [this] { password_->setFocus(Qt::TabFocusReason); });
  // Return in a line edit is not stopped by the disabled submit button, so busy is checked here.
  // In registration mode Return moves on to the confirmation field instead.
  connect(password_, &QLineEdit::returnPressed, this, [this] {
    if (view_.mode == AuthMode::registration)
      confirmation_->setFocus(Qt::TabFocusReason);
    else if (!view_.busy)
      emit submitRequested();
  });
  connect(confirmation_, &QLineEdit::returnPressed, this, [this] {
    if (!view_.busy) emit submitRequested();
  });

  render(view_);
}

// The error label is handed back through `error` and stays hidden until showError gives it a
// message.
QLineEdit* AuthForm::addField(const QString& identifier, const QString& hint, QLabel** error) {
  auto* block = new QWidget(this);
  auto* layout = new QVBoxLayout(block);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  auto* field = new QLineEdit(block);
  field->setObjectName(identifier);
  field->setPlaceholderText(hint);
  field->setAccessibleName(hint);
  field->setFont(style::font(14));
  field->setClearButtonEnabled(false);
  layout->addWidget(field);
  *error = makeLabel({}, style::font(12), style::kError, block);
  (*error)->setObjectName(identifier + QStringLiteral("-error"));
  (*error)->setWordWrap(true);
  (*error)->setContentsMargins(2, 0, 2, 0);
  (*error)->hide();
  layout->addWidget(*error);
  return field;
}

// Re-polishing happens only when the "invalid" property really changes. Unpolish and polish make
// the style sheet evaluate property selectors again.
void AuthForm::showError(QLineEdit* field, QLabel* label, const std::optional<QString>& error) {
  label->setText(error.value_or(QString()));
  label->setVisible(error.has_value());
  // The field's border turns red while its error shows.
  if (field->property("invalid").toBool() != error.has_value()) {
    field->setProperty("invalid", error.has_value());
    field->style()->unpolish(field);
    field->style()->polish(field);
  }
}

void AuthForm::render(const AuthFormView& view) {
  // Kept so the returnPressed handlers read the current mode and busy state.
  view_ = view;
  const bool registering = view.mode == AuthMode::registration;
  title_->setText(registering ? QStringLiteral("Create your account")
                              : QStringLiteral("Welcome back"));
  subtitle_->setText(registering ? QStringLiteral("Start translating in seconds")
                                 : QStringLiteral("Sign in to Zendra"));
  // Hiding the block also hides the confirmation field's error label with it.
  confirmationBlock_->setVisible(registering);

  showError(email_, emailError_, view.emailError);
  showError(password_, passwordError_, view.passwordError);
  showError(confirmation_, confirmationError_, view.confirmationError);
  generalError_->setText(view.generalError.value_or(QString()));
  generalError_->setVisible(view.generalError.has_value());

  if (registering)
    submit_->setText(view.busy ? QStringLiteral("Creating account...")
                               : QStringLiteral("Create account"));
  else
    submit_->setText(view.busy ? QStringLiteral("Signing in...") : QStringLiteral("Sign in"));
  // A disabled button would hand its focus on to the next field, which the host would read as
  // typing; the form itself holds the focus while the call runs.
  if (view.busy && (submit_->hasFocus() || toggle_->hasFocus())) setFocus(Qt::OtherFocusReason);
  // Enabled is set after the focus check, so the focus has already moved to the form before the
  // button stops accepting it.
  submit_->setEnabled(!view.busy);
  toggle_->setText(registering ? QStringLiteral("Already have an account? Sign in")
                               : QStringLiteral("Need an account? Create one"));
  // The toggle is disabled too, so the mode cannot change while a call runs.
  toggle_->setEnabled(!view.busy);
  toggle_->updateGeometry();
}

}  // namespace zendra::ui
