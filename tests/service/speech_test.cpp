// Speech and the process runner: what may reach espeak-ng, its IPA and WAV output, and how
// a child process is run (argument vector, deadline, output bound).
#include "service/speech.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "service/process_runner.h"
#include "service/pronunciation_store.h"

namespace zendra::service {
namespace {

// Letters with an inner apostrophe or hyphen, single spaces between words and a single letter are
// accepted.
TEST(Speech, OnlyPlainWordsAreSpeakable) {
  for (const char* ok : {"apple", "don't", "well-known", "ice cream", "A"})
    EXPECT_TRUE(isSpeakableText(ok)) << ok;
  // Refused: leading hyphens, shell characters, doubled spaces, a trailing hyphen, a newline,
  // non-ASCII bytes and surrounding quotes.
  for (const char* bad : {"", "-w", "--stdout", "a;b", "$(id)", "two  spaces", "end-", "x\ny",
                          "caf\xC3\xA9", "'quoted'"})
    EXPECT_FALSE(isSpeakableText(bad)) << bad;
  // 65 letters are refused for length alone.
  EXPECT_FALSE(isSpeakableText(std::string(65, 'a')));
}

TEST(Speech, TranscribesAndSynthesises) {
  Speech speech;
  auto ipa = speech.ipa("apple");
  ASSERT_TRUE(ipa);
  EXPECT_EQ(ipa->front(), '/');
  EXPECT_EQ(ipa->back(), '/');
  EXPECT_NE(ipa->find("p"), std::string::npos) << *ipa;
  // A second call for the same word must give the same transcription.
  EXPECT_EQ(speech.ipa("apple"), ipa) << "remembered";
  // Option-like text gives nothing.
  EXPECT_FALSE(speech.ipa("-w /tmp/x"));

  auto wav = speech.wav("apple");
  ASSERT_TRUE(wav);
  ASSERT_GT(wav->size(), 1000u);
  // Reads a little-endian 32-bit field at the given offset.
  auto le32 = [&](size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>((*wav)[at + i]);
    return v;
  };
  EXPECT_EQ(wav->substr(0, 4), "RIFF");
  // The RIFF size must be the file size minus 8, and the data chunk's size must be every byte
  // after its 8-byte header.
  EXPECT_EQ(le32(4), wav->size() - 8) << "the real size, not the streaming placeholder";
  const auto data = wav->find("data");
  ASSERT_NE(data, std::string::npos);
  EXPECT_EQ(le32(data + 4), wav->size() - data - 8);
}

TEST(Speech, AMissingProgramGivesNothing) {
  // The program path is given to the constructor; when it does not exist, both calls answer
  // nothing.
  Speech speech("/nonexistent/espeak-ng");
  EXPECT_FALSE(speech.ipa("apple"));
  EXPECT_FALSE(speech.wav("apple"));
}

TEST(PronunciationStore, IdsAreStablePerTextAndForgottenOldestFirst) {
  Speech speech;
  // The store holds two texts; ids are 32 characters and stay the same while a text is held.
  PronunciationStore store(speech, 2);
  const auto apple = store.idFor("apple");
  EXPECT_EQ(apple.size(), 32u);
  EXPECT_EQ(store.idFor("apple"), apple);
  EXPECT_NE(store.idFor("pear"), apple);
  auto wav = store.wavFor(apple);
  ASSERT_TRUE(wav);
  EXPECT_EQ(wav->substr(0, 4), "RIFF");
  EXPECT_FALSE(store.wavFor("00000000000000000000000000000000"));
  // A third text pushes out the oldest one, and its id no longer finds audio.
  store.idFor("plum");  // pushes "apple" out
  EXPECT_FALSE(store.wavFor(apple));
  // Adding the forgotten text again issues a different id.
  EXPECT_NE(store.idFor("apple"), apple) << "a new id once forgotten";
}

TEST(ProcessRunner, PassesArgumentsVerbatimWithoutAShell) {
  const auto marker = std::filesystem::temp_directory_path() / "zendra-runner-marker";
  // The marker is removed first, so a leftover file from an earlier run cannot make the check
  // pass.
  std::filesystem::remove(marker);
  auto run =
      runProcess({"echo", "$(touch " + marker.string() + ")", ";", "|"}, std::chrono::seconds(5));
  ASSERT_TRUE(run) << run.error();
  EXPECT_EQ(run->exitCode, 0);
  EXPECT_EQ(run->standardOutput, "$(touch " + marker.string() + ") ; |\n");
  EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(ProcessRunner, ReportsFailuresDeadlinesAndExcessOutput) {
  // A program that cannot start is an error, while a nonzero exit is an ordinary result carrying
  // its code.
  auto missing = runProcess({"/nonexistent/program"}, std::chrono::seconds(5));
  EXPECT_FALSE(missing);
  auto status = runProcess({"false"}, std::chrono::seconds(5));
  ASSERT_TRUE(status);
  EXPECT_EQ(status->exitCode, 1);
  const auto started = std::chrono::steady_clock::now();
  // A 200 ms deadline on a 10 s sleep must fail with a message naming the program, and well before
  // the sleep ends.
  auto slow = runProcess({"sleep", "10"}, std::chrono::milliseconds(200));
  ASSERT_FALSE(slow);
  EXPECT_EQ(slow.error(), "sleep took too long");
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << "killed";
  // The third argument bounds the output at 1000 bytes; yes exceeds it and the run fails.
  auto chatty = runProcess({"yes"}, std::chrono::seconds(5), 1000);
  ASSERT_FALSE(chatty);
  EXPECT_EQ(chatty.error(), "yes wrote too much");
  // An empty argument vector is refused.
  EXPECT_FALSE(runProcess({}, std::chrono::seconds(1)));
}

}  // namespace
}  // namespace zendra::service
