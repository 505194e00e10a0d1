// The main window's screen: restore spinner, sign-in form or account view, update slot, footer.
#include "ui/main_window/main_window_home.h"

#include <QApplication>
#include <QCoroTimer>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>

#include "ui/main_window/account_view.h"
#include "ui/main_window/auth_validation.h"
#include "ui/main_window/main_window_style.h"
#include "ui/main_window/native_main_window_shortcut_service.h"
#include "ui/main_window/native_main_window_text_input_focus_reporter.h"
#include "ui/main_window/native_updater_service.h"
#include "ui/main_window/update_slot.h"

namespace zendra::ui {

namespace {

constexpr int kSidePadding = 24;
// Top and bottom padding of the centred pages, bottom gap of the footer, and the update slot's
// inset from the top and right edges.
constexpr int kVerticalPadding = 48;  // keeps the centred column clear of the footer
constexpr int kFooterBottom = 18;
constexpr int kUpdateSlotInset = 16;

// Shown when a call fails in a way the host's contract does not describe (for example a
// host without the channel); the screen leaves its busy or restoring state either way.
const QString kUnexpectedFailure = QStringLiteral("Something went wrong. Please try again.");
const QString kShortcutFailure = QStringLiteral("Shortcut update failed.");
const QString kUpdateFailure = QStringLiteral("Update failed.");

// Host answers that come back at once, without the user pressing anything: asking again
// would only repeat them, so recording ends with the message shown.
bool endsRecording(const std::string& code) {
  // Other codes keep recording: the message is shown and the keys are asked for again.
  return code == "recording_unavailable" || code == "recording_in_progress" ||
         code == "bad_arguments" || code == "app_unavailable" || code == "invalid_response";
}

QString qtext(const std::string& text) {
  return QString::fromStdString(text);
}

// A page that centres `content` with the window's side padding.
QWidget* centredPage(QWidget* content, QWidget* parent) {
  auto* page = new QWidget(parent);
  auto* rows = new QVBoxLayout(page);
  rows->setContentsMargins(kSidePadding, kVerticalPadding, kSidePadding, kVerticalPadding);
  rows->addStretch(1);
  auto* columns = new QHBoxLayout();
  columns->addStretch(1);
  content->setParent(page);
  // Stretches of 1, 100 and 1 give the content nearly all the width; its own maximum width decides
  // the rest, and the side stretches keep it centred.
  columns->addWidget(content, 100);
  columns->addStretch(1);
  rows->addLayout(columns);
  rows->addStretch(1);
  return page;
}

// The report is fire-and-forget: a failure is only logged, and the remembered focus state is not
// rolled back.
QCoro::Task<> sendTextInputFocus(NativeMainWindowTextInputFocusReporter* reporter, bool focused) {
  try {
    co_await reporter->setTextInputFocused(focused);
  } catch (const std::exception& error) {
    qInfo().noquote() << QStringLiteral("Zendra main window focus update failed: ") + error.what();
  }
}

}  // namespace

MainWindowHome::MainWindowHome(MainWindowServices services, const QString& assetsPath,
                               QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
  setObjectName(QStringLiteral("main-window-home"));
  setAutoFillBackground(true);
  const QString logoPath = assetsPath + QStringLiteral("/images/logo.png");

  // Three pages share the stack; render chooses the current one.
  pages_ = new QStackedLayout(this);
  pages_->setStackingMode(QStackedLayout::StackOne);

  auto* spinner = new ProgressRing(28, 2);
  spinner->setObjectName(QStringLiteral("main-window-restore-loading"));
  spinner->setAccessibleName(QStringLiteral("Loading"));
  restorePage_ = new QWidget(this);
  auto* restoreLayout = new QVBoxLayout(restorePage_);
  restoreLayout->addWidget(spinner, 0, Qt::AlignCenter);
  spinner->setParent(restorePage_);
  pages_->addWidget(restorePage_);

  // Created without a parent; centredPage reparents it onto its page.
  form_ = new AuthForm(logoPath);
  formPage_ = centredPage(form_, this);
  pages_->addWidget(formPage_);

  account_ = new AccountView(logoPath);
  accountPage_ = centredPage(account_, this);
  pages_->addWidget(accountPage_);

  // The update slot and footer are in no layout: placeOverlays puts them over the pages by hand.
  updateSlot_ = new UpdateSlot(this);
  footer_ = new QLabel(QStringLiteral("zendra · trigger · translate faster"), this);
  footer_->setObjectName(QStringLiteral("main-window-footer"));
  footer_->setFont(style::monospaceFont(11));
  footer_->setAlignment(Qt::AlignCenter);
  QPalette footerPalette = footer_->palette();
  footerPalette.setColor(QPalette::WindowText, style::kTextFaint);
  footer_->setPalette(footerPalette);

  connect(form_, &AuthForm::submitRequested, this, [this] { submit(); });
  connect(form_, &AuthForm::toggleModeRequested, this, [this] { toggleMode(); });
  connect(form_, &AuthForm::emailEdited, this, [this] {
    emailError_.reset();
    render();
  });
  connect(form_, &AuthForm::passwordEdited, this, [this] {
    passwordError_.reset();
    // Changing the password also clears the confirmation error, since whether the two match
    // depends on it.
    confirmationError_.reset();
    render();
  });
  connect(form_, &AuthForm::confirmationEdited, this, [this] {
    confirmationError_.reset();
    render();
  });
  connect(account_, &AccountView::logoutRequested, this, [this] { logout(); });
  connect(account_->shortcutRow(), &LookupShortcutRow::chipClicked, this,
          [this] { recordLookupShortcut(); });
  connect(updateSlot_, &UpdateSlot::installClicked, this, [this] { installUpdate(); });
  connect(updateSlot_, &UpdateSlot::retryClicked, this, [this] { retryUpdateCheck(); });

  // The first render shows the restore spinner before any request starts.
  render();

  // The connection is kept so the destructor can cut it before its last report.
  focusConnection_ =
      connect(qApp, &QApplication::focusChanged, this, [this] { handleTextInputFocusChanged(); });
  // The four tasks start without waiting on one another; each runs to its first co_await and
  // resumes when its answer comes.
  restoreSession();
  loadLookupShortcut();
  subscribeToUpdaterStates();
  loadAppVersion();
}

MainWindowHome::~MainWindowHome() {
  // Disconnecting first keeps focus changes during teardown from reaching the handler; the final
  // report then tells the host no field has focus.
  disconnect(focusConnection_);
  reportTextInputFocus(false);
}

// ---- Account -------------------------------------------------------------------------------

QCoro::Task<> MainWindowHome::restoreSession() {
  // The widget may be destroyed while a call is awaited, so `self` is checked after every co_await
  // and the services are copied into locals first.
  QPointer<MainWindowHome> self(this);
  auto configure = services_.configure;
  NativeAuthService* auth = services_.auth;
  try {
    // Configuration runs before the restore; if it throws, the restore is skipped and the screen
    // falls back to signed out.
    if (configure) co_await configure();
    if (!self) co_return;
    AuthSession session = co_await auth->restoreSession();
    if (!self) co_return;
    session_ = std::move(session);
    // In each outcome restoring_ ends, so the spinner never stays up.
    restoring_ = false;
  } catch (const AuthException& error) {
    if (!self) co_return;
    session_ = AuthSession::signedOut();
    generalError_ = qtext(error.message());
    restoring_ = false;
  } catch (const std::exception& error) {
    if (!self) co_return;
    qInfo().noquote() << "Zendra main window: session restore failed:" << error.what();
    session_ = AuthSession::signedOut();
    generalError_ = kUnexpectedFailure;
    restoring_ = false;
  }
  render();
}

QCoro::Task<> MainWindowHome::submit() {
  // Repeated submits while a request is out, before the restore ends or once signed in are
  // ignored.
  if (busy_ || restoring_ || session_.authenticated) co_return;
  // Only the email is trimmed; passwords are sent exactly as typed.
  const QString email = form_->emailField()->text().trimmed();
  const QString password = form_->passwordField()->text();
  const QString confirmation = form_->confirmationField()->text();
  // The mode is copied so validation and the request use the same one.
  const AuthMode mode = mode_;

  emailError_ = validateAuthEmail(email);
  passwordError_ = validateAuthPassword(password);
  confirmationError_ = mode == AuthMode::registration
                           ? validateAuthPasswordConfirmation(confirmation, password)
                           : std::nullopt;
  generalError_.reset();
  // Any field error is drawn and nothing is sent.
  if (emailError_ || passwordError_ || confirmationError_) {
    render();
    co_return;
  }
  busy_ = true;
  // Busy is drawn before the request goes out.
  render();

  QPointer<MainWindowHome> self(this);
  NativeAuthService* auth = services_.auth;
  try {
    AuthSession session;
    if (mode == AuthMode::login)
      session = co_await auth->login(email.toStdString(), password.toStdString());
    else
      session = co_await auth->registerAccount(email.toStdString(), password.toStdString());
    if (!self) co_return;
    // Focus is dropped before the session switches pages, so the host is told no text field has
    // focus.
    clearTextInputFocus();
    session_ = std::move(session);
    busy_ = false;
    // Only the passwords are cleared; the email is kept, and focusFormAfterSignOut later uses it
    // to pick the field to focus.
    form_->passwordField()->clear();
    form_->confirmationField()->clear();
  } catch (const AuthException& error) {
    if (!self) co_return;
    generalError_ = qtext(error.message());
    busy_ = false;
  } catch (const std::exception& error) {
    if (!self) co_return;
    qInfo().noquote() << "Zendra main window: sign-in failed:" << error.what();
    generalError_ = kUnexpectedFailure;
    busy_ = false;
  }
  render();
}

// A second sign-out while one is in flight is ignored.
QCoro::Task<> MainWindowHome::logout() {
  if (busy_) co_return;
  busy_ = true;
  generalError_.reset();
  render();

  QPointer<MainWindowHome> self(this);
  NativeAuthService* auth = services_.auth;
  try {
    AuthSession session = co_await auth->logout();
    if (!self) co_return;
    session_ = std::move(session);
    busy_ = false;
    render();
    // The session answered may still be signed in; only a signed-out one gets the form focused.
    // The zero delay lets the page switch from render take effect first.
    if (!session_.authenticated) QTimer::singleShot(0, this, [this] { focusFormAfterSignOut(); });
    // Success skips the shared failure tail below.
    co_return;
  } catch (const AuthException& error) {
    if (!self) co_return;
    generalError_ = qtext(error.message());
  } catch (const std::exception& error) {
    if (!self) co_return;
    qInfo().noquote() << "Zendra main window: sign-out failed:" << error.what();
    generalError_ = kUnexpectedFailure;
  }
  busy_ = false;
  render();
}

void MainWindowHome::focusFormAfterSignOut() {
  if (session_.authenticated) return;
  const bool hasEmail = !form_->emailField()->text().trimmed().isEmpty();
  (hasEmail ? form_->passwordField() : form_->emailField())->setFocus(Qt::OtherFocusReason);
  // Reported directly; reportTextInputFocus drops repeats, so a focusChanged report as well sends
  // at most once.
  reportTextInputFocus(true);
}

void MainWindowHome::toggleMode() {
  if (busy_) return;
  // Each switch clears every error so messages of one mode never show in the other.
  mode_ = mode_ == AuthMode::login ? AuthMode::registration : AuthMode::login;
  emailError_.reset();
  passwordError_.reset();
  confirmationError_.reset();
  generalError_.reset();
  render();
}

// ---- Lookup shortcut -------------------------------------------------------------------------

QCoro::Task<> MainWindowHome::loadLookupShortcut() {
  QPointer<MainWindowHome> self(this);
  NativeMainWindowShortcutService* shortcuts = services_.shortcuts;
  try {
    ShortcutBinding binding = co_await shortcuts->getShortcutBinding();
    if (!self) co_return;
    binding_ = std::move(binding);
    shortcutError_.reset();
  } catch (const ShortcutException& error) {
    if (!self) co_return;
    shortcutError_ = qtext(error.message());
  } catch (const ShortcutRecordingCancelled&) {
    // A cancelled request leaves the current error and binding as they are.
    if (!self) co_return;
  } catch (const std::exception& error) {
    if (!self) co_return;
    qInfo().noquote() << "Zendra main window: shortcut request failed:" << error.what();
    shortcutError_ = kShortcutFailure;
  }
  // Loading ends whatever the outcome, so the chip becomes usable even after a failure.
  shortcutLoading_ = false;
  render();
}

QCoro::Task<> MainWindowHome::recordLookupShortcut() {
  // Guards against a second recording and against recording before the binding has loaded.
  if (recording_ || shortcutLoading_) co_return;
  recording_ = true;
  shortcutError_.reset();
  render();

  QPointer<MainWindowHome> self(this);
  NativeMainWindowShortcutService* shortcuts = services_.shortcuts;
  // `self` is tested first, so recording_ is never read after the widget is gone; the loop asks
  // again until a binding, a cancel, an ending error or an unexpected failure.
  while (self && recording_) {
    try {
      ShortcutBinding binding = co_await shortcuts->recordShortcut();
      if (!self) co_return;
      binding_ = std::move(binding);
      recording_ = false;
      shortcutError_.reset();
    } catch (const ShortcutRecordingCancelled&) {
      if (!self) co_return;
      recording_ = false;
    } catch (const ShortcutException& error) {
      if (!self) co_return;
      shortcutError_ = qtext(error.message());
      if (endsRecording(error.code())) recording_ = false;
    } catch (const std::exception& error) {
      if (!self) co_return;
      qInfo().noquote() << "Zendra main window: shortcut recording failed:" << error.what();
      shortcutError_ = kShortcutFailure;
      recording_ = false;
    }
    render();
    // The user's keys were not usable: let the screen draw the message, then record again.
    if (recording_) co_await QCoro::sleepFor(std::chrono::milliseconds(0));
  }
}

// ---- Updates ---------------------------------------------------------------------------------

QCoro::Task<> MainWindowHome::loadAppVersion() {
  QPointer<MainWindowHome> self(this);
  NativeUpdaterService* updater = services_.updater;
  try {
    const AppVersionInfo info = co_await updater->getCurrentVersion();
    // An empty version is treated as none, so no label is shown.
    if (!self || info.version.empty()) co_return;
    version_ = qtext(info.version);
    render();
  } catch (const std::exception&) {
    // Without a version the label stays away.
  }
}

void MainWindowHome::subscribeToUpdaterStates() {
  QPointer<MainWindowHome> self(this);
  // The callback holds a QPointer, not `this`, since a state may arrive after the widget is gone.
  // Each new state clears the update error, and an install request stays marked only while the
  // host reports installing.
  updateSubscription_ = services_.updater->listenStates([self](const UpdaterState& state) {
    if (!self) return;
    self->updateState_ = state;
    self->updateError_.reset();
    if (state.stage != UpdaterStage::installing) self->installRequested_ = false;
    self->render();
  });
}

QCoro::Task<> MainWindowHome::retryUpdateCheck() {
  // Success is not handled here; any news arrives through the state stream.
  updateError_.reset();
  render();
  QPointer<MainWindowHome> self(this);
  NativeUpdaterService* updater = services_.updater;
  try {
    co_await updater->checkForUpdates();
  } catch (const UpdaterException& error) {
    if (!self) co_return;
    updateError_ = qtext(error.message());
    render();
  } catch (const std::exception&) {
    if (!self) co_return;
    updateError_ = kUpdateFailure;
    render();
  }
}

QCoro::Task<> MainWindowHome::installUpdate() {
  // Marked at once so the slot can reflect the request before the host reports a new state.
  installRequested_ = true;
  updateError_.reset();
  render();
  QPointer<MainWindowHome> self(this);
  NativeUpdaterService* updater = services_.updater;
  // The failure is kept aside so both catch paths share one tail after the `self` check.
  std::optional<QString> failure;
  try {
    co_await updater->installAndRelaunch();
  } catch (const UpdaterException& error) {
    failure = qtext(error.message());
  } catch (const std::exception&) {
    failure = kUpdateFailure;
  }
  // After a successful call nothing is changed here; only a failure resets the request and shows
  // its message.
  if (!self || !failure) co_return;
  installRequested_ = false;
  updateError_ = failure;
  render();
}

// ---- Text-focus reporting --------------------------------------------------------------------

void MainWindowHome::handleTextInputFocusChanged() {
  const QWidget* focus = QApplication::focusWidget();
  // Focus counts as text input only in one of the form's three fields.
  const bool focused = focus && (focus == form_->emailField() || focus == form_->passwordField() ||
                                 focus == form_->confirmationField());
  reportTextInputFocus(focused);
}

void MainWindowHome::reportTextInputFocus(bool focused) {
  // Only changes are sent, so repeated focusChanged events send nothing new.
  if (focused == lastReportedFocus_) return;
  lastReportedFocus_ = focused;
  sendTextInputFocus(services_.focusReporter, focused);
}

void MainWindowHome::clearTextInputFocus() {
  for (QLineEdit* field : {form_->emailField(), form_->passwordField(), form_->confirmationField()})
    field->clearFocus();
  reportTextInputFocus(false);
}

// ---- Drawing ---------------------------------------------------------------------------------

void MainWindowHome::render() {
  const bool signedIn = session_.authenticated;
  // Restoring outranks the session: while restoring_ holds, the spinner shows even for a signed-in
  // session.
  QWidget* page = restoring_ ? restorePage_ : signedIn ? accountPage_ : formPage_;
  if (pages_->currentWidget() != page) pages_->setCurrentWidget(page);

  form_->render({mode_, busy_, emailError_, passwordError_, confirmationError_, generalError_});

  AccountViewModel account;
  // The email is filled only when the session carries a user.
  if (session_.user) account.email = qtext(session_.user->email);
  account.version = version_;
  account.generalError = generalError_;
  account.busy = busy_;
  account_->render(account);
  // Loading outranks recording, so the chip stays inert until the binding is known.
  const ShortcutChipState chip = shortcutLoading_ ? ShortcutChipState::loading
                                 : recording_     ? ShortcutChipState::recording
                                                  : ShortcutChipState::ready;
  account_->shortcutRow()->render(qtext(lookupShortcutChipLabel(binding_, recording_)), chip,
                                  shortcutError_);

  const UpdateSlotView update = describeUpdateSlot(updateState_, installRequested_, updateError_);
  updateSlot_->render(update);
  // The update slot shows only after the restore, while signed in, and when there is something to
  // show.
  updateSlot_->setVisible(!restoring_ && signedIn && update.kind != UpdateSlotView::Kind::empty);
  footer_->setVisible(!restoring_);
  // Overlay sizes depend on what was just rendered, so they are placed again after each render.
  placeOverlays();
}

void MainWindowHome::resizeEvent(QResizeEvent* event) {
  // The base handler runs first, so width() and height() already hold the new size.
  QWidget::resizeEvent(event);
  placeOverlays();
}

void MainWindowHome::placeOverlays() {
  // The slot is capped at its maximum width and at the window minus both insets: a 400-wide window
  // offers 368.
  const QSize slot =
      updateSlot_->preferredSize(qMin(UpdateSlot::kMaximumWidth, width() - 2 * kUpdateSlotInset));
  // Anchored to the top-right corner, 16 points in from each edge.
  updateSlot_->setGeometry(width() - kUpdateSlotInset - slot.width(), kUpdateSlotInset,
                           slot.width(), slot.height());
  updateSlot_->raise();
  const QSize footer = footer_->sizeHint();
  // The footer spans the full width, 18 points above the bottom; raise keeps it above the stacked
  // pages.
  footer_->setGeometry(0, height() - kFooterBottom - footer.height(), width(), footer.height());
  footer_->raise();
}

}  // namespace zendra::ui
