#pragma once
// File access shared by the reader's formats: regular files only, opened
// without blocking, and names found without regard to case.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Opens a regular file for reading. A pipe, device or folder is refused before
// anything could block on it. Returns the descriptor, or mktFileNotFound /
// mktCantAccessFile; size receives the file's size.
int OpenRegularFile(const std::string& path, size_t& size);

// Reads at most limit bytes from the start of a regular file into out; a
// result code of the reader (mktSuccessful on success).
int32_t ReadRegularFile(const std::string& path, size_t limit, std::string& out);

// A file's bytes read whole into a buffer that is kept from one read to the
// next (no fresh allocation, no zero fill of the part the file fills) and has
// kPad zero bytes after the data, so that fixed-size loads near the end stay
// inside it.
class TFileBytes {
public:
  static constexpr size_t kPad = 32;
  // Reads at most limit bytes from the start of a regular file; a result code of
  // the reader. On failure the buffer is empty.
  int32_t Read(const std::string& path, size_t limit);
  const uint8_t* Data() const { return data_.get(); }
  size_t Size() const { return size_; }
  void Clear() { size_ = 0; }

private:
  std::unique_ptr<uint8_t[]> data_;
  size_t size_ = 0;
  size_t capacity_ = 0;   // bytes allocated, padding included
};

// The names of one folder, listed once.
class TFolderNames {
public:
  explicit TFolderNames(const std::string& dir);
  bool Listed() const { return listed_; }
  const std::string& Dir() const { return dir_; }
  const std::vector<std::string>& Names() const { return names_; }
  // The folder's spelling of name: the exact one when present, else the first
  // that matches without regard to ASCII case; empty when none does.
  std::string Find(const std::string& name) const;
  // Path of a name in the folder.
  std::string PathOf(const std::string& name) const;

private:
  std::string dir_;
  std::vector<std::string> names_;                          // sorted
  std::vector<std::pair<std::string, size_t>> upperNames_;  // upper case, index; sorted
  bool listed_ = false;
};

// ASCII case-blind comparison.
bool SameTextNoCase(const std::string& a, const std::string& b);
