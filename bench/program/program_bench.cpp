// The cost of one event through the entry point against the same record-file operations called
// directly, on a master of 10,000 records.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "files/raw_master.h"
#include "files/sync_counter.h"
#include "platform/lang/decimal_field.h"
#include "platform/lang/runtime.h"
#include "platform/lang/text_field.h"
#include "procedures/controls.h"
#include "procedures/program.h"
#include "program/master_codes.h"
#include "quiet_window.h"
#include "shell/entry_point.h"
#include "support/master_file.h"
#include "support/scratch_directory.h"

namespace rlz::bench {
namespace {

using procedures::kSlotBBack;
using procedures::kSlotBDel;
using procedures::kSlotBNext;
using procedures::kSlotBUpd;
using procedures::kSlotGZeikbn;
using procedures::kSlotPush10;

// The program with its window open on a master in a scratch directory: by default all 10,000
// codes, or every `spacing`-th code up to `count` records.
class OpenProgram {
 public:
  explicit OpenProgram(int count = kRecords, int spacing = 1) {
    std::filesystem::create_directory("DATA");
    std::vector<std::string> records;
    for (int i = 0; i < count; ++i) {
      const std::string code = code_text(i * spacing);
      records.push_back(testing::master_record(code, "NAME " + code, "00500", "S"));
    }
    testing::write_master(testing::kMasterPath, records);
    window.open_form();
  }

