#include <array>
#include <charconv>
#include <cstring>
#include <string_view>

#include "protocol/request.h"

namespace qv::protocol {
namespace {

using namespace std::string_view_literals;

constexpr std::array REQUEST_TAGS = {
    "status"sv,
    "validate"sv,
    "create"sv,
    "eject"sv,
    "startup-list"sv,
    "configure"sv,
    "startup-remove"sv,
    "startup-remove-if-no-copies"sv,
    "startup-remove-if-idle"sv,
    "startup-create"sv,
    "save"sv,
    "erase"sv,
    "resize"sv,
    "copies"sv,
    "restore-copy"sv,
    "keep-current"sv,
    "history"sv,
    "export"sv,
    "import"sv,
    "startup-import"sv,
    "mount-image"sv,
    "unmount-image"sv,
    "start-app"sv,
    "save-interval"sv,
};
static_assert(REQUEST_TAGS.size() == std::variant_size_v<Request::Kind>);

constexpr char HEX[] = "0123456789abcdef";

// One walk over the request serves both passes: without a buffer it only counts; with one it
// writes, and refuses any write that would not fit.
class Sink {
 public:
  Sink() = default;
  explicit Sink(std::span<std::uint8_t> room) : room_(room), writing_(true) {}

  void raw(std::string_view text) {
    if (!writing_) {
      count_ += text.size();
      return;
    }
    if (overflow_ || text.size() > room_.size() - count_) {
      overflow_ = true;
      return;
    }
    std::memcpy(room_.data() + count_, text.data(), text.size());
    count_ += text.size();
  }
  void ch(char c) { raw(std::string_view(&c, 1)); }

  void string(std::string_view text) {
    ch('"');
    std::size_t plain = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      auto b = static_cast<unsigned char>(text[i]);
      const char* two = nullptr;
      switch (b) {
        case 0x22:
          two = "\\\"";
          break;
        case 0x5C:
          two = "\\\\";
          break;
        case 0x08:
          two = "\\b";
          break;
        case 0x09:
          two = "\\t";
          break;
        case 0x0A:
          two = "\\n";
          break;
        case 0x0C:
          two = "\\f";
          break;
        case 0x0D:
          two = "\\r";
          break;
        default:
          break;
      }
      if (!two && b >= 0x20) continue;
      raw(text.substr(plain, i - plain));
      plain = i + 1;
      if (two) {
        raw(two);
      } else {
        const char six[] = {'\\', 'u', '0', '0', HEX[b >> 4], HEX[b & 0xF]};
        raw(std::string_view(six, 6));
      }
    }
    raw(text.substr(plain));
    ch('"');
  }
  void number(std::uint64_t n) {
    char digits[20];
    auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    raw(std::string_view(digits, static_cast<std::size_t>(end - digits)));
  }
  void boolean(bool b) { raw(b ? "true" : "false"); }
  void null() { raw("null"); }
  void password(const Password& p) {
    ch('"');
    for (std::uint8_t b : p.bytes()) {
      const char two[] = {HEX[b >> 4], HEX[b & 0xF]};
      raw(std::string_view(two, 2));
    }
    ch('"');
  }
  // ,"key":
  void key(std::string_view k) {
    ch(',');
    string(k);
    ch(':');
  }
  // {"key": at the start of a nested object
  void first_key(std::string_view k) {
    ch('{');
    string(k);
    ch(':');
  }

  [[nodiscard]] std::uint64_t count() const { return count_; }
  [[nodiscard]] bool overflow() const { return overflow_; }

 private:
  std::span<std::uint8_t> room_;
  bool writing_ = false;
  bool overflow_ = false;
  std::uint64_t count_ = 0;
};

void write_strings(Sink& s, const std::vector<std::string>& list) {
  s.ch('[');
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i) s.ch(',');
    s.string(list[i]);
  }
  s.ch(']');
}

