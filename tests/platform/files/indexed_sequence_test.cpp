// The indexed file's contract, step by step: each sequence runs its operations against a fresh
// master and checks the status, the condition, the record area and the default failure handling
// after every step.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "files_test_support.h"
#include "platform/lang/runtime_messages.h"

namespace rlz::files {
namespace {

using test_support::Master;
using test_support::master_record;
using test_support::MasterRecord;

// Drives the indexed file from a table of steps. Each Sequence names the records the master begins
// with and a list of Steps; perform() turns a step's Op into one call on the file, and the
// parameterized test compares what came back with the step. The position, the open mode and the
// open event carry over from step to step, so the order within a sequence matters. Every sequence
// is run on each manager with a master of its own.
enum class Op {
  kOpenInput,
  kOpenInputOutput,
  kOpenOutput,
  kClose,
  kReadKey,
  kStartEqual,
  kStartGreater,
  kStartNotLess,
  kStartLess,
  kStartNotGreater,
  kReadNext,
  kReadPrevious,
  kWrite,
  kRewrite,
  kDelete,
  kEndEvent,
};

constexpr Condition kOk = Condition::kNone;
constexpr Condition kInvalidKey = Condition::kInvalidKey;
constexpr Condition kAtEnd = Condition::kAtEnd;
constexpr Condition kError = Condition::kOtherError;

// One row of a sequence: what to do, and what must be seen afterwards. Status and condition are
// both checked on every step, because several statuses share one condition: 22 and 23 both come
// with kInvalidKey.
struct Step {
  Op op;
  // The record put into the area before the step ("key" or "key+variant"); empty keeps the area.
  std::string_view put;
  std::string_view status;
  Condition condition;
  // The record expected in the area after the step; empty when it does not matter.
  std::string_view area = {};
};

// The views point at string literals, which last as long as the program, so copies of a Sequence
// can be handed about freely. A view of a temporary string would dangle.
struct Sequence {
  std::string_view name;
  std::vector<std::string_view> keys;  // the master's records before the first step
  std::vector<Step> steps;
};

// Splits at the first plus sign: "0200+changed" is key 0200 with the variant "changed", while
// "0200" alone is the plain record of that key. The same notation serves for the record put in and
// the record expected.
MasterRecord record_for(std::string_view description) {
  const auto plus = description.find('+');
  if (plus == std::string_view::npos) return master_record(description);
  return master_record(description.substr(0, plus), description.substr(plus + 1));
}

// The calls pass no OnFailure, so each failure takes the default handling, whose messages the test
// counts. The path matters only to the three opens.
Condition perform(Master& master, Op op, const std::string& path) {
  auto& file = master.file;
  switch (op) {
    case Op::kOpenInput: return file.open(OpenMode::kInput, path);
    case Op::kOpenInputOutput: return file.open(OpenMode::kInputOutput, path);
    case Op::kOpenOutput: return file.open(OpenMode::kOutput, path);
    case Op::kClose: return file.close();
    case Op::kReadKey: return file.read_key();
    case Op::kStartEqual: return file.start(StartRelation::kEqual);
    case Op::kStartGreater: return file.start(StartRelation::kGreater);
    case Op::kStartNotLess: return file.start(StartRelation::kNotLess);
    case Op::kStartLess: return file.start(StartRelation::kLess);
    case Op::kStartNotGreater: return file.start(StartRelation::kNotGreater);
    case Op::kReadNext: return file.read_next();
    case Op::kReadPrevious: return file.read_previous();
    case Op::kWrite: return file.write();
    case Op::kRewrite: return file.rewrite();
    case Op::kDelete: return file.erase();
    // end_event() gives no condition to pass on, so the step counts as successful, on a closed
    // file too.
    case Op::kEndEvent: file.end_event(); return kOk;
  }
  return kError;
}

// The gaps between the keys leave room for codes such as 0150 and 0250, which lie between two
// records. This must stay defined above kSequences, which copies it while the file's globals are
// initialized in order.
const std::vector<std::string_view> kThree = {"0100", "0200", "0300"};

// The rows fix how the position moves. After a successful start, the next read in either direction
// returns the record found: with 0100, 0200 and 0300, a start greater than 0150 followed by a read
// previous gives 0200, and only the one after it gives 0100. After a read by key, the next read
// moves off that record. A failed start, a read by key that finds nothing, and a read that reports
// at end leave no position, so a further sequential read gets 46. Writes, rewrites and deletions
// put their own key into the area without moving the position.
const std::vector<Sequence> kSequences = {
    {"a change between a start and its read shows in the read", kThree,
     {{Op::kOpenInputOutput, "", "00", kOk},
      {Op::kStartGreater, "0150", "00", kOk},
      {Op::kRewrite, "0200+changed", "00", kOk},
      {Op::kReadNext, "", "00", kOk, "0200+changed"},
      {Op::kStartLess, "0250", "00", kOk},
      {Op::kDelete, "0200", "00", kOk},
      {Op::kReadPrevious, "", "00", kOk, "0100"},
      {Op::kStartGreater, "0100", "00", kOk},
      {Op::kEndEvent, "", "00", kOk},
      {Op::kReadNext, "", "00", kOk, "0300"}}},
    {"start greater between keys, then forward past the end", kThree,
     {{Op::kOpenInputOutput, "", "00", kOk},
      {Op::kStartGreater, "0150", "00", kOk, "0150"},
      {Op::kReadNext, "", "00", kOk, "0200"},
      {Op::kReadNext, "", "00", kOk, "0300"},
      {Op::kReadNext, "", "10", kAtEnd},
      {Op::kReadNext, "", "46", kError},
      {Op::kReadPrevious, "", "46", kError}}},
    {"start less between keys, then backward past the start", kThree,
     {{Op::kOpenInputOutput, "", "00", kOk},
      {Op::kStartLess, "0250", "00", kOk, "0250"},
      {Op::kReadPrevious, "", "00", kOk, "0200"},
      {Op::kReadPrevious, "", "00", kOk, "0100"},
      {Op::kReadPrevious, "", "10", kAtEnd},
      {Op::kReadPrevious, "", "46", kError}}},
    {"start greater and less on a present key skip it", kThree,
     {{Op::kOpenInputOutput, "", "00", kOk},
      {Op::kStartGreater, "0200", "00", kOk},
      {Op::kReadNext, "", "00", kOk, "0300"},
      {Op::kStartLess, "0200", "00", kOk},
      {Op::kReadPrevious, "", "00", kOk, "0100"}}},
    {"the read after a start returns the record it found, in either direction", kThree,
     {{Op::kOpenInputOutput, "", "00", kOk},
      {Op::kStartGreater, "0150", "00", kOk},
      {Op::kReadPrevious, "", "00", kOk, "0200"},
      {Op::kReadPrevious, "", "00", kOk, "0100"},
      {Op::kStartLess, "0250", "00", kOk},
      {Op::kReadNext, "", "00", kOk, "0200"},
      {Op::kReadNext, "", "00", kOk, "0300"}}},
    {"starts beyond either end find nothing and leave no position", kThree,
     {{Op::kOpenInputOutput, "", "00", kOk},
      {Op::kStartGreater, "0300", "23", kInvalidKey, "0300"},
      {Op::kReadNext, "", "46", kError},
      {Op::kStartGreater, "9999", "23", kInvalidKey},
      {Op::kStartLess, "0100", "23", kInvalidKey},
      {Op::kReadPrevious, "", "46", kError},
      {Op::kStartLess, "0000", "23", kInvalidKey},
      {Op::kStartNotLess, "0301", "23", kInvalidKey},
      {Op::kStartNotGreater, "0099", "23", kInvalidKey}}},
    {"a failed start forgets the position of an earlier read", kThree,
     {{Op::kOpenInputOutput, "", "00", kOk},
      {Op::kReadKey, "0200", "00", kOk, "0200"},
      {Op::kStartGreater, "0300", "23", kInvalidKey},
      {Op::kReadNext, "", "46", kError}}},
    {"start equal, not less and not greater", kThree,
     {{Op::kOpenInputOutput, "", "00", kOk},
      {Op::kStartEqual, "0200", "00", kOk},
      {Op::kReadNext, "", "00", kOk, "0200"},
      {Op::kStartEqual, "0150", "23", kInvalidKey},
      {Op::kStartNotLess, "0150", "00", kOk},
      {Op::kReadNext, "", "00", kOk, "0200"},
      {Op::kStartNotLess, "0300", "00", kOk},
      {Op::kReadNext, "", "00", kOk, "0300"},
      {Op::kStartNotGreater, "0150", "00", kOk},
      {Op::kReadPrevious, "", "00", kOk, "0100"}}},
    {"a read by key sets the position both ways", kThree,
     {{Op::kOpenInput, "", "00", kOk},
      {Op::kReadKey, "0200+stale", "00", kOk, "0200"},
      {Op::kReadNext, "", "00", kOk, "0300"},
      {Op::kReadKey, "0200", "00", kOk, "0200"},
      {Op::kReadPrevious, "", "00", kOk, "0100"}}},
    {"a read by key of an absent key leaves the area and no position", kThree,
     {{Op::kOpenInputOutput, "", "00", kOk},
      {Op::kReadKey, "0150+mine", "23", kInvalidKey, "0150+mine"},
      {Op::kReadNext, "", "46", kError}}},
    {"no position after open", kThree,
     {{Op::kOpenInputOutput, "", "00", kOk},
      {Op::kReadNext, "", "46", kError},
      {Op::kReadPrevious, "", "46", kError}}},
    {"an empty file", {},
     {{Op::kOpenInputOutput, "", "00", kOk},
      {Op::kStartNotLess, "0000", "23", kInvalidKey},
      {Op::kStartLess, "9999", "23", kInvalidKey},
      {Op::kReadKey, "0100", "23", kInvalidKey},
      {Op::kRewrite, "0100", "23", kInvalidKey},
      {Op::kDelete, "0100", "23", kInvalidKey},
      {Op::kWrite, "0100", "00", kOk},
      {Op::kReadKey, "0100+stale", "00", kOk, "0100"}}},
    {"code 0000 is a key like any other and sorts first", kThree,
     {{Op::kOpenInputOutput, "", "00", kOk},
      {Op::kWrite, "0000", "00", kOk},
      {Op::kStartLess, "0100", "00", kOk},
      {Op::kReadPrevious, "", "00", kOk, "0000"},
      {Op::kReadPrevious, "", "10", kAtEnd}}},
    {"a duplicate write stores nothing", kThree,
     {{Op::kOpenInputOutput, "", "00", kOk},
      {Op::kWrite, "0200+again", "22", kInvalidKey, "0200+again"},
      {Op::kReadKey, "0200", "00", kOk, "0200"},
      {Op::kWrite, "0250", "00", kOk},
      {Op::kReadKey, "0250+stale", "00", kOk, "0250"}}},
    {"rewrite of a present and an absent key", kThree,
     {{Op::kOpenInputOutput, "", "00", kOk},
      {Op::kRewrite, "0200+changed", "00", kOk},
      {Op::kReadKey, "0200", "00", kOk, "0200+changed"},
      {Op::kRewrite, "0150", "23", kInvalidKey},
      {Op::kReadKey, "0150", "23", kInvalidKey}}},
    {"delete of a present and an absent key", kThree,
     {{Op::kOpenInputOutput, "", "00", kOk},
      {Op::kDelete, "0200", "00", kOk},
      {Op::kReadKey, "0200", "23", kInvalidKey},
      {Op::kDelete, "0200", "23", kInvalidKey},
      {Op::kReadKey, "0100", "00", kOk},
      {Op::kReadNext, "", "00", kOk, "0300"}}},
    {"positions are keys: a deletion in between does not break them", kThree,
     {{Op::kOpenInputOutput, "", "00", kOk},
      {Op::kStartGreater, "0150", "00", kOk},
      {Op::kDelete, "0200", "00", kOk},
      {Op::kReadNext, "", "00", kOk, "0300"},
      {Op::kDelete, "0300", "00", kOk},
      {Op::kReadPrevious, "", "00", kOk, "0100"}}},
    {"changes survive close and reopen, in one event or several", kThree,
     {{Op::kOpenInputOutput, "", "00", kOk},
      {Op::kWrite, "0400", "00", kOk},
      {Op::kEndEvent, "", "00", kOk},
      {Op::kRewrite, "0100+changed", "00", kOk},
      {Op::kDelete, "0200", "00", kOk},
      {Op::kClose, "", "00", kOk},
      {Op::kOpenInput, "", "00", kOk},
      {Op::kStartNotLess, "0000", "00", kOk},
      {Op::kReadNext, "", "00", kOk, "0100+changed"},
      {Op::kReadNext, "", "00", kOk, "0300"},
      {Op::kReadNext, "", "00", kOk, "0400"},
      {Op::kReadNext, "", "10", kAtEnd}}},
    {"open for input allows only reads", kThree,
     {{Op::kOpenInput, "", "00", kOk},
      {Op::kWrite, "0400", "48", kError},
      {Op::kRewrite, "0100", "49", kError},
      {Op::kDelete, "0100", "49", kError},
      {Op::kReadKey, "0100", "00", kOk, "0100"}}},
    {"open for output allows only writes", kThree,
     {{Op::kOpenOutput, "", "00", kOk},
      {Op::kReadKey, "0100", "47", kError},
      {Op::kStartNotLess, "0100", "47", kError},
      {Op::kReadNext, "", "47", kError},
      {Op::kReadPrevious, "", "47", kError},
      {Op::kRewrite, "0100", "49", kError},
      {Op::kDelete, "0100", "49", kError},
      {Op::kWrite, "0100", "22", kInvalidKey},
      {Op::kWrite, "0400", "00", kOk}}},
    {"a closed file refuses everything but open", kThree,
     {{Op::kReadKey, "0100", "47", kError},
      {Op::kStartGreater, "0100", "47", kError},
      {Op::kReadNext, "", "47", kError},
      {Op::kReadPrevious, "", "47", kError},
      {Op::kWrite, "0400", "48", kError},
      {Op::kRewrite, "0100", "49", kError},
      {Op::kDelete, "0100", "49", kError},
      {Op::kClose, "", "42", kError},
      {Op::kEndEvent, "", "00", kOk},
      {Op::kOpenInputOutput, "", "00", kOk},
      {Op::kOpenInput, "", "41", kError},
      {Op::kReadKey, "0100", "00", kOk},
      {Op::kClose, "", "00", kOk},
      {Op::kClose, "", "42", kError}}},
};

// GoogleTest finds this by argument-dependent lookup and shows the sequence's name when it prints
// the parameter.
void PrintTo(const Sequence& sequence, std::ostream* out) { *out << sequence.name; }

// GoogleTest takes only letters, digits and underscores in a parameter's name, so everything else
// is dropped and the character after it is capitalized: "an empty file" becomes "AnEmptyFile". Two
// sequences whose names differ only in punctuation could end up with the same name, which
// GoogleTest rejects.
std::string test_name_of(std::string_view words) {
  std::string name;
  bool capital = true;
  for (const char c : words) {
    // The cast is needed because the character functions are undefined for a negative char.
    if (std::isalnum(static_cast<unsigned char>(c)) == 0) {
      capital = true;
    } else {
      name += capital ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
      capital = false;
    }
  }
  return name;
}

class IndexedFileSequence
    : public ::testing::TestWithParam<std::tuple<test_support::Manager, Sequence>> {};

TEST_P(IndexedFileSequence, EveryStepReportsAsExpected) {
  const auto& [manager, sequence] = GetParam();
  // Declared before both masters and so destroyed after them: the place is still there when they
  // close.
  const test_support::MasterPlace place(manager);
  if (!place.available()) GTEST_SKIP() << "needs the test cluster that ctest starts";
  const std::string& path = place.name();
  // Made without records; those of the sequence are then written through the indexed file itself.
  test_support::make_master(path, {});
  {
    // The block ends before the steps begin, so this master's destruction closes the file and
    // keeps the records. It also ends before the listener exists, so the setup adds nothing to the
    // count.
    Master setup;
    ASSERT_EQ(setup.file.open(OpenMode::kInputOutput, path), kOk);
    for (const auto key : sequence.keys) {
      setup.put(key);
      ASSERT_EQ(setup.file.write(), kOk);
    }
  }
  int reported = 0;
  // The listener holds a reference to the counter, which therefore has to be declared first.
  lang::ScopedMessageListener listener([&reported](std::string_view) { ++reported; });
  Master master;
  for (std::size_t i = 0; i < sequence.steps.size(); ++i) {
    const Step& step = sequence.steps[i];
    SCOPED_TRACE("step " + std::to_string(i + 1));
    // A step without a record keeps what the last one left in the area. A sequential read needs no
    // key there, as it goes by the position.
    if (!step.put.empty()) master.area = record_for(step.put);
    // Clears what the last step left, so that an old status cannot pass for this step's. The
    // closed-file sequence relies on it: a close gets 42, and the end of the event after it must
    // show 00.
    master.status = {'0', '0'};
    // The count runs over the whole sequence; the difference from here is what this step alone
    // reported.
    const int reported_before = reported;
    const Condition condition = perform(master, step.op, path);
    EXPECT_EQ(master.status_text(), step.status);
    EXPECT_EQ(condition, step.condition);
    // Most rows leave the area open. Where it is given after a failure, as with "0150+mine" for a
    // key not found, it proves that the failed read left the caller's record alone.
    if (!step.area.empty()) {
      EXPECT_EQ(master.area, record_for(step.area));
    }
    // Only failures other than invalid key and at end go to the default handling.
    EXPECT_EQ(reported - reported_before, condition == kError ? 1 : 0);
  }
}

// Combines each manager with each sequence, so a new row in the table is tested on all managers
// without further code.
INSTANTIATE_TEST_SUITE_P(Table, IndexedFileSequence,
                         ::testing::Combine(::testing::ValuesIn(test_support::kManagers),
                                            ::testing::ValuesIn(kSequences)),
                         [](const auto& info) {
                           // The manager's name comes first, which keeps the same sequence apart
                           // on different managers and lets a test filter pick one manager by
                           // prefix.
                           return test_support::name_of(std::get<0>(info.param)) +
                                  test_name_of(std::get<1>(info.param).name);
                         });

}  // namespace
}  // namespace rlz::files
