// The indexed file against raw SQLite doing the same work, on a master of 10,000 50-byte
// records; every iteration is one event (one transaction), as in the program.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <span>
#include <string>

#include "platform/files/indexed_file.h"
#include "raw_master.h"
#include "support/temp_dir.h"
#include "sync_counter.h"

namespace rlz::files::bench {
namespace {

constexpr int kRecords = 10000;
constexpr int kBulkWrites = 300;
constexpr std::size_t kLength = 50;
using Record = std::array<char, kLength>;

Record record_of(int code, char filler) {
  Record record;
  record.fill(filler);
  char key[12];
  std::snprintf(key, sizeof key, "%04d", code % kRecords);
  std::copy_n(key, 4, record.begin());
  return record;
}

std::span<const char> key_of(const Record& record) { return std::span(record).first(4); }

// Codes spread over the master, the same sequence for every benchmark; never the first or the
// last code, so that every start finds a neighbour.
int code_at(std::int64_t i) { return 1 + static_cast<int>((i * 7919) % (kRecords - 2)); }
int bulk_code(int i) { return i * 33; }

// The program's side of the master: record area, status item and the file.
struct Master {
  Record area{};
  std::array<char, 2> status{'0', '0'};
  IndexedFile file{{kLength, 0, 4}, area, status};

  explicit Master(const std::string& path, OpenMode mode = OpenMode::kInputOutput) {
    if (file.open(mode, path) != Condition::kNone) std::abort();
  }
};

// Two copies of one master, one for each side, built once per process.
class Masters {
 public:
  static const Masters& get() {
    static const Masters masters;
    return masters;
  }
  Masters(const Masters&) = delete;
  Masters& operator=(const Masters&) = delete;

  std::string ours;
  std::string raw;

 private:
  Masters() {
    ours = directory_.file("ours.dat");
    raw = directory_.file("raw.dat");
    {
      Master master(ours, OpenMode::kOutput);
      for (int code = 0; code < kRecords; ++code) {
        master.area = record_of(code, 'N');
        master.file.write();
      }
    }
    std::filesystem::copy_file(ours, raw);
  }

  testing::TempDir directory_;  // removed with both masters when the process ends
};

// Reports the syncs that one event cost on average.
class SyncsPerEvent {
 public:
  explicit SyncsPerEvent(benchmark::State& state) : state_(state), before_(sync_count()) {}
  ~SyncsPerEvent() {
    state_.counters["syncs_per_event"] = benchmark::Counter(
        static_cast<double>(sync_count() - before_), benchmark::Counter::kAvgIterations);
  }
  SyncsPerEvent(const SyncsPerEvent&) = delete;
  SyncsPerEvent& operator=(const SyncsPerEvent&) = delete;

 private:
  benchmark::State& state_;
  std::uint64_t before_;
};

// The three read-side questions of the program, asked of the file for the code in its area.
constexpr auto kReadByKey = [](IndexedFile& file) { return file.read_key(); };
constexpr auto kStartGreaterReadNext = [](IndexedFile& file) {
  file.start(StartRelation::kGreater);
  return file.read_next();
};
constexpr auto kStartLessReadPrevious = [](IndexedFile& file) {
  file.start(StartRelation::kLess);
  return file.read_previous();
};

// One event per iteration, holding one read.
template <typename Read>
void one_read_per_event(benchmark::State& state, Read read) {
  Master master(Masters::get().ours);
  SyncsPerEvent syncs(state);
  std::int64_t i = 0;
  for (auto _ : state) {
    master.area = record_of(code_at(i++), ' ');
    benchmark::DoNotOptimize(read(master.file));
    master.file.end_event();
  }
}

// The same on raw SQLite: one transaction per iteration, holding one query.
using RawRead = bool (RawMaster::*)(std::span<const char> key, std::span<char> record);

void one_raw_read_per_transaction(benchmark::State& state, RawRead read) {
  RawMaster raw(Masters::get().raw);
  SyncsPerEvent syncs(state);
  Record area{};
  std::int64_t i = 0;
  for (auto _ : state) {
    area = record_of(code_at(i++), ' ');
    raw.begin();
    benchmark::DoNotOptimize((raw.*read)(key_of(area), area));
    raw.commit();
  }
}

void BM_ReadByKey_Ours(benchmark::State& state) { one_read_per_event(state, kReadByKey); }
void BM_ReadByKey_Raw(benchmark::State& state) {
  one_raw_read_per_transaction(state, &RawMaster::read_key);
}

void BM_StartGreaterReadNext_Ours(benchmark::State& state) {
  one_read_per_event(state, kStartGreaterReadNext);
}
void BM_StartGreaterReadNext_Raw(benchmark::State& state) {
  one_raw_read_per_transaction(state, &RawMaster::read_after);
}

void BM_StartLessReadPrevious_Ours(benchmark::State& state) {
  one_read_per_event(state, kStartLessReadPrevious);
}
void BM_StartLessReadPrevious_Raw(benchmark::State& state) {
  one_raw_read_per_transaction(state, &RawMaster::read_before);
}

// Bulk creation: 300 writes in one event, on a master from which those codes were removed.
void BM_Write300InOneEvent_Ours(benchmark::State& state) {
  Master master(Masters::get().ours);
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < kBulkWrites; ++i) {
      master.area = record_of(bulk_code(i), ' ');
      master.file.erase();
    }
    master.file.end_event();
    const std::uint64_t syncs_of_setup = sync_count();
    state.ResumeTiming();
    for (int i = 0; i < kBulkWrites; ++i) {
      master.area = record_of(bulk_code(i), 'B');
      benchmark::DoNotOptimize(master.file.write());
    }
    master.file.end_event();
    state.counters["syncs_of_the_writes"] = static_cast<double>(sync_count() - syncs_of_setup);
  }
}

