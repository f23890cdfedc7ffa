#include "platform/registry_shell_entry.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"

namespace quillpress {
namespace {

// A classes root in memory: every key with its default value, if any. It keeps the rules the
// entry relies on: creating a key creates the missing keys above it, and a key that still has
// subkeys cannot be deleted.
struct RegistryState {
  std::map<std::string, std::optional<std::string>> keys;
  // The named values, by key and name: "<key>|<name>".
  std::map<std::string, std::string> named;
  bool refuseWrites = false;
  bool refuseDeletes = false;

  bool hasSubkeys(const std::string& key) const {
    const auto next = keys.upper_bound(key);
    return next != keys.end() && next->first.rfind(key + "\\", 0) == 0;
  }
};

class FakeClassesRoot : public ClassesRoot {
 public:
  explicit FakeClassesRoot(RegistryState& state) : state_(state) {}

  std::string readDefaultValue(const std::string& key) override {
    const auto found = state_.keys.find(key);
    return found == state_.keys.end() ? std::string() : found->second.value_or(std::string());
  }
  bool keyExists(const std::string& key) override { return state_.keys.count(key) != 0; }
  bool writeDefaultValue(const std::string& key, const std::string& value) override {
    // Like the real registry, the keys get created before the value write is refused.
    for (std::size_t slash = key.find('\\'); slash != std::string::npos;
         slash = key.find('\\', slash + 1)) {
      state_.keys.try_emplace(key.substr(0, slash));
    }
    state_.keys.try_emplace(key);
    if (state_.refuseWrites) return false;
    state_.keys[key] = value;
    return true;
  }
  bool writeNamedValue(const std::string& key, const std::string& name,
                       const std::string& value) override {
    if (state_.refuseWrites || state_.keys.count(key) == 0) return false;
    state_.named[key + "|" + name] = value;
    return true;
  }
  std::vector<std::string> subkeys(const std::string& key) override {
    std::vector<std::string> names;
    const std::string prefix = key + "\\";
    for (auto it = state_.keys.upper_bound(key); it != state_.keys.end(); ++it) {
      if (it->first.rfind(prefix, 0) != 0) break;
      const std::string rest = it->first.substr(prefix.size());
      if (rest.find('\\') == std::string::npos) names.push_back(rest);
    }
    return names;
  }
  bool deleteKey(const std::string& key) override {
    if (state_.refuseDeletes || state_.hasSubkeys(key)) return false;
    std::erase_if(state_.named,
                  [&](const auto& value) { return value.first.rfind(key + "|", 0) == 0; });
    return state_.keys.erase(key) != 0;
  }

 private:
  RegistryState& state_;
};

constexpr const char* kExe = "C:\\Program Files\\quillpress\\quillpress.exe";
constexpr const char* kCommandKey = "txtfile\\shell\\quillpress\\command";
constexpr const char* kVerbKey = "txtfile\\shell\\quillpress";

class RegistryShellEntryTest : public ::testing::Test {
 protected:
  RegistryShellEntryTest() { state_.keys[".txt"] = "txtfile"; }

  // A fresh entry object, as a new start of the program makes.
  std::unique_ptr<ShellEntry> entry() {
    return std::make_unique<RegistryShellEntry>(std::make_unique<FakeClassesRoot>(state_),
                                                std::make_unique<FakeClassesRoot>(user_), kExe);
  }

