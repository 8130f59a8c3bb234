// Events on a master on a PostgreSQL server, through the entry point against the same statements
// sent by hand with libpq, with the network between them delayed by a relay of our own. The
// cluster is the benchmark's own, started and stopped with the test clusters' script.

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/files/server/server_statements.h"
#include "platform/lang/runtime.h"
#include "platform/lang/text_field.h"
#include "procedures/controls.h"
#include "procedures/program.h"
#include "program/master_codes.h"
#include "program/quiet_window.h"
#include "server/delay_relay.h"
#include "shell/entry_point.h"
#include "support/master_file.h"
#include "support/scratch_directory.h"

namespace rlz::bench {
namespace {

using procedures::kSlotBNext;
using procedures::kSlotBUpd;
using procedures::kSlotGZeikbn;
using procedures::kSlotPush10;

// Delays are one-way, in microseconds.
constexpr int kDelays[] = {0, 1'000, 5'000};

// The benchmark's own cluster: started before the first benchmark, stopped after the last.
class Cluster {
 public:
  Cluster() : directory_("/tmp/rlz630-pg-bench-" + std::to_string(::getpid())) {
    if (!control("start " + directory_)) throw std::runtime_error("the cluster did not start");
  }
  ~Cluster() { control("stop " + directory_); }
  Cluster(const Cluster&) = delete;
  Cluster& operator=(const Cluster&) = delete;

  [[nodiscard]] std::string socket() const { return directory_ + "/.s.PGSQL.5432"; }

  // A streaming standby on this machine that every commit waits for until the standby stops.
  void start_synchronous_standby() {
    if (!control("standby " + standby() + " " + directory_)) {
      throw std::runtime_error("the standby did not start");
    }
  }
  void stop_standby() {
    control("alone " + directory_);
    control("stop " + standby());
  }

 private:
  [[nodiscard]] std::string standby() const { return directory_ + "-standby"; }

  // exec: the script's watcher then watches this process and stops the cluster if it dies.
  static bool control(const std::string& arguments) {
    const std::string command = "cd / && exec " RLZ_CLUSTER_SCRIPT " " + arguments + " >/dev/null";
    return std::system(command.c_str()) == 0;
  }

