// The metadata update's own work on a BLOB of realistic size (about 6 MB, 1,500 entries, many
// with icons), signed by the test authority: verifying the BLOB, reading its payload strictly
// and building the cache, against the floor of a bare nlohmann parse of the same payload. The
// download and the file writes are left out. After the runs, the figures and their ratio are
// printed once more in milliseconds.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/millisecond_reporter.hpp"
#include "mds/cache_build.hpp"
#include "mds/cache_file.hpp"
#include "mds/payload.hpp"
#include "mds/verify.hpp"
#include "support/strict_json.hpp"
#include "update_test_blob.hpp"
#include "verify_test_pki.hpp"

namespace {

using namespace zo::mds;
namespace testing = zo::mds::testing;

struct Material {
  std::string payload = testing::realistic_payload();
  std::string blob = testing::test_pki().rs256_blob(payload);
  std::string cache_json = *write_mds_cache(build_mds_cache(*read_raw_payload(payload), testing::kNow));
};

const Material& material() {
  static const Material made;
  return made;
}

void report_sizes(benchmark::State& state) {
  state.counters["blob_MB"] = static_cast<double>(material().blob.size()) / 1e6;
  state.counters["payload_MB"] = static_cast<double>(material().payload.size()) / 1e6;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * material().blob.size()));
}

// The floor: nlohmann's own DOM parse of the payload, nothing checked.
void BM_BareJsonParse(benchmark::State& state) {
  const std::string& payload = material().payload;
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(payload));
  report_sizes(state);
}

// The strict reading layer alone: the same DOM with repeated members noted and depth bounded.
void BM_StrictJsonParse(benchmark::State& state) {
  const std::string& payload = material().payload;
  for (auto _ : state) benchmark::DoNotOptimize(zo::strict_json::Document<nlohmann::json>::parse(payload));
  report_sizes(state);
}

// What an update does between download and writing the files.
void BM_VerifyParseBuild(benchmark::State& state) {
  const std::string& blob = material().blob;
  const MdsTrust trust = testing::test_pki().trust();
  std::size_t kept = 0;
  for (auto _ : state) {
    auto payload_json = verify_mds_blob(blob, testing::kNow, trust);
    if (!payload_json) state.SkipWithError(payload_json.error().c_str());
    auto payload = read_raw_payload(*payload_json);
    if (!payload) state.SkipWithError(payload.error().c_str());
    const MdsCache cache = build_mds_cache(std::move(*payload), testing::kNow);
    kept = cache.entries.size();
  }
  state.counters["models"] = static_cast<double>(kept);
  report_sizes(state);
}

void BM_Verify(benchmark::State& state) {
  const MdsTrust trust = testing::test_pki().trust();
  for (auto _ : state) benchmark::DoNotOptimize(verify_mds_blob(material().blob, testing::kNow, trust));
  report_sizes(state);
}

void BM_StrictPayloadRead(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(read_raw_payload(material().payload));
  report_sizes(state);
}

void BM_WriteCacheFile(benchmark::State& state) {
  const MdsCache cache = build_mds_cache(*read_raw_payload(material().payload), testing::kNow);
  for (auto _ : state) benchmark::DoNotOptimize(write_mds_cache(cache));
  state.counters["mds_json_MB"] = static_cast<double>(material().cache_json.size()) / 1e6;
}

// The first load of a process: mds.json read into the cache.
void BM_ReadCacheFile(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(read_mds_cache(material().cache_json));
  state.counters["mds_json_MB"] = static_cast<double>(material().cache_json.size()) / 1e6;
}

BENCHMARK(BM_BareJsonParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StrictJsonParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VerifyParseBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Verify)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StrictPayloadRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteCacheFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadCacheFile)->Unit(benchmark::kMillisecond);

void print_summary(const MillisecondReporter& reporter) {
  const auto& milliseconds = reporter.milliseconds();
  const auto floor = milliseconds.find("BM_BareJsonParse");
  const auto pipeline = milliseconds.find("BM_VerifyParseBuild");
  if (floor == milliseconds.end() || pipeline == milliseconds.end()) return;
  std::printf("\nBLOB %.2f MB (payload %.2f MB): verify + parse + cache build %.1f ms, bare JSON parse %.1f ms, "
              "ratio %.2f\n",
              static_cast<double>(material().blob.size()) / 1e6, static_cast<double>(material().payload.size()) / 1e6,
              pipeline->second, floor->second, pipeline->second / floor->second);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  MillisecondReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  print_summary(reporter);
  benchmark::Shutdown();
  return 0;
}
