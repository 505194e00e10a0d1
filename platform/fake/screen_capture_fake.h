// A scripted screenshot service: tests choose the permission answers, the images and failures,
// and read back the rectangles that were asked for.
#pragma once

#include <QPromise>
#include <deque>
#include <memory>
#include <vector>

#include "platform/screen_capture.h"

namespace zendra::platform {

class FakeScreenCapture : public ScreenCapture {
 public:
  FakeScreenCapture() = default;
  ~FakeScreenCapture() override;

  bool preflightAccess() override { return access_; }
  bool requestAccess() override;
  QFuture<Screenshot> captureImage(Rect rectInDisplaySpace) override;

  // Permission: the preflight answer and the answer of a request.
  void setAccess(bool granted) { access_ = granted; }
  void setRequestAnswer(bool answer) { requestAnswer_ = answer; }
  int requestCount() const { return requestCount_; }

  // The next captures answer these, in order; once they are used up, a capture answers an
  // image of the asked rectangle times `scale()` pixels filled with `fill()`.
  void enqueue(Screenshot result) { scripted_.push_back(std::move(result)); }
  void enqueueImage(QImage image) { enqueue(Screenshot{std::move(image), std::nullopt}); }
  void enqueueError(std::string message) { enqueue(Screenshot{std::nullopt, std::move(message)}); }
  void enqueueNothing() { enqueue(Screenshot{}); }
  void setScale(double scale) { scale_ = scale; }
  double scale() const { return scale_; }
  void setFill(QRgb fill) { fill_ = fill; }
  QRgb fill() const { return fill_; }

  // When held, captures finish only on release(); otherwise on the next event-loop turn.
  void setHold(bool hold) { hold_ = hold; }
  // Finishes every held capture, oldest first; answers how many finished.
  int release();
  int pendingCount() const { return int(pending_.size()); }

  // Every rectangle asked for, oldest first.
  const std::vector<Rect>& requests() const { return requests_; }

 private:
  struct Pending {
    std::shared_ptr<QPromise<Screenshot>> promise;
    Screenshot result;
  };
  Screenshot nextResult(const Rect& rect);
  static void finish(Pending pending);

  bool access_ = true;
  bool requestAnswer_ = false;
  int requestCount_ = 0;
  double scale_ = 1;
  QRgb fill_ = qRgb(255, 255, 255);
  bool hold_ = false;
  std::deque<Screenshot> scripted_;
  std::deque<Pending> pending_;
  std::vector<Rect> requests_;
};

}  // namespace zendra::platform
