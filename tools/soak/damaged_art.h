#pragma once
// Damaged copies of the game's art folder: missing, truncated and 8-bit
// pictures, directories and FIFOs named like pictures, garbage behind a
// header that looks right, huge sizes over short data.
#include <filesystem>
#include <random>
#include <string>

namespace soak {

// Fills folder (emptied first) with a copy of the pictures in art, one to
// three of them damaged; returns what was done, e.g. "KLETKA.vlk cut at 17".
std::string MakeDamagedArt(const std::filesystem::path& art, const std::filesystem::path& folder, std::mt19937_64& rng);

// Copies a damaged folder made above, FIFOs and directories included, so
// that a failure found with it can be shown again.
void CopyDamagedArt(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace soak
