/*
 * Checks key opening, value lookup and the choice of root against a real folder tree. SetUp builds
 * the tree and points the environment variable at it, the tests go through the public functions,
 * and TearDown restores the variable and deletes the tree. The variable belongs to the whole
 * process, so tests sharing it must not run at the same time in one process.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;

// Points the registry root at a fresh folder tree for one test:
//   Software/Veltrana/Orvek/OstravineDebug   (empty file)
//   Software/Veltrana/Orvek/Sub/             (a sub-key)
class RegistryTest : public testing::Test {
 protected:
  void SetUp() override {
    if (const char* previous = getenv(kRegistryRootVariable)) {
      // Copied into a string because the setenv below may invalidate the pointer from getenv.
      previousRoot_ = previous;
    }
    // The test's own name in the folder name keeps the tests of this fixture apart.
    root_ = fs::temp_directory_path() /
            ("orvek_registry_" +
             std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what an interrupted run may have left, so that no old entry can make a lookup
    // succeed.
    fs::remove_all(root_);
    fs::create_directories(root_ / "Software" / "Veltrana" / "Orvek" / "Sub");
    // The temporary stream creates the file and closes it at the end of the statement.
    std::ofstream(root_ / "Software" / "Veltrana" / "Orvek" / "OstravineDebug");
    setenv(kRegistryRootVariable, root_.c_str(), 1);
  }
  void TearDown() override {
    // An empty optional means the variable was unset, which differs from set but empty, so it is
    // unset again.
    if (previousRoot_) {
      setenv(kRegistryRootVariable, previousRoot_->c_str(), 1);
    } else {
      unsetenv(kRegistryRootVariable);
    }
    fs::remove_all(root_);
  }

  fs::path root_;

 private:
  std::optional<std::string> previousRoot_;
};

TEST_F(RegistryTest, KeyPathsMapOntoSubFolders) {
  struct Case {
    std::string path;
    bool opens;
  };
  const Case cases[] = {
      {"Software\\Veltrana\\Orvek", true},
      {"Software\\Veltrana", true},
      {"", true},  // the hive itself
      {"Software\\Veltrana\\Orvek\\Sub", true},
      {"Software\\Veltrana\\Missing", false},
      {"software\\veltrana\\orvek", false},                  // names compare byte for byte
      {"Software\\Veltrana\\Orvek\\OstravineDebug", false},  // a value, not a key
      {"Software/Veltrana/Orvek", false},
      {"\\Software\\Veltrana", false},
      {"Software\\\\Veltrana", false},
      {"Software\\Veltrana\\", false},
      {"Software\\Veltrana\\Orvek\\..", false},
      {"Software\\.\\Veltrana", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    RegistryKey key;
    key.open = !c.opens;  // must be overwritten either way
    EXPECT_EQ(openRegistryKey(RegistryHive::LocalMachine, c.path, key), c.opens);
    EXPECT_EQ(key.open, c.opens);
  }
}

TEST_F(RegistryTest, ValueExistsWhenItsFileExists) {
  RegistryKey key;
  ASSERT_TRUE(openRegistryKey(RegistryHive::LocalMachine, "Software\\Veltrana\\Orvek", key));
  EXPECT_EQ(key.folder, root_ / "Software" / "Veltrana" / "Orvek");
  EXPECT_TRUE(queryRegistryValue(key, "OstravineDebug"));
  EXPECT_FALSE(queryRegistryValue(key, "ostravinedebug"));
  EXPECT_FALSE(queryRegistryValue(key, "Missing"));
  EXPECT_FALSE(queryRegistryValue(key, "Sub"));  // a sub-key
  EXPECT_FALSE(queryRegistryValue(key, ""));
  // As a plain path this would reach the existing file; the slash in the name is what rules it
  // out.
  EXPECT_FALSE(queryRegistryValue(key, "../Orvek/OstravineDebug"));
  // The length 16 covers the 14 letters, the NUL and the 'x'; without it the string would end at
  // the NUL and name the existing value.
  EXPECT_FALSE(queryRegistryValue(key, std::string("OstravineDebug\0x", 16)));

  // The value's content does not matter, a directory does.
  std::ofstream(root_ / "Software" / "Veltrana" / "Orvek" / "OstravineDebug") << "0";
  EXPECT_TRUE(queryRegistryValue(key, "OstravineDebug"));

  closeRegistryKey(key);
  EXPECT_FALSE(key.open);
  // The file is still on disk, so the false result comes from the closed key alone.
  EXPECT_FALSE(queryRegistryValue(key, "OstravineDebug"));
}

TEST_F(RegistryTest, RootComesFromTheEnvironmentOrTheDefault) {
  EXPECT_EQ(registryHiveFolder(RegistryHive::LocalMachine), root_);
  setenv(kRegistryRootVariable, "", 1);
  EXPECT_EQ(registryHiveFolder(RegistryHive::LocalMachine), fs::path("/etc/orvek/registry"));
  unsetenv(kRegistryRootVariable);
  EXPECT_EQ(registryHiveFolder(RegistryHive::LocalMachine), fs::path("/etc/orvek/registry"));
}

}  // namespace
