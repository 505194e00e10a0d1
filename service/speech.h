// Speech: IPA transcriptions and WAV audio of English words from espeak-ng.
#pragma once

#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace zendra::service {

// True for text that may be handed to the speech program: ASCII letters, with single inner
// apostrophes, hyphens or spaces, 1 to 64 characters, starting with a letter (so it can never
// be read as an option).
bool isSpeakableText(std::string_view text);

class Speech {
 public:
  // `program` is the espeak-ng executable (looked up in PATH); `voice` an espeak-ng voice.
  explicit Speech(std::string program = "espeak-ng", std::string voice = "en-us");

  // The IPA transcription between slashes ("/ˈæpəl/"), or nothing when the text is not
  // speakable or the program fails. Answers are remembered (a start of the program costs
  // about 90 ms).
  std::optional<std::string> ipa(std::string_view text);
  // A complete RIFF/WAVE file of the spoken text, or nothing as above.
  std::optional<std::string> wav(std::string_view text) const;

 private:
  std::string program_;
  std::string voice_;
  std::mutex mutex_;              // guards the remembered transcriptions
  std::list<std::string> order_;  // most recently added last; bounded
  std::unordered_map<std::string, std::string> ipaCache_;
};

}  // namespace zendra::service
