// Carried state: a type that says how a file read apart joins the load is
// merged by the load's state without more code; a type that does not say
// so is no carried state.
#include "parsers/carried_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sorvane {
namespace {

// A reader's memory of the last label it met; a file without a label of its
// own uses the one before.
struct LastLabel {
  static constexpr std::string_view kName = "last label";
  CarriedValue<std::string> label;
  int files = 0;

  bool ReadsAlike(const LastLabel& part) const {
    return !part.label.ReadBeforeWritten() || label.Peek().empty();
  }
  void CarryOn(const LastLabel& part) {
    if (part.label.Written())
      label = part.label.Peek();
    files += part.files;
  }
};

struct NoMerge {
  static constexpr std::string_view kName = "no merge";
  bool ReadsAlike(const NoMerge&) const { return true; }
};
struct NoName {
  bool ReadsAlike(const NoName&) const { return true; }
  void CarryOn(const NoName&) {}
};
static_assert(CarriedFromFileToFile<LastLabel>);
static_assert(!CarriedFromFileToFile<NoMerge>);
static_assert(!CarriedFromFileToFile<NoName>);

// One file: sets the label when it has one, then uses the label it holds.
std::string ReadFile(CarriedStates& states, const std::string& own) {
  LastLabel& s = states.Get<LastLabel>();
  s.label.BeginFile();
  ++s.files;
  if (!own.empty())
    s.label = own;
  return s.label.get();
}

TEST(CarriedStateTest, FilesReadApartAndMergedEqualReadingInOrder) {
  const std::vector<std::string> files = {"", "a", "", "", "b", "", "c", "c", ""};
  CarriedStates inOrder;
  std::vector<std::string> used;
  for (const std::string& f : files)
    used.push_back(ReadFile(inOrder, f));

  CarriedStates load;
  std::vector<std::string> usedMerged;
  int readAgain = 0;
  for (const std::string& f : files) {
    CarriedStates part;
    const std::string seen = ReadFile(part, f);
    if (load.ReadsAlike(part)) {
      load.CarryOn(part);
      usedMerged.push_back(seen);
    } else {
      ++readAgain;
      usedMerged.push_back(ReadFile(load, f));
    }
  }
  EXPECT_EQ(usedMerged, used);
  EXPECT_EQ(load.Find<LastLabel>()->label.Peek(), inOrder.Find<LastLabel>()->label.Peek());
  EXPECT_EQ(load.Find<LastLabel>()->files, static_cast<int>(files.size()));
  // Only the files without a label after a labelled one were read again.
  EXPECT_EQ(readAgain, 4);
}

TEST(CarriedStateTest, StatesAreMadeAtFirstUseOnly) {
  CarriedStates states;
  EXPECT_EQ(states.Find<LastLabel>(), nullptr);
  EXPECT_TRUE(states.Kinds().empty());
  CarriedStates part;
  part.Get<LastLabel>().label =
      std::string(1, 'x'); // not `= "x"`: GCC 12 -Wrestrict false positive
  EXPECT_TRUE(states.ReadsAlike(part));
  states.CarryOn(part);
  ASSERT_NE(states.Find<LastLabel>(), nullptr);
  EXPECT_EQ(states.Find<LastLabel>()->label.Peek(), "x");
  EXPECT_EQ(states.Kinds(), std::vector<const CarriedKind*>{&CarriedKindOf<LastLabel>()});
  EXPECT_EQ(states.Kinds()[0]->name, "last label");
}

} // namespace
} // namespace sorvane
