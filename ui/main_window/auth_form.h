// The sign-in and registration form of the main window: fields, their errors and the buttons.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <optional>

#include "ui/main_window/main_window_widgets.h"

namespace zendra::ui {

// Sign-in modes of the form.
enum class AuthMode { login, registration };

// What the form shows; the screen owns these values and hands them over after every change.
struct AuthFormView {
  AuthMode mode = AuthMode::login;
  bool busy = false;
  std::optional<QString> emailError;
  std::optional<QString> passwordError;
  std::optional<QString> confirmationError;
  std::optional<QString> generalError;
};

// The form (identifier "main-window-auth-form", at most 320 points wide). It draws what it is
// given and reports the user's intents; it keeps no state of its own beyond the typed texts.
// Enter moves from the email to the password field, in registration mode on to the
// confirmation field, and submits from the last field of the mode unless busy.
class AuthForm : public QWidget {
  Q_OBJECT

 public:
  AuthForm(const QString& logoPath, QWidget* parent = nullptr);

  void render(const AuthFormView& view);

  QLineEdit* emailField() const { return email_; }
  QLineEdit* passwordField() const { return password_; }
  QLineEdit* confirmationField() const { return confirmation_; }

 signals:
  // Submit was clicked, or Enter pressed in the mode's last field while not busy.
  void submitRequested();
  void toggleModeRequested();
  // The user changed a field's text (not the program).
  void emailEdited();
  void passwordEdited();
  void confirmationEdited();

 private:
  // A field with its own error line under it.
  QLineEdit* addField(const QString& identifier, const QString& hint, QLabel** error);
  static void showError(QLineEdit* field, QLabel* label, const std::optional<QString>& error);

  AuthFormView view_;
  QLabel* title_ = nullptr;
  QLabel* subtitle_ = nullptr;
  QLineEdit* email_ = nullptr;
  QLineEdit* password_ = nullptr;
  QLineEdit* confirmation_ = nullptr;
  QWidget* confirmationBlock_ = nullptr;  // the confirmation field and its error line
  QLabel* emailError_ = nullptr;
  QLabel* passwordError_ = nullptr;
  QLabel* confirmationError_ = nullptr;
  QLabel* generalError_ = nullptr;
  QPushButton* submit_ = nullptr;
  LinkButton* toggle_ = nullptr;
};

}  // namespace zendra::ui
