// Damaging copies of the game's pictures in every way a player's folder might be.
#include "damaged_art.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "picture_file.h"

namespace soak {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

int64_t Uniform(std::mt19937_64& rng, int64_t low, int64_t high) {
  return std::uniform_int_distribution<int64_t>(low, high)(rng);
}

Bytes ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw std::runtime_error("cannot read " + path.string());
  return bytes;
}

void WriteAll(const fs::path& path, const Bytes& bytes) {
  if (!picture_file::Write(path, bytes)) throw std::runtime_error("cannot write " + path.string());
}

// A 4-bit picture's header with count random bytes behind it.
Bytes WithGarbage(int32_t width, int32_t height, uint32_t data_offset, int64_t count, std::mt19937_64& rng) {
  Bytes garbage;
  for (int64_t i = 0; i < count; ++i) garbage.push_back(static_cast<uint8_t>(Uniform(rng, 0, 255)));
  return picture_file::File({width, height, 4, data_offset}, garbage);
}

std::string CaseVariant(std::string name, std::mt19937_64& rng) {
  for (char& c : name) {
    if (Uniform(rng, 0, 1) == 0) continue;
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
    else if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  }
  return name;
}

// Damages one picture of the folder; returns what it did.
std::string Damage(const fs::path& folder, const std::string& name, const std::vector<std::string>& names,
                   std::mt19937_64& rng) {
  const fs::path path = folder / name;
  if (!fs::is_regular_file(path)) return name + " left as it is";  // damaged already
  Bytes file = ReadAll(path);
  switch (Uniform(rng, 0, 8)) {
    case 0:
      fs::remove(path);
      return name + " missing";
    case 1: {  // inside the 30-byte header or anywhere after it
      const auto size = static_cast<int64_t>(file.size());
      const int64_t cut =
          Uniform(rng, 0, 2) == 0 ? Uniform(rng, 0, 29) : Uniform(rng, 0, std::max<int64_t>(size - 1, 0));
      file.resize(static_cast<size_t>(std::min(cut, size)));
      WriteAll(path, file);
      return name + " cut at " + std::to_string(cut);
    }
    case 2: {
      if (file.size() < 30) return name + " left as it is";  // cut inside its header already
      static const uint16_t kBits[] = {8, 8, 8, 1, 24, 0, 0xFFFF};
      const uint16_t bits = kBits[Uniform(rng, 0, static_cast<int64_t>(std::size(kBits)) - 1)];
      picture_file::Put16(file, 28, bits);
      WriteAll(path, file);
      return name + " with " + std::to_string(bits) + " bits a pixel";
    }
    case 3: {  // the exact name or one differing only in case
      fs::remove(path);
      const std::string dir = Uniform(rng, 0, 1) == 0 ? name : CaseVariant(name, rng);
      fs::create_directory(folder / dir);
      return "directory " + dir + " for " + name;
    }
    case 4: {
      fs::remove(path);
      if (mkfifo(path.c_str(), 0644) != 0) throw std::runtime_error("cannot make FIFO " + path.string());
      return "FIFO " + name;
    }
    case 5: {  // a header that looks right, then random bytes, maybe too few
      const auto width = static_cast<int32_t>(Uniform(rng, -20, 700));
      const auto height = static_cast<int32_t>(Uniform(rng, -20, 500));
      // Now and then an offset with the high bit set: far past the end.
      const int64_t pick = Uniform(rng, 0, 7);
      const auto offset = static_cast<uint32_t>(pick == 0   ? Uniform(rng, 0, 200)
                                                : pick == 1 ? Uniform(rng, 0x80000000LL, 0xFFFFFFFFLL)
                                                            : 118);
      // The loader's row length: widths -1..-7 still read 4 bytes a row.
      const int64_t row_bytes = std::max<int64_t>((width / 8) * 4 + (width % 8 != 0 ? 4 : 0), 0);
      const int64_t wanted = row_bytes * std::max<int32_t>(height, 0);
      const Bytes garbage = WithGarbage(width, height, offset, Uniform(rng, 0, wanted + wanted / 4 + 16), rng);
      WriteAll(path, garbage);
      return name + " garbage " + std::to_string(width) + "x" + std::to_string(height) + " at " +
             std::to_string(offset) + ", " + std::to_string(garbage.size()) + " bytes";
    }
    case 6: {  // sizes far beyond the data
      static const int32_t kHuge[] = {INT32_MAX, INT32_MIN, 65535, 65536, 32767, 32768, 100000, 1 << 20, 4000, -65536};
      const int32_t width = Uniform(rng, 0, 1) == 0 ? kHuge[Uniform(rng, 0, static_cast<int64_t>(std::size(kHuge)) - 1)]
                                                    : static_cast<int32_t>(Uniform(rng, 0, INT32_MAX));
      const int32_t height = Uniform(rng, 0, 1) == 0
                                 ? kHuge[Uniform(rng, 0, static_cast<int64_t>(std::size(kHuge)) - 1)]
                                 : static_cast<int32_t>(Uniform(rng, 0, INT32_MAX));
      const Bytes huge = WithGarbage(width, height, picture_file::kDataOffset, Uniform(rng, 0, 4096), rng);
      WriteAll(path, huge);
      return name + " huge " + std::to_string(width) + "x" + std::to_string(height) + ", " +
             std::to_string(huge.size()) + " bytes";
    }
    case 7: {  // another picture's bytes: a size the layout does not expect
      const std::string& other = names[static_cast<size_t>(Uniform(rng, 0, static_cast<int64_t>(names.size()) - 1))];
      // Small ones only: a cell drawn as the help page hundreds of times a
      // board would make one program take minutes.
      if (other == name || !fs::is_regular_file(folder / other) || fs::file_size(folder / other) > 20000) {
        return name + " left as it is";
      }
      fs::copy_file(folder / other, path, fs::copy_options::overwrite_existing);
      return name + " holding " + other;
    }
    default: {
      const std::string renamed = CaseVariant(name, rng);
      fs::rename(path, folder / renamed);
      return name + " renamed " + renamed;
    }
  }
}

}  // namespace

std::string MakeDamagedArt(const fs::path& art, const fs::path& folder, std::mt19937_64& rng) {
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(art)) {
    if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
  }
  if (names.empty()) throw std::runtime_error("no pictures in " + art.string());
  std::sort(names.begin(), names.end());  // the same damage for the same seed
  for (const std::string& name : names) fs::copy_file(art / name, folder / name);
  std::string done;
  const int64_t count = Uniform(rng, 1, 3);
  for (int64_t i = 0; i < count; ++i) {
    const std::string& name = names[static_cast<size_t>(Uniform(rng, 0, static_cast<int64_t>(names.size()) - 1))];
    if (!done.empty()) done += "; ";
    done += Damage(folder, name, names, rng);
  }
  return done;
}

void CopyDamagedArt(const fs::path& from, const fs::path& to) {
  fs::create_directories(to);
  for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
    const fs::path target = to / entry.path().filename();
    if (entry.is_fifo()) {
      if (mkfifo(target.c_str(), 0644) != 0) throw std::runtime_error("cannot make FIFO " + target.string());
    } else if (entry.is_directory()) {
      fs::create_directory(target);  // the pictures' directories are empty
    } else {
      fs::copy_file(entry.path(), target);
    }
  }
}

}  // namespace soak
