// Bindings: validity, labels, the binding map and the store's fallback and write-back.
#include "host/trigger/shortcut_binding.h"

#include <gtest/gtest.h>

#include "host/trigger/shortcut_binding_store.h"
#include "host/trigger/shortcut_display.h"
#include "host/trigger/shortcut_validator.h"
#include "platform/fake/settings_fake.h"
#include "platform/input_event.h"

namespace zendra::host {
namespace {

using toolkit::EncodableMap;
using toolkit::EncodableValue;
using K = ShortcutBindingKind;

// The settings key the store uses for lookupTrigger. It is spelled out instead of built with
// storeKey, so the exact string is pinned.
const std::string kKey = "com.zendra.Zendra.shortcuts.lookupTrigger.v1";

struct ValidityCase {
  ShortcutBinding binding;
  bool valid;
};

// Taps are valid only on 58, 59, 61 and 62 with an empty mask. A combination needs a modifier, a
// main key that has a label and that is not a modifier. Command with Q or W is refused alone but
// allowed with Shift or Option added, e.g. 0x0900 = Command 0x0100 + Option 0x0800.
TEST(ShortcutValidatorTest, ValidityTable) {
  const ValidityCase cases[] = {
      {{"lookupTrigger", K::modifierTap, 58, 0}, true},
      {{"lookupTrigger", K::modifierTap, 59, 0}, true},
      {{"lookupTrigger", K::modifierTap, 61, 0}, true},
      {{"lookupTrigger", K::modifierTap, 62, 0}, true},
      {{"lookupTrigger", K::modifierTap, 58, 0x0800}, false},  // tap with a mask
      {{"lookupTrigger", K::modifierTap, 60, 0}, false},       // Right Shift
      {{"lookupTrigger", K::modifierTap, 55, 0}, false},       // Command
      {{"lookupTrigger", K::keyCombo, 40, 0}, false},          // combination without modifier
      {{"lookupTrigger", K::keyCombo, 40, 0x0300}, true},
      {{"lookupTrigger", K::keyCombo, 12, 0x0100}, false},  // Command-Q
      {{"lookupTrigger", K::keyCombo, 13, 0x0100}, false},  // Command-W
      {{"lookupTrigger", K::keyCombo, 12, 0x0900}, true},   // Option-Command-Q
      {{"lookupTrigger", K::keyCombo, 12, 0x0300}, true},   // Shift-Command-Q
      {{"lookupTrigger", K::keyCombo, 10, 0x0100}, false},  // no label, not allowed
      {{"lookupTrigger", K::keyCombo, 58, 0x0100}, false},  // a modifier as main key
      {{"lookupTrigger", K::keyCombo, 105, 0x1000}, true},  // Control-F13
  };
  // Streams the key code and mask so a failing row can be found.
  for (const auto& c : cases)
    EXPECT_EQ(ShortcutValidator::isValid(c.binding), c.valid)
        << c.binding.keyCode << " " << c.binding.modifiers;
}

TEST(ShortcutValidatorTest, AllowedSetIsTheLabelTable) {
  // Every allowed key must have its own label: rfind(..., 0) == 0 would mean the label starts with
  // the "Key " fallback.
  EXPECT_EQ(ShortcutValidator::allowedComboKeyCodes().size(), 76u);
  for (uint16_t code : ShortcutValidator::allowedComboKeyCodes())
    EXPECT_NE(ShortcutDisplay::keyLabel(code).rfind("Key ", 0), 0u) << code;
}

TEST(ShortcutValidatorTest, CarbonModifiersKeepOnlyTheFourModifiers) {
  using namespace platform;
  EXPECT_EQ(ShortcutValidator::carbonModifiers(kCommandFlag), 0x0100u);
  // Shift plus Option gives 0x0A00. Command-Shift labels as ⌘⇧ with mask 0x0300, so Shift is
  // 0x0200 and Option is 0x0800.
  EXPECT_EQ(ShortcutValidator::carbonModifiers(kShiftFlag | kOptionFlag), 0x0A00u);
  EXPECT_EQ(ShortcutValidator::carbonModifiers(kControlFlag), 0x1000u);
  EXPECT_EQ(ShortcutValidator::carbonModifiers(kCapsLockFlag | kFunctionFlag | kNumericPadFlag |
                                               kHelpFlag),
            0u);
  // With every flag bit set, only the four modifiers survive: 0x0100 + 0x0200 + 0x0800 + 0x1000 =
  // 0x1B00.
  EXPECT_EQ(ShortcutValidator::carbonModifiers(0xFFFFFFFF), 0x1B00u);
}

TEST(ShortcutDisplayTest, Labels) {
  EXPECT_EQ(ShortcutDisplay::keyLabel(0), "A");
  EXPECT_EQ(ShortcutDisplay::keyLabel(22), "6");
  EXPECT_EQ(ShortcutDisplay::keyLabel(23), "5");
  EXPECT_EQ(ShortcutDisplay::keyLabel(42), "\\");
  EXPECT_EQ(ShortcutDisplay::keyLabel(50), "`");
  EXPECT_EQ(ShortcutDisplay::keyLabel(117), "Forward Delete");
  EXPECT_EQ(ShortcutDisplay::keyLabel(64), "F17");
  EXPECT_EQ(ShortcutDisplay::keyLabel(126), "↑");
  // A key code without a label falls back to "Key " followed by the number, which is why the
  // validator refuses it.
  EXPECT_EQ(ShortcutDisplay::keyLabel(10), "Key 10");
  EXPECT_EQ(ShortcutDisplay::keyComboLabel(40, 0x0300), "⌘⇧K");
  // Command, Shift, Option, Control, whatever order the bits come in.
  EXPECT_EQ(ShortcutDisplay::keyComboLabel(49, 0x1B00), "⌘⇧⌥⌃Space");
  EXPECT_EQ(ShortcutDisplay::keyComboLabel(40, 0x0A00), "⇧⌥K");
  EXPECT_EQ((ShortcutBinding{"lookupTrigger", K::modifierTap, 62, 0}.displayLabel()),
            "Right Control");
  // A tap on a key outside the tap table is still labelled, as "Unknown Shortcut", instead of
  // failing.
  EXPECT_EQ((ShortcutBinding{"lookupTrigger", K::modifierTap, 60, 0}.displayLabel()),
            "Unknown Shortcut");
}

TEST(ShortcutBindingTest, DefaultMap) {
  const EncodableMap expected{{"actionId", "lookupTrigger"},
                              {"kind", "modifierTap"},
                              {"keyCode", 58},
                              {"modifiers", 0},
                              {"displayLabel", "Left Option"}};
  // toMap always adds displayLabel, which is derived from the kind, key code and mask.
  EXPECT_EQ(ShortcutBinding::defaultBinding().toMap(), expected);
}

TEST(ShortcutBindingTest, MapRoundTripIgnoresDisplayLabel) {
  const ShortcutBinding combo{"lookupTrigger", K::keyCombo, 37, 0x1200};
  EncodableMap map = combo.toMap();
  map["displayLabel"] = "anything";
  // fromMap ignores displayLabel, whether it is wrong or missing, because the label can always be
  // derived again.
  EXPECT_EQ(ShortcutBinding::fromMap(map), combo);
  map.erase("displayLabel");
  EXPECT_EQ(ShortcutBinding::fromMap(map), combo);
}

// Every malformed stored value loads as the default and is overwritten with it.
TEST(ShortcutBindingStoreTest, MalformedStoredValuesFallBackAndWriteBack) {
  // A valid Command-Shift-K combination (0x0300 on key 40). with and without each spoil exactly
  // one field of it.
  const EncodableMap good = ShortcutBinding{"lookupTrigger", K::keyCombo, 40, 0x0300}.toMap();
  auto with = [&](const std::string& key, EncodableValue value) {
    EncodableMap m = good;
    m[key] = std::move(value);
    return EncodableValue(m);
  };
  auto without = [&](const std::string& key) {
    EncodableMap m = good;
    m.erase(key);
    return EncodableValue(m);
  };
  // The cases cover wrong shapes and types, then values out of range: key codes outside 16 bits
  // and masks outside 32 bits. A whole number stored as a double is also refused. Last come
  // well-formed but invalid bindings and another action under this key.
  const std::pair<const char*, EncodableValue> cases[] = {
      {"not a map", EncodableValue("lookupTrigger")},
      {"empty map", EncodableValue(EncodableMap{})},
      {"no modifiers", without("modifiers")},
      {"no actionId", without("actionId")},
      {"no kind", without("kind")},
      {"no keyCode", without("keyCode")},
      {"unknown kind", with("kind", "doubleTap")},
      {"kind not a string", with("kind", 1)},
      {"actionId not a string", with("actionId", 3)},
      {"key code 70000", with("keyCode", 70000)},
      {"key code -1", with("keyCode", -1)},
      {"key code as double", with("keyCode", 40.0)},
      {"modifiers -1", with("modifiers", -1)},
      {"modifiers 4294967296", with("modifiers", int64_t{4294967296})},
      {"modifiers as string", with("modifiers", "768")},
      {"tap on Right Shift",
       EncodableValue(ShortcutBinding{"lookupTrigger", K::modifierTap, 60, 0}.toMap())},
      {"Command-Q",
       EncodableValue(ShortcutBinding{"lookupTrigger", K::keyCombo, 12, 0x0100}.toMap())},
      {"another action", with("actionId", "otherAction")},
  };
  for (const auto& [name, stored] : cases) {
    // Fresh settings for each case, so one case's write-back cannot hide the next.
    platform::FakeSettings settings;
    settings.setValue(kKey, stored);
    ShortcutBindingStore store(settings);
    EXPECT_EQ(store.binding("lookupTrigger"), ShortcutBinding::defaultBinding()) << name;
    // A malformed value is overwritten, so the next load finds the default and does not fall back
    // again.
    EXPECT_EQ(*settings.value(kKey), EncodableValue(ShortcutBinding::defaultBinding().toMap()))
        << name;
  }
}

TEST(ShortcutBindingStoreTest, NothingStoredGivesAndStoresTheDefault) {
  platform::FakeSettings settings;
  ShortcutBindingStore store(settings);
  EXPECT_EQ(store.binding("lookupTrigger"), ShortcutBinding::defaultBinding());
  // Loading writes the default even though nothing was stored.
  ASSERT_TRUE(settings.value(kKey));
  EXPECT_EQ(*settings.value(kKey), EncodableValue(ShortcutBinding::defaultBinding().toMap()));
}

TEST(ShortcutBindingStoreTest, ValidStoredBindingLoadsUntouched) {
  platform::FakeSettings settings;
  ShortcutBindingStore store(settings);
  const ShortcutBinding combo{"lookupTrigger", K::keyCombo, 40, 0x0300};
  store.save(combo);
  const int writes = settings.writes();
  EXPECT_EQ(store.binding("lookupTrigger"), combo);
  // A valid stored binding causes no write when it is loaded.
  EXPECT_EQ(settings.writes(), writes);
}

TEST(ShortcutBindingStoreTest, OtherActionGivesDefaultAndTouchesNothing) {
  platform::FakeSettings settings;
  ShortcutBindingStore store(settings);
  EXPECT_EQ(store.binding("otherAction"), ShortcutBinding::defaultBinding());
  // An unsupported action falls back to the default without writing anything.
  EXPECT_EQ(settings.writes(), 0);
  EXPECT_TRUE(settings.values().empty());
}

}  // namespace
}  // namespace zendra::host