  // Puts a code into the record buffer, as the procedures do before a keyed operation.
  void set_key(int code) {
    lang::set_unsigned(program.master.zr_rec.zr_zeikbn(), static_cast<unsigned long>(code));
  }
  // Removes these codes from the master, in an event of their own.
  void remove(const std::vector<int>& codes) {
    for (int code : codes) {
      set_key(code);
      zr_f().erase();
    }
    runtime.end_event();
  }
  void type_code(int code) { window.type_number(kSlotGZeikbn, std::int64_t{code} * 10'000); }
  files::IndexedFile& zr_f() { return program.master.zr_f; }

  testing::ScratchDirectory scratch;
  lang::Runtime runtime;
  QuietWindow window{&RLZ630};
  procedures::Program program{runtime, window};
  shell::ProgramBinding binding{program};
};

void BM_EntryLookUp(benchmark::State& state) {
  OpenProgram open;
  std::int64_t i = 0;
  for (auto _ : state) {
    open.type_code(scattered_code(i++));
    open.window.press_return(kSlotGZeikbn, forms::kEventPictureReturn);
  }
}

void BM_DirectLookUp(benchmark::State& state) {
  OpenProgram open;
  std::int64_t i = 0;
  for (auto _ : state) {
    open.set_key(scattered_code(i++));
    open.zr_f().read_key();
    open.runtime.end_event();
  }
}

template <std::size_t Button>
void BM_EntryStep(benchmark::State& state) {
  OpenProgram open;
  std::int64_t i = 0;
  for (auto _ : state) {
    open.type_code(1 + scattered_code(i++) % (kRecords - 2));
    open.window.click(Button);
  }
}

template <files::StartRelation Relation>
void BM_DirectStep(benchmark::State& state) {
  OpenProgram open;
  const bool forwards = Relation == files::StartRelation::kGreater;
  std::int64_t i = 0;
  for (auto _ : state) {
    open.set_key(1 + scattered_code(i++) % (kRecords - 2));
    open.zr_f().start(Relation);
    if (forwards) {
      open.zr_f().read_next();
    } else {
      open.zr_f().read_previous();
    }
    open.zr_f().read_key();
    open.runtime.end_event();
  }
}

void BM_EntryUpdate(benchmark::State& state) {
  OpenProgram open;
  std::int64_t i = 0;
  for (auto _ : state) {
    open.type_code(scattered_code(i++));
    open.window.click(kSlotBUpd);
  }
}

void BM_DirectUpdate(benchmark::State& state) {
  OpenProgram open;
  auto& zr_rec = open.program.master.zr_rec;
  std::int64_t i = 0;
  for (auto _ : state) {
    open.set_key(scattered_code(i++));
    open.zr_f().read_key();
    // What the update button stores from the window's empty fields.
    lang::fill_spaces(zr_rec.zr_zeinam());
    lang::fill_spaces(zr_rec.zr_zeinams());
    lang::set_unsigned(zr_rec.zr_zeiritu(), 0);
    open.zr_f().rewrite();
    open.runtime.end_event();
  }
}

// Deletes one record per iteration and puts it back outside the timing.
template <bool ThroughEntryPoint>
void BM_Delete(benchmark::State& state) {
  OpenProgram open;
  std::int64_t i = 0;
  for (auto _ : state) {
    const int code = scattered_code(i++);
    if constexpr (ThroughEntryPoint) {
      open.type_code(code);
      open.window.click(kSlotBDel);
    } else {
      open.set_key(code);
      open.zr_f().read_key();
      open.zr_f().erase();
      open.runtime.end_event();
    }
    state.PauseTiming();
    open.set_key(code);
    open.zr_f().write();
    open.runtime.end_event();
    state.ResumeTiming();
  }
}

template <bool ThroughEntryPoint>
void BM_BulkCreation(benchmark::State& state) {
  OpenProgram open;
  const auto codes = bulk_codes();
  for (auto _ : state) {
    state.PauseTiming();
    open.remove(codes);
    state.ResumeTiming();
    const std::uint64_t syncs_before = files::bench::sync_count();
    if constexpr (ThroughEntryPoint) {
      open.window.click(kSlotPush10);
    } else {
      for (int code : codes) {
        open.set_key(code);
        open.zr_f().write();
      }
      open.runtime.end_event();
    }
    state.counters["syncs"] = static_cast<double>(files::bench::sync_count() - syncs_before);
  }
}

// A full walk with the next button from code 0 to the last record; per record, on a master of
// 300 records and on one of 10,000.
void BM_EntryWalkForwards(benchmark::State& state) {
  const int records = static_cast<int>(state.range(0));
  OpenProgram open(records, kRecords / records);
  for (auto _ : state) {
    open.type_code(0);
    for (int step = 1; step < records; ++step) open.window.click(kSlotBNext);
  }
  state.SetItemsProcessed(state.iterations() * (records - 1));
}

// Bulk creation on an empty master and on one that holds every other code already; per record
// written.
void BM_EntryBulkCreationBeside(benchmark::State& state) {
  const bool full = state.range(0) != 0;
  OpenProgram open(full ? kRecords : 0);
  const auto codes = bulk_codes();
  for (auto _ : state) {
    state.PauseTiming();
    open.remove(codes);
    state.ResumeTiming();
    open.window.click(kSlotPush10);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(codes.size()));
}

// The same 300 inserts straight on SQLite, in one transaction, on the same master: with their
// history rows, as the program writes them, and without.
template <bool WithHistory>
void BM_RawBulkCreation(benchmark::State& state) {
  OpenProgram open;
  files::bench::RawMaster raw(testing::kMasterPath.string());
  const auto codes = bulk_codes();
  for (auto _ : state) {
    state.PauseTiming();
    raw.begin();
    for (int code : codes) raw.erase(code_text(code));
    raw.commit();
    state.ResumeTiming();
    const std::uint64_t syncs_before = files::bench::sync_count();
    raw.begin();
    for (int code : codes) {
      const std::string record = testing::master_record(code_text(code), "NAME", "00500", "S");
      const std::string_view key = std::string_view(record).substr(0, 4);
      raw.insert(key, record);
      if constexpr (WithHistory) raw.record_change(key, {}, record);
    }
    raw.commit();
    state.counters["syncs"] = static_cast<double>(files::bench::sync_count() - syncs_before);
  }
}

BENCHMARK(BM_EntryLookUp);
BENCHMARK(BM_DirectLookUp);
BENCHMARK(BM_EntryStep<kSlotBNext>)->Name("BM_EntryNext");
BENCHMARK(BM_DirectStep<files::StartRelation::kGreater>)->Name("BM_DirectNext");
BENCHMARK(BM_EntryStep<kSlotBBack>)->Name("BM_EntryPrevious");
BENCHMARK(BM_DirectStep<files::StartRelation::kLess>)->Name("BM_DirectPrevious");
BENCHMARK(BM_EntryUpdate);
BENCHMARK(BM_DirectUpdate);
BENCHMARK(BM_Delete<true>)->Name("BM_EntryDelete");
BENCHMARK(BM_Delete<false>)->Name("BM_DirectDelete");
BENCHMARK(BM_BulkCreation<true>)->Name("BM_EntryBulkCreation");
BENCHMARK(BM_BulkCreation<false>)->Name("BM_DirectBulkCreation");
BENCHMARK(BM_RawBulkCreation<true>)->Name("BM_RawBulkCreation");
BENCHMARK(BM_RawBulkCreation<false>)->Name("BM_RawInserts");
BENCHMARK(BM_EntryWalkForwards)->Arg(300)->Arg(kRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EntryBulkCreationBeside)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace rlz::bench

BENCHMARK_MAIN();
