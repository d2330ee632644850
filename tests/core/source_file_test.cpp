#include "core/source_file.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "core/message.h"

namespace sorvane {
namespace {

SourceFileRef Ref(std::string name, std::string path) {
  return std::make_shared<const SourceFile>(SourceFile{std::move(name), std::move(path)});
}

TEST(SourceFile, OneRecordPerNameAndPath) {
  const SourceFile& first = InternSourceFile("sdi001.txt", "/traces/sdi001.txt");
  EXPECT_EQ(first.name, "sdi001.txt");
  EXPECT_EQ(first.path, "/traces/sdi001.txt");

  // Bytes count as they are: another path, another name, case, a blank, the
  // same bytes split otherwise between name and path.
  struct Other {
    const char* name;
    const char* path;
  };
  const Other others[] = {{"sdi001.txt", "/old/sdi001.txt"},
                          {"sdi002.txt", "/traces/sdi001.txt"},
                          {"SDI001.txt", "/traces/sdi001.txt"},
                          {"sdi001.txt ", "/traces/sdi001.txt"},
                          {"sdi001.txt/", "traces/sdi001.txt"},
                          {"", "/traces/sdi001.txt"},
                          {"sdi001.txt", ""}};
  for (const Other& o : others) {
    SCOPED_TRACE(std::string(o.name) + "|" + o.path);
    const SourceFile& other = InternSourceFile(o.name, o.path);
    EXPECT_NE(&other, &first);
    EXPECT_EQ(other.name, o.name);
    EXPECT_EQ(other.path, o.path);
    EXPECT_EQ(&InternSourceFile(o.name, o.path), &other);
  }

  // Asking again, by text or by a file's own reference made anew each time
  // (a file opened again), adds nothing; with many more files about, the
  // record stays where and what it was.
  for (int i = 0; i < 300; ++i)
    InternSourceFile("many" + std::to_string(i), "/many");
  const size_t count = InternedSourceFileCount();
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(&InternSourceFile(std::string("sdi00") + "1.txt", "/traces/sdi001.txt"), &first);
    EXPECT_EQ(InternSourceFile(Ref("sdi001.txt", "/traces/sdi001.txt")), &first);
    InternSourceFile("many" + std::to_string(i), "/many");
  }
  EXPECT_EQ(InternedSourceFileCount(), count);
  EXPECT_EQ(&InternSourceFile("sdi001.txt", "/traces/sdi001.txt"), &first);
  EXPECT_EQ(first.name, "sdi001.txt");
  EXPECT_EQ(InternSourceFile(SourceFileRef()), nullptr);
}

// Hands out the first free one of a few blocks: a reference made after
// another was freed stands at the freed one's address.
template <class T> struct LowestSlotAllocator {
  using value_type = T;
  static constexpr size_t kSlots = 4, kSlotBytes = 256;
  alignas(std::max_align_t) static inline unsigned char slots[kSlots][kSlotBytes];
  static inline bool taken[kSlots] = {};
  LowestSlotAllocator() = default;
  template <class U> LowestSlotAllocator(const LowestSlotAllocator<U>&) {}
  T* allocate(size_t n) {
    for (size_t i = 0; i < kSlots; ++i)
      if (!taken[i] && n * sizeof(T) <= kSlotBytes) {
        taken[i] = true;
        return reinterpret_cast<T*>(slots[i]);
      }
    throw std::bad_alloc();
  }
  void deallocate(T* p, size_t) {
    for (size_t i = 0; i < kSlots; ++i)
      if (reinterpret_cast<unsigned char*>(p) == slots[i])
        taken[i] = false;
  }
  template <class U> bool operator==(const LowestSlotAllocator<U>&) const { return true; }
};

// References freed and others made, where the address may come back, with
// other text: each answers with its own record.
TEST(SourceFile, ReferenceMadeWhereAnotherWasFreedGetsItsOwnRecord) {
  for (int i = 0; i < 6; ++i) {
    const std::string name = "reused" + std::to_string(i);
    const SourceFileRef ref = std::allocate_shared<const SourceFile>(
        LowestSlotAllocator<SourceFile>(), SourceFile{name, "/r/" + name});
    const SourceFile* record = InternSourceFile(ref);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->name, name);
    EXPECT_EQ(record->path, "/r/" + name);
  }
}

// Threads asking for the same files at once, each with references of its
// own and by text, end with one record per file.
TEST(SourceFile, ThreadsAtOnceShareOneRecordPerFile) {
  constexpr int kThreads = 4, kFiles = 200, kMessagesPerFile = 20;
  std::vector<std::vector<const SourceFile*>> seen(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t, &seen] {
      for (int f = 0; f < kFiles; ++f) {
        const std::string name = "threaded" + std::to_string(f) + ".log";
        const SourceFileRef ref = Ref(name, "/t/" + name);
        const SourceFile* record = InternSourceFile(ref);
        for (int m = 0; m < kMessagesPerFile; ++m) {
          Message message;
          message.SetSource(ref);
          if (message.GetSource() != record)
            record = nullptr;
        }
        if (&InternSourceFile(name, "/t/" + name) != record)
          record = nullptr;
        seen[t].push_back(record);
      }
    });
  for (auto& thread : threads)
    thread.join();
  for (int f = 0; f < kFiles; ++f) {
    ASSERT_NE(seen[0][f], nullptr) << f;
    EXPECT_EQ(seen[0][f]->name, "threaded" + std::to_string(f) + ".log");
    for (int t = 1; t < kThreads; ++t)
      EXPECT_EQ(seen[t][f], seen[0][f]) << t << " " << f;
  }
}

// Messages of one file share its record; renaming one message, or giving it
// another path, leaves the others as they were.
TEST(SourceFile, MessageRenamedAloneKeepsTheOthersNames) {
  const SourceFileRef file = Ref("vcs.log", "/logs/vcs.log");
  Message a, b, c;
  for (Message* m : {&a, &b, &c})
    m->SetSource(file);
  EXPECT_EQ(a.GetSource(), b.GetSource());

  a.SetFileName("renamed.log");
  b.SetSourceFilePath("/moved/vcs.log");
  EXPECT_EQ(a.GetFileName(), "renamed.log");
  EXPECT_EQ(a.GetSourceFilePath(), "/logs/vcs.log");
  EXPECT_EQ(b.GetFileName(), "vcs.log");
  EXPECT_EQ(b.GetSourceFilePath(), "/moved/vcs.log");
  EXPECT_EQ(c.GetFileName(), "vcs.log");
  EXPECT_EQ(c.GetSourceFilePath(), "/logs/vcs.log");
  EXPECT_EQ(c.GetSource(), InternSourceFile(file));

  // Renamed back, a message holds the file's one record again.
  a.SetFileName("vcs.log");
  EXPECT_EQ(a.GetSource(), c.GetSource());

  // A message of no file reads empty texts; a name alone leaves the path empty.
  Message none;
  EXPECT_EQ(none.GetSource(), nullptr);
  EXPECT_EQ(none.GetFileName(), "");
  EXPECT_EQ(none.GetSourceFilePath(), "");
  none.SetFileName("only-name.txt");
  EXPECT_EQ(none.GetFileName(), "only-name.txt");
  EXPECT_EQ(none.GetSourceFilePath(), "");
  none.SetSource(nullptr);
  EXPECT_EQ(none.GetFileName(), "");
}

} // namespace
} // namespace sorvane
