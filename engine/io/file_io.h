#pragma once
// Every file the game reads or writes goes through these two helpers, so none of them can hang on a FIFO,
// follow a planted link where none belongs, pull a device or a huge file into memory, or leave a
// half-written or empty file behind on a full disk.
#include <cstddef>
#include <string>
#include <string_view>

namespace lumi::fileio {

// Size caps per kind of file: far beyond any real one, small enough that a stray file cannot fill memory.
inline constexpr size_t MAX_SETTINGS_BYTES = 1 << 20;
inline constexpr size_t MAX_PUSH_BYTES = 1 << 20;
inline constexpr size_t MAX_TEMPLATE_BYTES = 4 << 20;
inline constexpr size_t MAX_SVG_BYTES = 8 << 20;
inline constexpr size_t MAX_TEXT_BYTES = 4 << 20;  // hint catalogues, small configuration files

enum class ReadStatus {
    Good,
    Missing,      // no such file
    Unavailable,  // there, but cannot be read now (permissions, I/O, no handles, a link loop)
    NotRegular,   // a FIFO, a device, a folder, or a link where no link is expected
    TooLarge,     // above the cap
};

struct ReadResult {
    ReadStatus status = ReadStatus::Missing;
    std::string bytes;  // the whole file when Good
    std::string why;    // one phrase when not Good
    bool ok() const { return status == ReadStatus::Good; }
};

struct ReadOptions {
    size_t maxBytes;
    bool followLinks = true;  // false where a link cannot be legitimate
};

// Reads a whole regular file. Never blocks on a FIFO and never reads more than maxBytes + 1.
ReadResult ReadFile(const std::string& path, ReadOptions options);

// Writes `bytes` to a new file beside `target` (opened exclusively, never through a link), checks every
// write and the close, and syncs it. Returns the temporary file's path, or "" with `why` set.
std::string WriteTemp(const std::string& target, std::string_view bytes, std::string& why, unsigned mode = 0644);
// Renames a file made by WriteTemp over `target` and syncs the folder; removes the temporary on failure.
// "" once it is in place, otherwise why not.
std::string Commit(const std::string& temp, const std::string& target);
// WriteTemp then Commit: `target` holds either its old bytes or all of the new ones, whatever happens.
std::string WriteFileAtomic(const std::string& target, std::string_view bytes, unsigned mode = 0644);

// Removes the temporary files WriteTemp left beside `target` when a write was cut short (a kill, a
// crash). Only for the one process that writes `target`: another's write in progress would fail.
void RemoveStaleTemps(const std::string& target);

}  // namespace lumi::fileio
