// The panel engine's application shell: the lookup card screen drawn from the lookup
// controller's state, with the card's actions wired to the controller.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "ui/overlay/card_content.h"
#include "ui/overlay/word_lookup_overlay.h"

namespace zendra::ui {

class LookupOverlayView;
class NativeOcrService;

// The card's content for one state of the controller.
CardContent cardContentFor(const LookupViewModel& model);

// Application title "Zendra", English (United States), a light scheme from the seed colour
// 0xFF1F7A8C, the card's type family; its single screen is the lookup card of
// WordLookupOverlay. Mounting the app starts the controller; destroying it stops the
// controller before the service goes.
//
//   auto* app = new WordLookupApp(std::move(service), [&] { analytics.logEvent(...); }, root);
class WordLookupApp : public QWidget {
  Q_OBJECT
 public:
  // Takes `service` (the panel engine's channels); `onTrigger` runs once per lookup trigger.
  WordLookupApp(std::unique_ptr<NativeOcrService> service, std::function<void()> onTrigger,
                QWidget* parent = nullptr);
  ~WordLookupApp() override;

  WordLookupOverlay& controller() const { return *controller_; }
  NativeOcrService& service() const { return *service_; }
  LookupOverlayView* view() const { return view_; }

 private:
  void showViewModel(bool resetScrollPosition);
  void showAnchor(OverlayAnchor anchor);

  std::unique_ptr<NativeOcrService> service_;  // outlives the controller (declared first)
  std::unique_ptr<WordLookupOverlay> controller_;
  LookupOverlayView* view_;
};

}  // namespace zendra::ui
