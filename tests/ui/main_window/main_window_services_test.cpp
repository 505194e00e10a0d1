// The main window's channel clients and records: shortcut bindings, update states, the update
// slot's lines, against a scripted host.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/coro.h"
#include "tests/ui/main_window/scripted_host.h"
#include "ui/lookup/record_fields.h"
#include "ui/main_window/native_main_window_shortcut_service.h"
#include "ui/main_window/native_updater_service.h"
#include "ui/main_window/update_slot.h"

namespace zendra::ui {
namespace {

using testing::EncodableList;
using testing::EncodableMap;
using testing::EncodableValue;
using testing::ScriptedHost;

// ---- ShortcutBinding --------------------------------------------------------------------------

TEST(ShortcutBindingRecord, ReadsKeysWithDefaultsAndTruncation) {
  // An empty map falls back to a default for every field.
  const ShortcutBinding empty = ShortcutBinding::fromMap({});
  EXPECT_EQ(empty.actionId, "lookupTrigger");
  EXPECT_EQ(empty.kind, "modifierTap");
  // fromMap's keyCode default is 0; only defaultBinding() carries 58, as checked at the end.
  EXPECT_EQ(empty.keyCode, 0);  // only the default binding carries 58
  EXPECT_EQ(empty.displayLabel, "Left Option");

  // Doubles are truncated toward zero: 40.9 becomes 40 and -2560.7 becomes -2560.
  const ShortcutBinding combo = ShortcutBinding::fromMap(
      {{"kind", "keyCombo"}, {"keyCode", 40.9}, {"modifiers", -2560.7}, {"displayLabel", "⇧⌥K"}});
  EXPECT_EQ(combo.kind, "keyCombo");
  EXPECT_EQ(combo.keyCode, 40);
  EXPECT_EQ(combo.modifiers, -2560);
  EXPECT_EQ(combo.displayLabel, "⇧⌥K");

  // Text under keyCode is ignored and null under displayLabel falls back to the default. An
  // integer under displayLabel throws RecordTypeError instead.
  EXPECT_EQ(ShortcutBinding::fromMap({{"keyCode", "40"}}).keyCode, 0);  // text is not a number
  EXPECT_EQ(ShortcutBinding::fromMap({{"displayLabel", nullptr}}).displayLabel, "Left Option");
  EXPECT_THROW(ShortcutBinding::fromMap({{"displayLabel", int64_t{3}}}), RecordTypeError);
  EXPECT_EQ(ShortcutBinding::defaultBinding().keyCode, 58);
}

TEST(ShortcutChipLabel, AddsTheModifierSignToTheFourTaps) {
  // Only the four exact tap names get a modifier sign; the match is case-sensitive, as the
  // lowercase row shows. While recording, the chip always reads "Press keys...".
  const std::vector<std::pair<std::string, std::string>> table = {
      {"Left Option", "Left Option ⌥"},
      {"Right Option", "Right Option ⌥"},
      {"Left Control", "Left Control ⌃"},
      {"Right Control", "Right Control ⌃"},
      {"⇧⌥K", "⇧⌥K"},
      {"right control", "right control"},
  };
  for (const auto& [label, shown] : table) {
    ShortcutBinding binding;
    binding.displayLabel = label;
    EXPECT_EQ(lookupShortcutChipLabel(binding, false), shown);
    EXPECT_EQ(lookupShortcutChipLabel(binding, true), "Press keys...");
  }
}

// ---- Shortcut service -------------------------------------------------------------------------

class ShortcutServiceTest : public ::testing::Test {
 protected:
  toolkit::MessengerLink link;
  ScriptedHost host{link.host()};
  // The host sits on one end of the link and the service on the other, so every service call lands
  // in the scripted host.
  NativeMainWindowShortcutService service{link.app()};

