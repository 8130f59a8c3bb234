// Sequential reads in key order from every kind of position, checked against an ordered set.
#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <set>
#include <string>

#include "files_test_support.h"

namespace rlz::files {
namespace {

using test_support::Master;
using test_support::master_record;

// Compares the master's sequential reads with the same walk over an ordered set. expected_start()
// works out from the set which record a start must find, and expect_run_to_end() reads on from
// there while moving an iterator in step. The probes hold every key and also codes in the gaps, so
// each relation is tried both on a present key and between two keys.
const std::set<std::string> kKeys = {"0000", "0100", "0200", "0300", "9999"};
const std::set<std::string> kProbes = {"0000", "0050", "0100", "0150", "0200",
                                       "0250", "0300", "5000", "9999"};

// The result is empty when no key fits. For probe 0150, kGreater and kNotLess give 0200, kLess and
// kNotGreater give 0100, and kEqual gives nothing.
std::optional<std::string> expected_start(StartRelation relation, const std::string& probe) {
  switch (relation) {
    case StartRelation::kEqual:
      if (kKeys.contains(probe)) return probe;
      break;
    case StartRelation::kGreater:
      if (auto it = kKeys.upper_bound(probe); it != kKeys.end()) return *it;
      break;
    case StartRelation::kNotLess:
      if (auto it = kKeys.lower_bound(probe); it != kKeys.end()) return *it;
      break;
    case StartRelation::kLess:
      // lower_bound() is the first key not less than the probe, so the key before it is the
      // greatest one below. For 0000 it is begin(), which has no predecessor.
      if (auto it = kKeys.lower_bound(probe); it != kKeys.begin()) return *std::prev(it);
      break;
    case StartRelation::kNotGreater:
      if (auto it = kKeys.upper_bound(probe); it != kKeys.begin()) return *std::prev(it);
      break;
  }
  return std::nullopt;
}

// Reads on from the position in one direction and expects the keys from `first` to that end.
void expect_run_to_end(Master& master, const std::string& first, bool forward) {
  // The iterator's end() stands for "no more records" in both directions. A `first` that is no key
  // therefore means that the very first read must report at end.
  auto key = kKeys.find(first);
  while (true) {
    const Condition condition = forward ? master.file.read_next() : master.file.read_previous();
    if (key == kKeys.end()) {
      EXPECT_EQ(condition, Condition::kAtEnd);
      EXPECT_EQ(master.status_text(), "10");
      return;
    }
    ASSERT_EQ(condition, Condition::kNone) << "expected " << *key;
    EXPECT_EQ(master.area, master_record(*key));
    if (forward) {
      ++key;
    } else {
      // Going back from the lowest key moves to end(), since std::prev() of begin() is undefined;
      // the next turn then expects at end.
      key = key == kKeys.begin() ? kKeys.end() : std::prev(key);
    }
  }
}

class IndexedFileScan : public ::testing::TestWithParam<test_support::Manager> {
 protected:
  void SetUp() override {
    if (!place_.available()) GTEST_SKIP() << "needs the test cluster that ctest starts";
    // The keys are given out of order, so that the order of the reads has to come from the keys.
    test_support::make_master(place_.name(), {"0300", "0000", "9999", "0100", "0200"});
    ASSERT_EQ(master_.file.open(OpenMode::kInput, place_.name()), Condition::kNone);
  }

  test_support::MasterPlace place_{GetParam()};
  Master master_;
};

INSTANTIATE_TEST_SUITE_P(OnEachManager, IndexedFileScan,
                         ::testing::ValuesIn(test_support::kManagers),
                         [](const auto& info) { return test_support::name_of(info.param); });

TEST_P(IndexedFileScan, FromEveryStartInBothDirections) {
  for (const auto relation :
       {StartRelation::kEqual, StartRelation::kGreater, StartRelation::kNotLess,
        StartRelation::kLess, StartRelation::kNotGreater}) {
    for (const auto& probe : kProbes) {
      for (const bool forward : {true, false}) {
        SCOPED_TRACE("relation " + std::to_string(static_cast<int>(relation)) + " probe " + probe +
                     (forward ? " forward" : " backward"));
        master_.put(probe);
        const auto found = expected_start(relation, probe);
        const Condition condition = master_.file.start(relation);
        if (!found) {
          EXPECT_EQ(condition, Condition::kInvalidKey);
          EXPECT_EQ(master_.status_text(), "23");
          continue;
        }
        ASSERT_EQ(condition, Condition::kNone);
        expect_run_to_end(master_, *found, forward);
      }
    }
  }
}

// After a read by key the next read gives the neighbour, not the same record again as after a
// start.
TEST_P(IndexedFileScan, FromEveryRecordReadByKeyInBothDirections) {
  for (auto key = kKeys.begin(); key != kKeys.end(); ++key) {
    for (const bool forward : {true, false}) {
      SCOPED_TRACE(*key + (forward ? " forward" : " backward"));
      master_.put(*key);
      ASSERT_EQ(master_.file.read_key(), Condition::kNone);
      if (forward) {
        // "end" is not among the keys, so from 9999 forward the helper expects at end at once.
        expect_run_to_end(master_, std::next(key) == kKeys.end() ? "end" : *std::next(key), true);
      } else {
        expect_run_to_end(master_, key == kKeys.begin() ? "end" : *std::prev(key), false);
      }
    }
  }
}

}  // namespace
}  // namespace rlz::files
