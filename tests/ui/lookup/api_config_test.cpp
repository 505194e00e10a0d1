// The service base URL: empty path segments removed, endpoints derived from it.
#include "ui/lookup/api_config.h"

#include <gtest/gtest.h>

namespace zendra::ui {
namespace {

// Every empty segment goes, not only the trailing one; query, fragment, user, port and the encoded
// %2F survive, and a lone "/" path becomes no path at all.
TEST(ApiConfig, stripTrailingSlashRemovesEveryEmptySegment) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"http://127.0.0.1:8787/zendra/", "http://127.0.0.1:8787/zendra"},
      {"https://api.example.test//a//b/?q=1#f", "https://api.example.test/a/b?q=1#f"},
      {"https://api.example.test/", "https://api.example.test"},
      {"https://api.example.test", "https://api.example.test"},
      {"https://u@api.example.test:9/x%2Fy/", "https://u@api.example.test:9/x%2Fy"},
  };
  // Comparing the FullyEncoded form shows %2F stays escaped instead of turning into a real slash.
  for (const Case& c : cases)
    EXPECT_EQ(ApiConfig::stripTrailingSlash(QUrl(c.in)).toString(QUrl::FullyEncoded), c.out)
        << c.in;
}

TEST(ApiConfig, trailingSlashGivesIdenticalEndpoints) {
  ApiConfig with(QUrl("https://api.example.test/zendra/"), "");
  ApiConfig without(QUrl("https://api.example.test/zendra"), "");
  // Endpoints append v1/lookup/stream and v1/pronunciation to the stripped base, so a trailing
  // slash makes no difference.
  EXPECT_EQ(with.lookupStreamEndpoint(), without.lookupStreamEndpoint());
  EXPECT_EQ(with.pronunciationEndpoint(), without.pronunciationEndpoint());
  EXPECT_EQ(with.lookupStreamEndpoint().toString(),
            "https://api.example.test/zendra/v1/lookup/stream");
  EXPECT_EQ(with.pronunciationEndpoint().toString(),
            "https://api.example.test/zendra/v1/pronunciation");
}

TEST(ApiConfig, endpointsKeepTheBaseQuery) {
  ApiConfig config(QUrl("http://h/?key=1"), "");
  EXPECT_EQ(config.lookupStreamEndpoint().toString(), "http://h/v1/lookup/stream?key=1");
}

TEST(ApiConfig, pronunciationSettingIsTrimmedAndUsedAsIs) {
  // The second argument overrides the pronunciation endpoint after trimming whitespace; an
  // all-blank value falls back to the derived endpoint.
  ApiConfig config(QUrl("http://h/zendra"), "  https://voice.example.test/say?x=1 ");
  EXPECT_EQ(config.pronunciationEndpoint().toString(), "https://voice.example.test/say?x=1");
  ApiConfig blank(QUrl("http://h/zendra"), "   ");
  EXPECT_EQ(blank.pronunciationEndpoint().toString(), "http://h/zendra/v1/pronunciation");
}

TEST(ApiConfig, buildTimeDefaultIsTheReferenceService) {
  // fromEnvironment must use the effective base, which here equals the build-time
  // ZENDRA_API_BASE_URL after stripping.
  EXPECT_EQ(ApiConfig::fromEnvironment().baseUrl(), ApiConfig::effectiveApiBaseUrl());
  EXPECT_EQ(ApiConfig::effectiveApiBaseUrl().toString(),
            ApiConfig::stripTrailingSlash(QUrl(ZENDRA_API_BASE_URL)).toString());
}

}  // namespace
}  // namespace zendra::ui
