// Loading the payload against zlib inflating the same stream into a buffer made beforehand,
// and the peak memory of one load in a process of its own.
#include <unistd.h>
#include <zlib.h>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <sys/resource.h>

#include "payload_writer.h"
#include "setup/payload.h"

namespace {

// Files like the product's: programs (partly compressible), and text.
std::vector<qv::pack::Entry> product_like_entries(std::size_t x64_bytes) {
  std::mt19937_64 random(42);
  std::vector<qv::pack::Entry> entries;
  const char* words[] = {"RamDisk ", "service ",    "volume ", "policy ",
                         "driver ",  "<string id=", "\r\n",    "0x0000 "};
  const auto make = [&](std::size_t size, double random_share) {
    std::vector<std::uint8_t> body;
    body.reserve(size);
    while (body.size() < size) {
      if (std::uniform_real_distribution<>(0, 1)(random) < random_share) {
        for (int i = 0; i < 256 && body.size() < size; ++i)
          body.push_back(static_cast<std::uint8_t>(random()));
      } else {
        const char* w = words[random() % std::size(words)];
        for (; *w && body.size() < size; ++w) body.push_back(static_cast<std::uint8_t>(*w));
      }
    }
    return body;
  };
  for (const char* arch : {"arm64", "x64"}) {
    const std::size_t total = std::string(arch) == "x64" ? x64_bytes : x64_bytes * 17 / 18;
    entries.push_back({std::string(arch) + "/QuolixRamDisk.exe", make(total * 55 / 100, 0.45)});
    entries.push_back({std::string(arch) + "/ramdisk-service.exe", make(total * 25 / 100, 0.45)});
    entries.push_back({std::string(arch) + "/qramdisk.exe", make(total * 10 / 100, 0.45)});
    entries.push_back({std::string(arch) + "/Driver/qvramdisk.sys", make(total * 8 / 100, 0.3)});
    entries.push_back({std::string(arch) + "/EULA.txt", make(total * 2 / 100, 0.0)});
  }
  return entries;
}

const std::vector<std::uint8_t>& archive() {
  static const auto bytes = qv::pack::pack_entries(product_like_entries(18u << 20));
  return bytes;
}

std::uint64_t stored_length(const std::vector<std::uint8_t>& a) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | a[8 + i];
  return v;
}

void load_payload(benchmark::State& state) {
  const auto& a = archive();
  for (auto _ : state) {
    auto payload = qv::read_payload_archive(a, "x64");
    if (!payload) state.SkipWithError(payload.error().c_str());
    benchmark::DoNotOptimize(payload);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stored_length(a)));
}

void zlib_into_preallocated_buffer(benchmark::State& state) {
  const auto& a = archive();
  std::vector<std::uint8_t> out(stored_length(a));
  for (auto _ : state) {
    z_stream z{};
    inflateInit2(&z, -15);
    z.next_in = const_cast<Bytef*>(a.data() + 16);
    z.avail_in = static_cast<uInt>(a.size() - 16);
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    if (inflate(&z, Z_FINISH) != Z_STREAM_END) state.SkipWithError("inflate");
    inflateEnd(&z);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stored_length(a)));
}

BENCHMARK(load_payload)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(zlib_into_preallocated_buffer)->Unit(benchmark::kMillisecond)->MinTime(2.0);

long max_rss_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// In a fresh process: the growth of the peak resident size while the archive is read from
// its file and loaded.
int measure_peak(const char* path) {
  const long before = max_rss_kib();
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(in.tellg()));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  const auto payload = qv::read_payload_archive(bytes, "x64");
  if (!payload) return 1;
  const long peak = max_rss_kib() - before;
  std::printf("peak growth %.1f MiB for %.1f MiB inflated + %.1f MiB compressed (goal: at most %.1f MiB)\n",
              peak / 1024.0, stored_length(bytes) / 1048576.0, bytes.size() / 1048576.0,
              (stored_length(bytes) + bytes.size()) / 1048576.0 + 2);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--peak") return measure_peak(argv[2]);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const std::string path = "/tmp/qv-payload-bench.bin";
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(archive().data()),
              static_cast<std::streamsize>(archive().size()));
  }
  char self[4096] = {};
  if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return 1;
  const int rc = std::system(("'" + std::string(self) + "' --peak " + path).c_str());
  std::remove(path.c_str());
  return rc == 0 ? 0 : 1;
}
