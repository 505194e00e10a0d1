// A scripted screenshot service for tests and headless runs.
#include "platform/fake/screen_capture_fake.h"

#include <QTimer>
#include <cmath>

namespace zendra::platform {

FakeScreenCapture::~FakeScreenCapture() {
  // A capture still held when the service goes away ends with an error, never unanswered.
  for (Pending& p : pending_) {
    p.result = Screenshot{std::nullopt, std::string("The screenshot service went away")};
    finish(std::move(p));
  }
}

bool FakeScreenCapture::requestAccess() {
  ++requestCount_;
  return requestAnswer_;
}

Screenshot FakeScreenCapture::nextResult(const Rect& rect) {
  if (!scripted_.empty()) {
    Screenshot s = std::move(scripted_.front());
    scripted_.pop_front();
    return s;
  }
  const int w = std::max(1, int(std::lround(rect.width * scale_)));
  const int h = std::max(1, int(std::lround(rect.height * scale_)));
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(fill_);
  return Screenshot{std::move(image), std::nullopt};
}

QFuture<Screenshot> FakeScreenCapture::captureImage(Rect rect) {
  requests_.push_back(rect);
  Pending p{std::make_shared<QPromise<Screenshot>>(), nextResult(rect)};
  p.promise->start();
  QFuture<Screenshot> future = p.promise->future();
  if (hold_) {
    pending_.push_back(std::move(p));
  } else {
    // The real service completes later on another queue; never inside the call.
    QTimer::singleShot(0, [p = std::move(p)]() mutable { finish(std::move(p)); });
  }
  return future;
}

int FakeScreenCapture::release() {
  int n = 0;
  while (!pending_.empty()) {
    Pending p = std::move(pending_.front());
    pending_.pop_front();
    finish(std::move(p));
    ++n;
  }
  return n;
}

void FakeScreenCapture::finish(Pending pending) {
  pending.promise->addResult(std::move(pending.result));
  pending.promise->finish();
}

}  // namespace zendra::platform