  std::string directory_;
};

Cluster* cluster = nullptr;

DelayRelay* relay = nullptr;

// The program with its window open on a master of 10,000 records on the server, written once.
class OpenProgram {
 public:
  OpenProgram() {
    std::filesystem::create_directory("DATA");
    static bool written = false;
    if (!written) {
      std::vector<std::string> records;
      for (int i = 0; i < kRecords; ++i) {
        records.push_back(testing::master_record(code_text(i), "NAME", "00500", "S"));
      }
      testing::write_master(testing::kMasterPath, records);
      written = true;
    }
    runtime.start(lang::RuntimeSettings{lang::RecordManager::kServer, {}});
    window.open_form();
  }
  void type_code(int code) { window.type_number(kSlotGZeikbn, std::int64_t{code} * 10'000); }
  testing::ScratchDirectory scratch;
  lang::Runtime runtime;
  QuietWindow window{&RLZ630};
  procedures::Program program{runtime, window};
  shell::ProgramBinding binding{program};
};

namespace sql = files::server::statements;

// How the hand-sent statements of one transaction go: all in one round trip; each answered
// before the next is sent, as a client without libpq's pipeline mode sends them; or the first
// answered before the rest go, as a client that decides on a change from what it read must.
enum class Sending : std::uint8_t { kOnePipeline, kStepByStep, kReadThenChange };

// A libpq connection of its own, through the relay, sending the record manager's statements
// (an update with its line of the change history) or plain inserts.
class HandSent {
 public:
  HandSent() : connection_(PQconnectdb("")) {
    if (PQstatus(connection_) != CONNECTION_OK)
      throw std::runtime_error(PQerrorMessage(connection_));
    prepare("look_up", sql::kFindSql[0], 2);
    prepare("next", sql::kFindSql[1], 2);
    prepare("claim", sql::kClaimSql, 3);
    prepare("update", sql::kUpdateSql, 3);
    prepare("insert",
            "INSERT INTO rlz630_records (file, key, record) VALUES ($1, $2, $3)"
            " ON CONFLICT DO NOTHING",
            3);
    prepare("erase", "DELETE FROM rlz630_records WHERE file = $1 AND key = $2", 2);
    PQenterPipelineMode(connection_);
  }
  ~HandSent() { PQfinish(connection_); }
  HandSent(const HandSent&) = delete;
  HandSent& operator=(const HandSent&) = delete;

  // One transaction: BEGIN, the statements, COMMIT.
  void transaction(bool read_only,
                   const std::vector<std::pair<const char*, std::vector<std::string>>>& statements,
                   Sending sending = Sending::kOnePipeline) {
    const bool step_by_step = sending == Sending::kStepByStep;
    PQsendQueryParams(connection_, read_only ? sql::kBeginReadingSql : sql::kBeginWritingSql, 0,
                      nullptr, nullptr, nullptr, nullptr, 0);
    if (step_by_step) sync();
    for (const auto& [name, values] : statements) {
      send(name, values);
      if (step_by_step ||
          (sending == Sending::kReadThenChange && &name == &statements.front().first)) {
        sync();
      }
    }
    PQsendQueryParams(connection_, "COMMIT", 0, nullptr, nullptr, nullptr, nullptr, 0);
    sync();
  }

 private:
  void send(const char* name, const std::vector<std::string>& values) {
    std::vector<const char*> pointers;
    std::vector<int> lengths;
    std::vector<int> formats(values.size(), 1);
    for (const std::string& value : values) {
      pointers.push_back(value.data());
      lengths.push_back(static_cast<int>(value.size()));
    }
    PQsendQueryPrepared(connection_, name, static_cast<int>(values.size()), pointers.data(),
                        lengths.data(), formats.data(), 1);
  }
  void prepare(const char* name, const char* statement, int parameters) {
    PQclear(PQprepare(connection_, name, statement, parameters, nullptr));
  }
  // Sends what is queued and takes its answers.
  void sync() {
    PQpipelineSync(connection_);
    drain();
  }
  void drain() {
    for (;;) {
      PGresult* result = PQgetResult(connection_);
      if (result == nullptr) continue;  // the end of one statement's answers
      const ExecStatusType status = PQresultStatus(result);
      PQclear(result);
      if (status == PGRES_PIPELINE_SYNC) return;
      if (status == PGRES_FATAL_ERROR) throw std::runtime_error(PQerrorMessage(connection_));
    }
  }

  PGconn* connection_;
};

const std::string kFile = testing::kMasterPath.string();

std::string record_of(int code) { return testing::master_record(code_text(code), "", "00000", ""); }

// What the workstation says it is, for the server's line of the change history.
const std::vector<std::string> kIdentity = {"operator", "workstation", "rlz630"};

Sending sending_of(const benchmark::State& state) { return static_cast<Sending>(state.range(1)); }

// Round trips per event, as the relay counted them, and the delay.
class Counted {
 public:
  explicit Counted(benchmark::State& state) : state_(state) {
    relay->set_one_way_delay_microseconds(static_cast<int>(state.range(0)));
    before_ = relay->round_trips();
  }
  ~Counted() {
    state_.counters["round_trips"] =
        static_cast<double>(relay->round_trips() - before_ - left_out_) /
        static_cast<double>(state_.iterations());
    relay->set_one_way_delay_microseconds(0);
  }
  Counted(const Counted&) = delete;
  Counted& operator=(const Counted&) = delete;

  // Outside the timing: its round trips do not count.
  template <typename Work>
  void leave_out(Work work) {
    const std::uint64_t before = relay->round_trips();
    work();
    left_out_ += relay->round_trips() - before;
  }

 private:
  benchmark::State& state_;
  std::uint64_t before_ = 0;
  std::uint64_t left_out_ = 0;
};

void BM_EntryLookUp(benchmark::State& state) {
  OpenProgram open;
  std::int64_t i = 0;
  const Counted counted(state);
  for (auto _ : state) {
    open.type_code(scattered_code(i++));
    open.window.press_return(kSlotGZeikbn, forms::kEventPictureReturn);
  }
}

void BM_HandLookUp(benchmark::State& state) {
  HandSent hand;
  std::int64_t i = 0;
  const Counted counted(state);
  for (auto _ : state) {
    hand.transaction(true, {{"look_up", {kFile, code_text(scattered_code(i++))}}},
                     sending_of(state));
  }
}

void BM_EntryNext(benchmark::State& state) {
  OpenProgram open;
  std::int64_t i = 0;
  const Counted counted(state);
  for (auto _ : state) {
    open.type_code(scattered_code(i++) % (kRecords - 1));
    open.window.click(kSlotBNext);
  }
}

void BM_HandNext(benchmark::State& state) {
  HandSent hand;
  std::int64_t i = 0;
  const Counted counted(state);
  for (auto _ : state) {
    hand.transaction(true, {{"next", {kFile, code_text(scattered_code(i++) % (kRecords - 1))}}},
                     sending_of(state));
  }
}

void BM_EntryUpdate(benchmark::State& state) {
  OpenProgram open;
  std::int64_t i = 0;
  const Counted counted(state);
  for (auto _ : state) {
    open.type_code(scattered_code(i++));
    open.window.click(kSlotBUpd);
  }
}

// The same with every commit waiting until a standby on this machine has it.
void BM_EntryUpdateSynchronousStandby(benchmark::State& state) {
  cluster->start_synchronous_standby();
  BM_EntryUpdate(state);
  cluster->stop_standby();
}

// The read that tells a new code from a known one, and the rewrite, in one transaction.
void BM_HandUpdate(benchmark::State& state) {
  HandSent hand;
  std::int64_t i = 0;
  const Counted counted(state);
  for (auto _ : state) {
    const int code = scattered_code(i++);
    hand.transaction(false,
                     {{"look_up", {kFile, code_text(code)}},
                      {"claim", kIdentity},
                      {"update", {kFile, code_text(code), record_of(code)}}},
                     sending_of(state));
  }
}

// One statement per bulk creation code, with the values that `values_of` gives the code.
std::vector<std::pair<const char*, std::vector<std::string>>> for_each_code(
    const char* statement, std::vector<std::string> (*values_of)(int code)) {
  std::vector<std::pair<const char*, std::vector<std::string>>> statements;
  for (int code : bulk_codes()) statements.push_back({statement, values_of(code)});
  return statements;
}

std::vector<std::string> key_values(int code) { return {kFile, code_text(code)}; }

std::vector<std::string> record_values(int code) {
  return {kFile, code_text(code), record_of(code)};
}

// Times `create` on a master without bulk creation's codes: they are erased before each run,
// outside the timing and the round trips counted.
template <typename Create>
void on_erased_codes(benchmark::State& state, Create create) {
  HandSent eraser;
  const auto erases = for_each_code("erase", key_values);
  Counted counted(state);
  for (auto _ : state) {
    state.PauseTiming();
    counted.leave_out([&] { eraser.transaction(false, erases); });
    state.ResumeTiming();
    create();
  }
}

void BM_EntryBulkCreation(benchmark::State& state) {
  OpenProgram open;
  on_erased_codes(state, [&open] { open.window.click(kSlotPush10); });
}

void BM_HandBulkCreation(benchmark::State& state) {
  const OpenProgram open;  // writes the master
  HandSent hand;
  const auto inserts = for_each_code("insert", record_values);
  on_erased_codes(state, [&] { hand.transaction(false, inserts); });
}

void delays(benchmark::internal::Benchmark* benchmark) {
  for (int delay : kDelays) benchmark->Arg(delay);
  benchmark->Unit(benchmark::kMicrosecond);
}

// Each delay, with the hand-sent statements in one pipeline (0) and step by step (1).
void delays_and_sending(benchmark::internal::Benchmark* benchmark) {
  for (int delay : kDelays) benchmark->Args({delay, 0})->Args({delay, 1});
  benchmark->Unit(benchmark::kMicrosecond);
}

// The same, and with the read answered before the change and the COMMIT go (2).
void delays_and_sending_after_read(benchmark::internal::Benchmark* benchmark) {
  delays_and_sending(benchmark);
  for (int delay : kDelays) benchmark->Args({delay, 2});
}

BENCHMARK(BM_EntryLookUp)->Apply(delays);
BENCHMARK(BM_HandLookUp)->Apply(delays_and_sending);
BENCHMARK(BM_EntryNext)->Apply(delays);
BENCHMARK(BM_HandNext)->Apply(delays_and_sending);
BENCHMARK(BM_EntryUpdate)->Apply(delays);
BENCHMARK(BM_EntryUpdateSynchronousStandby)->Apply(delays);
BENCHMARK(BM_HandUpdate)->Apply(delays_and_sending_after_read);
BENCHMARK(BM_EntryBulkCreation)->Arg(0)->Arg(1'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HandBulkCreation)->Arg(0)->Arg(1'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace rlz::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  rlz::bench::Cluster cluster;
  rlz::bench::cluster = &cluster;
  rlz::bench::DelayRelay delay_relay(cluster.socket());
  rlz::bench::relay = &delay_relay;
  // The program and the hand-sent statements reach the server through the relay, over TCP.
  ::setenv("PGHOST", "127.0.0.1", 1);
  ::setenv("PGPORT", std::to_string(delay_relay.port()).c_str(), 1);
  ::setenv("PGDATABASE", "rlz_test", 1);
  ::setenv("PGUSER", "rlz", 1);
  ::setenv("PGSSLMODE", "disable", 1);
  ::setenv("PGGSSENCMODE", "disable", 1);
  // The test support writes the master of 10,000 records on the server, not in a local file.
  ::setenv("RLZ_TEST_MASTERS_ON_SERVER", "1", 1);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
