#include "protocol/validation_message.h"

#include "common/fill.h"
#include "common/number_text.h"
#include "common/utf.h"
namespace qv::protocol {
namespace {

std::string utf8_of(Character c) {
  std::string out;
  append_utf8(out, c);
  return out;
}

std::string bytes(ByteCount n) { return format_byte_count(n); }
std::string fs(FileSystem f) { return format_file_system(f); }

}  // namespace

std::string format_byte_count(ByteCount count) {
  const std::uint64_t n = count.bytes;
  if (n < 1024) return std::to_string(n) + " bytes";
  struct Unit {
    std::uint64_t divisor;
    const char* name;
  };
  static constexpr Unit units[] = {
      {1ull << 40, "TB"}, {1ull << 30, "GB"}, {1ull << 20, "MB"}, {1ull << 10, "KB"}};
  const Unit* unit = &units[3];
  for (const Unit& u : units) {
    if (n >= u.divisor) {
      unit = &u;
      break;
    }
  }
  const double v = static_cast<double>(n) / static_cast<double>(unit->divisor);
  const int decimals = v >= 100.0 ? 0 : v >= 10.0 ? 1 : 2;
  std::string number = fixed_text(v, decimals);
  if (number.find('.') != std::string::npos) {
    while (number.back() == '0') number.pop_back();
    if (number.back() == '.') number.pop_back();
  }
  return number + " " + unit->name;
}

std::string format_file_system(FileSystem file_system) {
  switch (file_system) {
    case FileSystem::Ntfs:
      return "NTFS";
    case FileSystem::ExFat:
      return "exFAT";
    case FileSystem::Fat32:
      return "FAT32";
  }
  return "NTFS";
}

std::string validation_issue_message(const ValidationIssue& issue) {
  using VI = ValidationIssue;
  struct Sentence {
    std::string operator()(const VI::EmptyName&) const { return "The disk needs a name."; }
    std::string operator()(const VI::ForbiddenCharacter& i) const {
      return fill("A disk name cannot contain \"{}\".", utf8_of(i.character));
    }
    std::string operator()(const VI::NameTooLong& i) const {
      return fill("{} volume names are limited to {} characters.", fs(i.file_system), i.limit);
    }
    std::string operator()(const VI::NameInUse& i) const {
      return fill("There is already a volume named \"{}\".", i.name);
    }
    std::string operator()(const VI::NameOfStartupDisk& i) const {
      return fill("\"{}\" is the name of a disk made at startup.", i.name);
    }
    std::string operator()(const VI::BelowMinimumSize& i) const {
      return fill("{} needs at least {}.", fs(i.file_system), bytes(i.minimum));
    }
    std::string operator()(const VI::AboveMaximumSize& i) const {
      if (!i.file_system) return fill("A RAM disk can be up to {}.", bytes(i.maximum));
      return fill("Windows formats {} volumes up to {}.", fs(*i.file_system), bytes(i.maximum));
    }
    std::string operator()(const VI::ExceedsPhysicalMemory& i) const {
      return fill("The disk would not fit into the {} of memory.", bytes(i.physical));
    }
    std::string operator()(const VI::ExceedsAvailableMemory& i) const {
      return fill("Only {} of memory is free now; filling the disk would push programs out of memory.",
                  bytes(i.available));
    }
    std::string operator()(const VI::AllMemoryNotFree& i) const {
      return fill("Only {} of memory is free now, too little for a disk that takes all its memory at once.",
                  bytes(i.available));
    }
    std::string operator()(const VI::ExceedsRecommendedShare& i) const {
      return fill("The disk takes more than {}% of memory; Windows may slow down once it fills.", i.percent);
    }
    std::string operator()(const VI::LetterInUse& i) const {
      return fill("Drive {}: is taken.", utf8_of(i.letter));
    }
    std::string operator()(const VI::InvalidLetter& i) const {
      return fill("\"{}\" is not a drive letter a disk can have; use D to Z.", utf8_of(i.letter));
    }
    std::string operator()(const VI::InvalidFolder& i) const {
      return fill("\"{}\" is not a full path to a folder, like C:\\Build.", i.folder);
    }
    std::string operator()(const VI::PermissionsNeedNtfs& i) const {
      return fill("{} has no permissions, so the disk cannot be kept to you; choose NTFS or all users.",
                  fs(i.file_system));
    }
    std::string operator()(const VI::AbovePolicySize& i) const {
      return fill("Your administrator allows RAM disks up to {}.", bytes(i.maximum));
    }
    std::string operator()(const VI::AbovePolicyTotal& i) const {
      return fill("Your administrator allows you {} of RAM disks; yours take {} already.", bytes(i.maximum),
                  bytes(i.held));
    }
    std::string operator()(const VI::EncryptionRequired&) const {
      return "Your administrator requires RAM disks to be encrypted.";
    }
    std::string operator()(const VI::InvalidFolderToMake& i) const {
      return fill(
          "\"{}\" is not a folder to make on the disk; give a path below its root, like Temp or "
          "Cache\\Chrome.",
          i.folder);
    }
    std::string operator()(const VI::TooManyFolders& i) const {
      return fill("A disk makes {} folders at most.", i.limit);
    }
    std::string operator()(const VI::NoSuchNumaNode& i) const {
      return fill("There is no NUMA node {}: this computer has nodes 0 to {}.", i.node,
                  i.nodes == 0 ? 0u : i.nodes - 1);
    }
    std::string operator()(const VI::ClusterSize& i) const {
      return fill("{} on a disk of this size cannot have clusters of {}.", fs(i.file_system),
                  bytes(ByteCount{i.size}));
    }
  };
  return std::visit(Sentence{}, issue.kind);
}

}  // namespace qv::protocol
