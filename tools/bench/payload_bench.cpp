// Loading the payload against zlib inflating the same stream into a buffer made beforehand and
// checking the same CRC-32, alternating, with the medians; and the peak memory of one load in
// a process of its own. Builds for Linux and for Windows (run under Wine).
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include <psapi.h>
#else
#include <unistd.h>

#include <sys/resource.h>
#endif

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

std::uint32_t stored_checksum(const std::vector<std::uint8_t>& a) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | a[a.size() - 4 + i];
  return v;
}

using Clock = std::chrono::steady_clock;

double seconds_of(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double load_once(const std::vector<std::uint8_t>& a) {
  const auto start = Clock::now();
  auto payload = qv::read_payload_archive(a, "x64");
  const double took = seconds_of(start);
  if (!payload) {
    std::fprintf(stderr, "load: %s\n", payload.error().c_str());
    std::exit(1);
  }
  return took;
}

double zlib_once(const std::vector<std::uint8_t>& a, std::vector<std::uint8_t>& out) {
  const auto start = Clock::now();
  z_stream z{};
  inflateInit2(&z, -15);
  z.next_in = const_cast<Bytef*>(a.data() + 16);
  z.avail_in = static_cast<uInt>(a.size() - 16 - 4);
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = inflate(&z, Z_FINISH);
  inflateEnd(&z);
  const bool same = crc32(0, out.data(), static_cast<uInt>(out.size())) == stored_checksum(a);
  const double took = seconds_of(start);
  if (rc != Z_STREAM_END || !same) {
    std::fprintf(stderr, "zlib: the stream or its checksum is wrong\n");
    std::exit(1);
  }
  return took;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

double peak_mib() {
#ifdef _WIN32
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  ::K32GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters);
  return counters.PeakWorkingSetSize / 1048576.0;
#else
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
#endif
}

// In a fresh process: the growth of the peak resident size while the archive is read from
// its file and loaded.
int measure_peak(const char* path) {
  const double before = peak_mib();
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(in.tellg()));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  const auto payload = qv::read_payload_archive(bytes, "x64");
  if (!payload) return 1;
  const double peak = peak_mib() - before;
  std::printf("peak growth %.1f MiB for %.1f MiB inflated + %.1f MiB compressed (goal: at most %.1f MiB)\n",
              peak, stored_length(bytes) / 1048576.0, bytes.size() / 1048576.0,
              (stored_length(bytes) + bytes.size()) / 1048576.0 + 2);
  return 0;
}

std::string own_program() {
#ifdef _WIN32
  char self[MAX_PATH] = {};
  ::GetModuleFileNameA(nullptr, self, MAX_PATH);
  return self;
#else
  char self[4096] = {};
  if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return {};
  return self;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--peak") return measure_peak(argv[2]);
  const int rounds = argc == 2 ? std::max(1, std::atoi(argv[1])) : 15;
  const auto& a = archive();
  std::vector<std::uint8_t> out(stored_length(a));
  std::vector<double> ours, zlib;
  load_once(a);
  zlib_once(a, out);
  for (int i = 0; i < rounds; ++i) {
    ours.push_back(load_once(a));
    zlib.push_back(zlib_once(a, out));
  }
  const double mib = stored_length(a) / 1048576.0;
  std::printf("content %.1f MiB, compressed %.1f MiB, %d rounds each, alternating\n", mib,
              a.size() / 1048576.0, rounds);
  std::printf("load_payload                    median %7.1f ms  %7.0f MiB/s\n", median(ours) * 1000,
              mib / median(ours));
  std::printf("zlib into a buffer, with CRC-32 median %7.1f ms  %7.0f MiB/s\n", median(zlib) * 1000,
              mib / median(zlib));
  std::printf("ratio of speeds (ours / zlib)   %.3f (goal: at least 0.95)\n", median(zlib) / median(ours));

  const std::string path = "qv-payload-bench.bin";
  {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(a.data()), static_cast<std::streamsize>(a.size()));
  }
  std::string command = "\"" + own_program() + "\" --peak " + path;
#ifdef _WIN32
  command = "\"" + command + "\"";  // cmd /c drops the outer pair
#endif
  std::fflush(stdout);
  const int rc = std::system(command.c_str());
  std::remove(path.c_str());
  return rc == 0 ? 0 : 1;
}