  // Runs recordShortcut and answers what it threw (empty when it returned `binding`).
  std::string recordOutcome(ShortcutBinding* binding = nullptr) {
    std::string outcome;
    auto task = [&]() -> QCoro::Task<bool> {
      try {
        ShortcutBinding result = co_await service.recordShortcut();
        if (binding) *binding = result;
      } catch (const ShortcutRecordingCancelled&) {
        outcome = "cancelled";
      } catch (const ShortcutException& error) {
        outcome = error.what();
      }
      co_return true;
    };
    // Runs the coroutine until it completes, so outcome is final when read.
    testing::runTask(task());
    return outcome;
  }
};

TEST_F(ShortcutServiceTest, SendsTheActionIdAndReadsTheReply) {
  host.reply("zendra/main_window", "getShortcutBinding",
             ScriptedHost::binding("Right Control", 62));
  const auto binding = testing::runTask(service.getShortcutBinding());
  ASSERT_TRUE(binding);
  EXPECT_EQ(binding->displayLabel, "Right Control");
  EXPECT_EQ(binding->keyCode, 62);
  const auto calls = host.calls("zendra/main_window", "getShortcutBinding");
  ASSERT_EQ(calls.size(), 1u);
  // The request carries exactly one argument, the actionId.
  EXPECT_EQ(calls[0].arguments, EncodableValue(EncodableMap{{"actionId", "lookupTrigger"}}));

  // A null reply yields the default binding.
  host.reply("zendra/main_window", "getShortcutBinding", nullptr);
  EXPECT_EQ(*testing::runTask(service.getShortcutBinding()), ShortcutBinding::defaultBinding());
}

TEST_F(ShortcutServiceTest, TurnsHostErrorsIntoShortcutExceptions) {
  // The "cancelled" code becomes ShortcutRecordingCancelled rather than a general
  // ShortcutException.
  host.fail("zendra/main_window", "recordShortcut", "cancelled",
            "Shortcut recording was cancelled.");
  EXPECT_EQ(recordOutcome(), "cancelled");

  host.fail("zendra/main_window", "recordShortcut", "hotkey_unavailable",
            "Shortcut is unavailable or already in use.");
  EXPECT_EQ(recordOutcome(),
            "ShortcutException(hotkey_unavailable, Shortcut is unavailable or already in use.)");

  // An empty host message falls back to "Shortcut update failed.", while the host's code is kept.
  host.fail("zendra/main_window", "recordShortcut", "invalid_shortcut", "");
  EXPECT_EQ(recordOutcome(), "ShortcutException(invalid_shortcut, Shortcut update failed.)");

  // A reply that is not a map is reported as invalid_response.
  host.reply("zendra/main_window", "recordShortcut", "Left Option");
  EXPECT_EQ(recordOutcome(), "ShortcutException(invalid_response, Shortcut update failed.)");

  // A map whose label is not a string is also reported as invalid_response, rather than escaping
  // as a RecordTypeError.
  host.reply("zendra/main_window", "recordShortcut", EncodableMap{{"displayLabel", 1.5}});
  EXPECT_EQ(recordOutcome(), "ShortcutException(invalid_response, Shortcut update failed.)");

  host.reply("zendra/main_window", "recordShortcut", ScriptedHost::binding("⌃⌥L", 37));
  ShortcutBinding recorded;
  EXPECT_EQ(recordOutcome(&recorded), "");
  EXPECT_EQ(recorded.displayLabel, "⌃⌥L");
}

// ---- UpdaterState and the update slot ---------------------------------------------------------

TEST(UpdaterStateRecord, ReadsStagesByExactNameAndProgressLeniently) {
  EXPECT_EQ(UpdaterState::fromMap({{"stage", "downloading"}}).stage, UpdaterStage::downloading);
  EXPECT_EQ(UpdaterState::fromMap({{"stage", "readyToInstall"}}).stage,
            UpdaterStage::readyToInstall);
  // Unknown names, names differing only in case and a missing stage all read as idle.
  EXPECT_EQ(UpdaterState::fromMap({{"stage", "upToDate"}}).stage, UpdaterStage::idle);
  EXPECT_EQ(UpdaterState::fromMap({{"stage", "Downloading"}}).stage, UpdaterStage::idle);
  EXPECT_EQ(UpdaterState::fromMap({}).stage, UpdaterStage::idle);

  // An integer progress is accepted as 1.0, text progress reads as absent, and an integer version
  // throws.
  const UpdaterState full = UpdaterState::fromMap({{"stage", "error"},
                                                   {"version", "2.0"},
                                                   {"build", "7"},
                                                   {"progress", int64_t{1}},
                                                   {"errorCode", "updater_error"},
                                                   {"errorMessage", "Feed unreachable"}});
  EXPECT_EQ(full.version, "2.0");
  EXPECT_EQ(full.build, "7");
  EXPECT_EQ(full.progress, 1.0);
  EXPECT_EQ(full.errorCode, "updater_error");
  EXPECT_EQ(UpdaterState::fromMap({{"progress", "0.5"}}).progress, std::nullopt);
  EXPECT_THROW(UpdaterState::fromMap({{"version", int64_t{2}}}), RecordTypeError);
}

TEST(UpdateSlotLines, FollowTheStageWithTheErrorFirst) {
  using Kind = UpdateSlotView::Kind;
  // Builds a state from a stage name, an optional version and an optional progress.
  auto state = [](const char* stage, std::optional<std::string> version,
                  std::optional<double> progress) {
    UpdaterState s;
    s.stage = stageFromName(stage);
    s.version = std::move(version);
    s.progress = progress;
    return s;
  };
  struct Row {
    UpdaterState state;
    bool installRequested;
    std::optional<QString> error;
    UpdateSlotView expected;
  };
  // The progress fraction is shown rounded: 0.456 shows 46%. A progress of 7.0 shows as 100%, and
  // a missing version leaves a gap. Asking to install turns install into installing. An error
  // string outranks the stage, as the last row shows.
  const std::vector<Row> table = {
      {state("idle", "2.0", {}), false, {}, {}},
      {state("checking", {}, {}), false, {}, {}},
      {state("downloading", "2.0", 0.456),
       false,
       {},
       {Kind::progress, "Downloading update 2.0… 46%"}},
      {state("updateAvailable", "2.0", {}), false, {}, {Kind::progress, "Downloading update 2.0…"}},
      {state("extracting", {}, 1.0), false, {}, {Kind::progress, "Downloading update … 100%"}},
      {state("downloading", "2.0", 7.0),
       false,
       {},
       {Kind::progress, "Downloading update 2.0… 100%"}},
      {state("readyToInstall", "2.0", {}), false, {}, {Kind::install, "v2.0 ready"}},
      {state("readyToInstall", "2.0", {}), true, {}, {Kind::installing, "v2.0 ready"}},
      {state("installing", "2.0", {}), false, {}, {Kind::installing, "v2.0 ready"}},
      {state("error", {}, {}), false, {}, {Kind::failed, "Update failed"}},
      {state("unsupported", {}, {}),
       false,
       {},
       {Kind::unsupported,
        "Auto-update unavailable — move Zendra to the Applications folder first."}},
      {state("downloading", "2.0", 0.5),
       false,
       "No update is staged for installation.",
       {Kind::error, "No update is staged for installation."}},
  };
  for (const Row& row : table)
    EXPECT_EQ(describeUpdateSlot(row.state, row.installRequested, row.error), row.expected)
        << row.expected.text.toStdString();
}

// ---- Updater service --------------------------------------------------------------------------

class UpdaterServiceTest : public ::testing::Test {
 protected:
  toolkit::MessengerLink link;
  ScriptedHost host{link.host()};
  NativeUpdaterService service{link.app()};