  RegistryState state_;  // HKEY_CLASSES_ROOT
  RegistryState user_;   // HKEY_CURRENT_USER\Software\Classes
};

TEST_F(RegistryShellEntryTest, CreateWritesTheQuotedCommandBelowTheFileType) {
  entry()->create();
  ASSERT_TRUE(state_.keys.count(kCommandKey));
  EXPECT_EQ(state_.keys[kCommandKey], "\"C:\\Program Files\\quillpress\\quillpress.exe\" \"%1\"");
  // The verb key carries no default value: its name is what the menu shows. A selection is one
  // request ("Player"), so that the entry stays in the menu beyond 15 files.
  ASSERT_TRUE(state_.keys.count(kVerbKey));
  EXPECT_FALSE(state_.keys[kVerbKey].has_value());
  EXPECT_EQ(state_.named[std::string(kVerbKey) + "|MultiSelectModel"], "Player");
  EXPECT_EQ(RegistryShellEntry::CommandLine("q.exe"), "\"q.exe\" \"%1\"");
}

TEST_F(RegistryShellEntryTest, CreateThenRemoveRoundTripsAndIsSeenByALaterStart) {
  EXPECT_FALSE(entry()->exists());
  entry()->create();
  EXPECT_TRUE(entry()->exists());
  entry()->remove();
  EXPECT_FALSE(entry()->exists());
  EXPECT_FALSE(state_.keys.count(kCommandKey));
  EXPECT_FALSE(state_.keys.count(kVerbKey));
  // Creating again works on the keys left above the verb.
  entry()->create();
  EXPECT_TRUE(entry()->exists());
}

TEST_F(RegistryShellEntryTest, RemoveTakesEveryKeyBelowTheVerb) {
  entry()->create();
  state_.keys["txtfile\\shell\\quillpress\\extra"];
  state_.keys["txtfile\\shell\\quillpress\\extra\\deeper"] = "x";
  state_.keys["txtfile\\shell\\quillpressed"] = "a neighbour stays";
  entry()->remove();
  EXPECT_FALSE(entry()->exists());
  for (const auto& [key, value] : state_.keys) {
    EXPECT_NE(key.rfind(std::string(kVerbKey) + "\\", 0), 0u) << key;
  }
  EXPECT_TRUE(state_.keys.count("txtfile\\shell\\quillpressed"));
}

TEST_F(RegistryShellEntryTest, AnEntryUnderAnOldFileTypeIsNotFound) {
  entry()->create();
  state_.keys[".txt"] = "Notepad++_file";
  EXPECT_FALSE(entry()->exists());
  // Removal acts on the current type and leaves the old entry alone.
  entry()->remove();
  EXPECT_TRUE(state_.keys.count(kCommandKey));
}

TEST_F(RegistryShellEntryTest, ARefusedWriteRaisesTheMessageAndLeavesNoEmptyVerb) {
  state_.refuseWrites = true;
  user_.refuseWrites = true;
  try {
    entry()->create();
    FAIL() << "create() succeeded";
  } catch (const Error& error) {
    EXPECT_STREQ(error.what(), "Failed to set data for ''");
  }
  EXPECT_FALSE(state_.keys.count(kVerbKey));
  EXPECT_FALSE(user_.keys.count(kVerbKey));
  EXPECT_FALSE(entry()->exists());
}

TEST_F(RegistryShellEntryTest, ARefusedRewriteKeepsAnExistingEntry) {
  entry()->create();
  state_.refuseWrites = true;
  user_.refuseWrites = true;
  EXPECT_THROW(entry()->create(), Error);
  EXPECT_TRUE(entry()->exists());
  EXPECT_TRUE(state_.keys[kCommandKey].has_value());
}

// Where HKEY_CLASSES_ROOT refuses the write (a user without administrator rights), the entry
// goes into the user's own classes, and is found and removed there.
TEST_F(RegistryShellEntryTest, WithoutRightsToTheClassesRootTheEntryIsTheUsers) {
  state_.refuseWrites = true;
  // The file type as Windows has it: the attempt leaves it as it was.
  for (const char* key : {"txtfile", "txtfile\\shell", "txtfile\\shell\\open"})
    state_.keys[key];
  state_.keys["txtfile\\shell\\open\\command"] = "notepad.exe %1";
  const auto before = state_.keys;
  entry()->create();
  EXPECT_EQ(state_.keys, before) << "nothing left of the refused attempt";
  ASSERT_TRUE(user_.keys.count(kCommandKey));
  EXPECT_EQ(user_.keys[kCommandKey], RegistryShellEntry::CommandLine(kExe));
  EXPECT_TRUE(entry()->exists());
  entry()->remove();
  EXPECT_FALSE(user_.keys.count(kVerbKey));
  EXPECT_FALSE(entry()->exists());
}

TEST_F(RegistryShellEntryTest, AnEntryInEitherPlaceIsFoundAndRemovalClearsBoth) {
  struct Case {
    const char* name;
    bool inClassesRoot;
    bool inUserClasses;
  };
  for (const Case& c : {Case{"classes root", true, false}, Case{"user's classes", false, true},
                        Case{"both", true, true}}) {
    SCOPED_TRACE(c.name);
    for (RegistryState* root :
         {c.inClassesRoot ? &state_ : nullptr, c.inUserClasses ? &user_ : nullptr}) {
      if (root == nullptr) continue;
      root->keys[kVerbKey];
      root->keys[kCommandKey] = "\"old.exe\" \"%1\"";
    }
    EXPECT_TRUE(entry()->exists());
    entry()->remove();
    EXPECT_FALSE(entry()->exists());
    EXPECT_FALSE(state_.keys.count(kVerbKey));
    EXPECT_FALSE(user_.keys.count(kVerbKey));
  }
}

TEST_F(RegistryShellEntryTest, ARefusedDeleteIsSilent) {
  entry()->create();
  state_.refuseDeletes = true;
  EXPECT_NO_THROW(entry()->remove());
  state_.refuseDeletes = false;
  entry()->remove();
  EXPECT_NO_THROW(entry()->remove());  // nothing left to delete
}

TEST_F(RegistryShellEntryTest, WithoutAFileTypeNothingIsWrittenBelowTheRoot) {
  struct Case {
    const char* name;
    bool hasKey;
    std::optional<std::string> value;
  };
  const Case cases[] = {
      {"no .txt key", false, std::nullopt},
      {".txt without a default value", true, std::nullopt},
      {".txt with an empty default value", true, std::string()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state_.keys.clear();
    if (c.hasKey) state_.keys[".txt"] = c.value;
    // An entry someone made right below the root is not taken for ours.
    state_.keys["\\shell\\quillpress"];
    state_.keys["\\shell\\quillpress\\command"] = "x";
    const auto before = state_.keys;
    EXPECT_FALSE(entry()->exists());
    try {
      entry()->create();
      ADD_FAILURE() << "create() succeeded";
    } catch (const Error& error) {
      EXPECT_STREQ(error.what(),
                   "Text files (.txt) have no file type in the registry, so no shortcut can be "
                   "added.");
    }
    entry()->remove();
    EXPECT_EQ(state_.keys, before);
    EXPECT_TRUE(user_.keys.empty());
  }
}

}  // namespace
}  // namespace quillpress
