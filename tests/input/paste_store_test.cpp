/*
 * Checks that a store writes pasted text byte for byte to distinct files in one folder closed to
 * other users, that destroying the store deletes the folder, and that ToAscii gives one '?' per
 * non-ASCII character.
 */
#include "input/paste_store.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace sorvane {
namespace {

std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(PasteStore, FilesLiveInAPrivateFolderRemovedWithTheStore) {
  std::filesystem::path folder, first, second;
  {
    PasteStore store;
    first = store.NewFile("line one\r\nline two");
    second = store.NewFile("other");
    ASSERT_FALSE(first.empty());
    EXPECT_NE(first, second);
    folder = store.Folder();
    EXPECT_EQ(first.parent_path(), folder);
    EXPECT_EQ(Slurp(first), "line one\r\nline two"); // written unchanged
    const auto perms = std::filesystem::status(folder).permissions();
    EXPECT_EQ(perms & std::filesystem::perms::others_all, std::filesystem::perms::none);
    store.Remove(second);
    EXPECT_FALSE(std::filesystem::exists(second));
    EXPECT_TRUE(std::filesystem::exists(first));
  }
  EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST(PasteStore, ToAsciiReplacesEachCharacterOnce) {
  // Characters of two, three and four bytes each become one '?'. The literal is split before the 1
  // because \xAC1 would be read as a single escape.
  EXPECT_EQ(PasteStore::ToAscii("caf\xC3\xA9 \xE2\x82\xAC"
                                "1 \xF0\x9F\x98\x80!"),
            "caf? ?1 ?!");
  EXPECT_EQ(PasteStore::ToAscii("plain\ttext\n"), "plain\ttext\n");
  // Neither byte completes a UTF-8 character, so each gets its own '?'.
  EXPECT_EQ(PasteStore::ToAscii("\xFF\xC3"), "??");
}

} // namespace
} // namespace sorvane