  // Returns "version " plus the reply's version, or the UpdaterException text.
  std::string versionOutcome() {
    std::string outcome;
    auto task = [&]() -> QCoro::Task<bool> {
      try {
        outcome = "version " + (co_await service.getCurrentVersion()).version;
      } catch (const UpdaterException& error) {
        outcome = error.what();
      }
      co_return true;
    };
    testing::runTask(task());
    return outcome;
  }
};

TEST_F(UpdaterServiceTest, ReadsTheVersionOrRaisesUpdaterException) {
  host.reply("zendra/updater", "getCurrentVersion",
             EncodableMap{{"version", "1.4.2"}, {"build", "9"}});
  EXPECT_EQ(versionOutcome(), "version 1.4.2");
  // A null reply gives an empty version, not an exception.
  host.reply("zendra/updater", "getCurrentVersion", nullptr);
  EXPECT_EQ(versionOutcome(), "version ");
  // A numeric build is reported as invalid_response.
  host.reply("zendra/updater", "getCurrentVersion",
             EncodableMap{{"version", "1.4.2"}, {"build", 9}});
  EXPECT_EQ(versionOutcome(), "UpdaterException(invalid_response, Update failed.)");
  // An unknown code is kept as given, with the generic message filled in.
  host.fail("zendra/updater", "getCurrentVersion", "boom", "");
  EXPECT_EQ(versionOutcome(), "UpdaterException(boom, Update failed.)");
}

TEST_F(UpdaterServiceTest, ChecksAsUserInitiatedAndReportsInstallErrors) {
  testing::runTask(service.checkForUpdates());
  const auto checks = host.calls("zendra/updater", "checkForUpdates");
  ASSERT_EQ(checks.size(), 1u);
  // Every check is sent as user-initiated.
  EXPECT_EQ(checks[0].arguments, EncodableValue(EncodableMap{{"userInitiated", true}}));

  host.fail("zendra/updater", "installAndRelaunch", "no_pending_update",
            "No update is staged for installation.");
  std::string outcome;
  auto install = [&]() -> QCoro::Task<bool> {
    try {
      co_await service.installAndRelaunch();
      outcome = "installed";
    } catch (const UpdaterException& error) {
      outcome = error.what();
    }
    co_return true;
  };
  testing::runTask(install());
  EXPECT_EQ(outcome, "UpdaterException(no_pending_update, No update is staged for installation.)");
}

TEST_F(UpdaterServiceTest, StatesSkipEventsThatAreNotStateMaps) {
  // Collects the stage of every state the subscription delivers.
  std::vector<UpdaterStage> stages;
  auto subscription =
      service.listenStates([&](const UpdaterState& state) { stages.push_back(state.stage); });
  ASSERT_TRUE(testing::waitUntil([&] { return host.isUpdaterListened(); }));
  host.sendUpdate(EncodableMap{{"stage", "downloading"}, {"progress", 0.25}});
  // The plain string, the list and the map with a numeric errorMessage are all skipped, so only
  // two stages arrive.
  host.sendUpdate("readyToInstall");
  host.sendUpdate(EncodableList{EncodableValue("error")});
  host.sendUpdate(EncodableMap{{"stage", "error"}, {"errorMessage", int64_t{5}}});
  host.sendUpdate(EncodableMap{{"stage", "readyToInstall"}, {"version", "2.0"}});
  ASSERT_TRUE(testing::waitUntil([&] { return stages.size() >= 2; }));
  // Spins a little longer, so a wrongly accepted later event would still show up in the list.
  testing::spin();
  EXPECT_EQ(stages, (std::vector{UpdaterStage::downloading, UpdaterStage::readyToInstall}));

  // Cancelling the subscription stops the listening on the host side.
  subscription.cancel();
  ASSERT_TRUE(testing::waitUntil([&] { return !host.isUpdaterListened(); }));
}

}  // namespace
}  // namespace zendra::ui