void BM_Write300InOneEvent_Raw(benchmark::State& state) {
  RawMaster raw(Masters::get().raw);
  for (auto _ : state) {
    state.PauseTiming();
    raw.begin();
    for (int i = 0; i < kBulkWrites; ++i) raw.erase(key_of(record_of(bulk_code(i), ' ')));
    raw.commit();
    state.ResumeTiming();
    raw.begin();
    for (int i = 0; i < kBulkWrites; ++i) {
      const Record record = record_of(bulk_code(i), 'B');
      benchmark::DoNotOptimize(raw.insert(key_of(record), record));
      benchmark::DoNotOptimize(raw.record_change(key_of(record), {}, record));
    }
    raw.commit();
  }
}

// An update: read by key, then rewrite, in one event.
// The counter goes on across the runs of a benchmark, so that no rewrite stores the bytes that
// are already there (SQLite would then have nothing to write and nothing to sync).
void BM_RewriteEvent_Ours(benchmark::State& state) {
  Master master(Masters::get().ours);
  SyncsPerEvent syncs(state);
  static std::int64_t i = 0;
  for (auto _ : state) {
    master.area = record_of(code_at(i), ' ');
    master.file.read_key();
    master.area[10] = static_cast<char>('A' + i++ % 26);
    benchmark::DoNotOptimize(master.file.rewrite());
    master.file.end_event();
  }
}

void BM_RewriteEvent_Raw(benchmark::State& state) {
  RawMaster raw(Masters::get().raw);
  SyncsPerEvent syncs(state);
  Record area{};
  static std::int64_t i = 0;
  for (auto _ : state) {
    area = record_of(code_at(i), ' ');
    raw.begin();
    raw.read_key(key_of(area), area);
    const Record before = area;
    area[10] = static_cast<char>('A' + i++ % 26);
    benchmark::DoNotOptimize(raw.update(key_of(area), area));
    benchmark::DoNotOptimize(raw.record_change(key_of(area), before, area));
    raw.commit();
  }
}

// Opening checks the header, the schema and the integrity of the whole file.
void BM_OpenClose_Ours(benchmark::State& state) {
  const std::string& path = Masters::get().ours;
  Master keeper(path, OpenMode::kInput);  // as when the window holds it: no WAL reset per open
  for (auto _ : state) {
    Master master(path);
    benchmark::DoNotOptimize(master.file.close());
  }
}

void BM_OpenClose_Raw(benchmark::State& state) {
  const std::string& path = Masters::get().raw;
  RawMaster keeper(path);
  for (auto _ : state) {
    RawMaster raw(path);
    benchmark::DoNotOptimize(&raw);
  }
}