void write_utf8(Sink& s, Character c) {
  char bytes[4];
  std::size_t n = 0;
  if (c < 0x80) {
    bytes[n++] = static_cast<char>(c);
  } else if (c < 0x800) {
    bytes[n++] = static_cast<char>(0xC0 | (c >> 6));
    bytes[n++] = static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    bytes[n++] = static_cast<char>(0xE0 | (c >> 12));
    bytes[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    bytes[n++] = static_cast<char>(0x80 | (c & 0x3F));
  } else {
    bytes[n++] = static_cast<char>(0xF0 | (c >> 18));
    bytes[n++] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    bytes[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    bytes[n++] = static_cast<char>(0x80 | (c & 0x3F));
  }
  s.string(std::string_view(bytes, n));
}

std::string_view file_system_tag(FileSystem f) {
  switch (f) {
    case FileSystem::Ntfs:
      return "ntfs";
    case FileSystem::ExFat:
      return "exfat";
    case FileSystem::Fat32:
      return "fat32";
  }
  return "ntfs";
}

void write_mount(Sink& s, const Mount& m) {
  if (auto* letter = std::get_if<Mount::Letter>(&m.kind)) {
    s.first_key("letter");
    write_utf8(s, letter->letter);
    s.ch('}');
  } else if (auto* folder = std::get_if<Mount::Folder>(&m.kind)) {
    s.first_key("folder");
    s.string(folder->path);
    s.ch('}');
  } else {
    s.string("any-letter");
  }
}

void write_disk_spec(Sink& s, const DiskSpec& d) {
  s.first_key("name");
  s.string(d.name);
  s.key("size");
  s.number(d.size.bytes);
  s.key("fileSystem");
  s.string(file_system_tag(d.file_system));
  s.key("encrypted");
  s.boolean(d.encrypted);
  s.key("access");
  s.string(d.access == Access::Me ? "me" : "all");
  s.key("mount");
  write_mount(s, d.mount);
  s.key("indexed");
  s.boolean(d.indexed);
  s.key("allMemory");
  s.boolean(d.all_memory);
  if (!d.folders.empty()) {
    s.key("folders");
    write_strings(s, d.folders);
  }
  if (d.numa_node) {
    s.key("numaNode");
    s.number(*d.numa_node);
  }
  if (d.cluster_size) {
    s.key("clusterSize");
    s.number(*d.cluster_size);
  }
  s.ch('}');
}

void write_startup_options(Sink& s, const StartupOptions& o) {
  s.first_key("keepFiles");
  s.boolean(o.keep_files);
  if (o.copies) {
    s.key("copies");
    s.number(*o.copies);
  }
  s.ch('}');
}

void write_startup_change(Sink& s, const StartupChange& c) {
  s.first_key("change");
  if (std::holds_alternative<StartupChange::Remove>(c.kind)) {
    s.string("remove");
  } else if (std::holds_alternative<StartupChange::RemoveIfNoCopies>(c.kind)) {
    s.string("remove-if-no-copies");
  } else {
    const auto& add = std::get<StartupChange::Add>(c.kind);
    s.string("add");
    s.key("options");
    write_startup_options(s, add.options);
    if (add.seed) {
      s.key("seed");
      s.string(*add.seed);
    }
  }
  s.ch('}');
}

void write_disk_change(Sink& s, const DiskChange& c) {
  s.ch('{');
  bool first = true;
  auto member = [&](std::string_view k) {
    if (!first) s.ch(',');
    first = false;
    s.string(k);
    s.ch(':');
  };
  if (c.name) {
    member("name");
    s.string(*c.name);
  }
  if (c.all_memory) {
    member("allMemory");
    s.boolean(*c.all_memory);
  }
  if (c.folders) {
    member("folders");
    write_strings(s, *c.folders);
  }
  if (c.startup) {
    member("startup");
    write_startup_change(s, *c.startup);
  }
  s.ch('}');
}

void write_optional_password(Sink& s, const std::optional<Password>& p) {
  if (p) {
    s.password(*p);
  } else {
    s.null();
  }
}

struct KindWriter {
  Sink& s;
  void operator()(const Request::Status&) const {}
  void operator()(const Request::StartupList&) const {}
  void operator()(const Request::Validate& r) const {
    s.key("spec");
    write_disk_spec(s, r.spec);
  }
  void operator()(const Request::Create& r) const {
    s.key("spec");
    write_disk_spec(s, r.spec);
    s.key("startup");
    if (r.startup) {
      write_startup_options(s, *r.startup);
    } else {
      s.null();
    }
    s.key("free_name");
    s.boolean(r.free_name);
    if (r.seed) {
      s.key("seed");
      s.string(*r.seed);
    }
  }
  void operator()(const Request::Eject& r) const {
    s.key("disk");
    s.string(r.disk);
    s.key("force");
    s.boolean(r.force);
  }
  void operator()(const Request::Configure& r) const {
    s.key("disk");
    s.string(r.disk);
    s.key("change");
    write_disk_change(s, r.change);
  }
  void name(const std::string& n) const {
    s.key("name");
    s.string(n);
  }
  void disk(const std::string& d) const {
    s.key("disk");
    s.string(d);
  }
  void operator()(const Request::StartupRemove& r) const { name(r.name); }
  void operator()(const Request::StartupRemoveIfNoCopies& r) const { name(r.name); }
  void operator()(const Request::StartupRemoveIfIdle& r) const { name(r.name); }
  void operator()(const Request::StartupCreate& r) const { name(r.name); }
  void operator()(const Request::Save& r) const { disk(r.disk); }
  void operator()(const Request::Erase& r) const { disk(r.disk); }
  void operator()(const Request::Resize& r) const {
    disk(r.disk);
    s.key("size");
    if (r.size) {
      s.number(r.size->bytes);
    } else {
      s.null();
    }
    s.key("dry_run");
    s.boolean(r.dry_run);
  }
  void operator()(const Request::Copies& r) const { name(r.name); }
  void operator()(const Request::RestoreCopy& r) const {
    name(r.name);
    s.key("number");
    s.number(r.number);
    s.key("force");
    s.boolean(r.force);
  }
  void operator()(const Request::KeepCurrent& r) const { name(r.name); }
  void operator()(const Request::History& r) const {
    s.key("hours");
    s.number(r.hours);
  }
  void operator()(const Request::Export& r) const {
    disk(r.disk);
    s.key("handle");
    s.number(r.handle);
    s.key("password");
    write_optional_password(s, r.password);
    if (r.format == ImageFormat::Vhdx) {
      s.key("format");
      s.string("vhdx");
    }
  }
  void operator()(const Request::Import& r) const {
    s.key("handle");
    s.number(r.handle);
    s.key("password");
    write_optional_password(s, r.password);
    s.key("disk");
    if (r.disk) {
      s.string(*r.disk);
    } else {
      s.null();
    }
    s.key("force");
    s.boolean(r.force);
    s.key("encrypted");
    s.boolean(r.encrypted);
  }
  void operator()(const Request::StartupImport& r) const {
    s.key("disks");
    s.ch('[');
    for (std::size_t i = 0; i < r.disks.size(); ++i) {
      if (i) s.ch(',');
      const StartupImportDisk& d = r.disks[i];
      s.first_key("spec");
      write_disk_spec(s, d.spec);
      s.key("options");
      write_startup_options(s, d.options);
      if (d.seed) {
        s.key("seed");
        s.string(*d.seed);
      }
      s.ch('}');
    }
    s.ch(']');
  }
  void operator()(const Request::MountImage& r) const {
    s.key("path");
    s.string(r.path);
    s.key("read_only");
    s.boolean(r.read_only);
  }
  void operator()(const Request::UnmountImage& r) const {
    s.key("image");
    s.string(r.image);
  }
  void operator()(const Request::StartApp& r) const {
    s.key("sessions");
    s.ch('[');
    for (std::size_t i = 0; i < r.sessions.size(); ++i) {
      if (i) s.ch(',');
      s.number(r.sessions[i]);
    }
    s.ch(']');
  }
  void operator()(const Request::SaveInterval& r) const {
    s.key("minutes");
    s.number(r.minutes);
  }
};

void write_request(Sink& s, const Request& request) {
  s.first_key("version");
  s.number(PROTOCOL_VERSION);
  s.key("request");
  s.string(request_tag(request));
  std::visit(KindWriter{s}, request.kind);
  s.ch('}');
}

}  // namespace

Result<Password> Password::from_bytes(std::span<const std::uint8_t> bytes) {
  auto memory = locked_buffer(bytes.size());
  if (!memory) return forward(memory);
  if (!bytes.empty()) std::memcpy(memory->data(), bytes.data(), bytes.size());
  return Password(std::move(*memory));
}

std::string_view request_tag(const Request& request) { return REQUEST_TAGS[request.kind.index()]; }

std::uint64_t request_text_length(const Request& request) {
  Sink counter;
  write_request(counter, request);
  return counter.count();
}

Result<LockedBuffer> encode_request(const Request& request) {
  const std::uint64_t length = request_text_length(request);
  auto buffer = locked_buffer(static_cast<std::size_t>(length));
  if (!buffer) return forward(buffer);
  Sink writer(buffer->bytes());
  write_request(writer, request);
  if (writer.overflow() || writer.count() != length) return fail("failed to write whole buffer");
  return std::move(*buffer);
}

}  // namespace qv::protocol