// Creating an empty master where there is none, as a window's first start does; reports its
// syncs, each of which the disk makes the start wait for.
void BM_CreateMaster_Ours(benchmark::State& state) {
  const testing::TempDir directory;
  const std::string path = directory.file("new.dat");
  SyncsPerEvent syncs(state);
  for (auto _ : state) {
    Master master(path, OpenMode::kOutput);
    benchmark::DoNotOptimize(master.file.close());
    state.PauseTiming();
    std::filesystem::remove(path);
    state.ResumeTiming();
  }
}

void BM_QuickCheck_Raw(benchmark::State& state) {
  RawMaster raw(Masters::get().raw);
  for (auto _ : state) raw.quick_check();
}

void BM_KeyCheck_Raw(benchmark::State& state) {
  RawMaster raw(Masters::get().raw);
  for (auto _ : state) raw.key_check();
}

// The read-side operations inside one event's transaction, as they cost once the event has begun,
// against a std::map of the same records answering the same questions.
constexpr int kReadsPerEvent = 100;

using RecordMap = std::map<std::string, Record>;

RecordMap map_of_master() {
  RecordMap records;
  for (int code = 0; code < kRecords; ++code) {
    const Record record = record_of(code, 'N');
    records.emplace(std::string(record.data(), 4), record);
  }
  return records;
}

template <typename Read>
void reads_in_events(benchmark::State& state, Read read) {
  Master master(Masters::get().ours);
  std::int64_t i = 0;
  for (auto _ : state) {
    master.area = record_of(code_at(i), ' ');
    benchmark::DoNotOptimize(read(master.file));
    if (++i % kReadsPerEvent == 0) master.file.end_event();
  }
  master.file.end_event();
}

void BM_ReadByKeyInEvent_Ours(benchmark::State& state) { reads_in_events(state, kReadByKey); }
void BM_StartGreaterReadNextInEvent_Ours(benchmark::State& state) {
  reads_in_events(state, kStartGreaterReadNext);
}
void BM_StartLessReadPreviousInEvent_Ours(benchmark::State& state) {
  reads_in_events(state, kStartLessReadPrevious);
}

// The map answers for the code in the area: the record it finds, or end().
template <typename Find>
void map_reads(benchmark::State& state, Find find) {
  const auto records = map_of_master();
  Record area{};
  std::int64_t i = 0;
  for (auto _ : state) {
    area = record_of(code_at(i++), ' ');
    const auto found = find(records, std::string(area.data(), 4));
    if (found != records.end()) area = found->second;
    benchmark::DoNotOptimize(area);
  }
}

void BM_ReadByKey_Map(benchmark::State& state) {
  map_reads(state,
            [](const RecordMap& records, const std::string& key) { return records.find(key); });
}

void BM_StartGreaterReadNext_Map(benchmark::State& state) {
  map_reads(state, [](const RecordMap& records, const std::string& key) {
    return records.upper_bound(key);
  });
}

void BM_StartLessReadPrevious_Map(benchmark::State& state) {
  map_reads(state, [](const RecordMap& records, const std::string& key) {
    const auto not_less = records.lower_bound(key);
    return not_less == records.begin() ? records.end() : std::prev(not_less);
  });
}

BENCHMARK(BM_ReadByKeyInEvent_Ours);
BENCHMARK(BM_ReadByKey_Map);
BENCHMARK(BM_StartGreaterReadNextInEvent_Ours);
BENCHMARK(BM_StartGreaterReadNext_Map);
BENCHMARK(BM_StartLessReadPreviousInEvent_Ours);
BENCHMARK(BM_StartLessReadPrevious_Map);
BENCHMARK(BM_ReadByKey_Ours);
BENCHMARK(BM_ReadByKey_Raw);
BENCHMARK(BM_StartGreaterReadNext_Ours);
BENCHMARK(BM_StartGreaterReadNext_Raw);
BENCHMARK(BM_StartLessReadPrevious_Ours);
BENCHMARK(BM_StartLessReadPrevious_Raw);
BENCHMARK(BM_Write300InOneEvent_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write300InOneEvent_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RewriteEvent_Ours);
BENCHMARK(BM_RewriteEvent_Raw);
BENCHMARK(BM_OpenClose_Ours);
BENCHMARK(BM_OpenClose_Raw);
BENCHMARK(BM_CreateMaster_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuickCheck_Raw);
BENCHMARK(BM_KeyCheck_Raw);

}  // namespace
}  // namespace rlz::files::bench
