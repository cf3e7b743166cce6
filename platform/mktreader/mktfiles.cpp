/*
 * Opens and reads regular files, and looks up folder entries without regard to ASCII case. Both
 * readers get a descriptor and size from OpenRegularFile, cap the size at the caller's limit, fill
 * their buffer through ReadUpTo and close the descriptor themselves. A folder is listed once, in
 * the constructor, into two sorted arrays that later lookups search, so files added afterwards are
 * not seen.
 */
#include "platform/mktreader/mktfiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/mktreader.h"

namespace {

char Upper(char c)
{
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Up to want bytes of the file into into; got tells how many came (fewer when
// the file was cut short meanwhile).
int32_t ReadUpTo(int fd, void* into, size_t want, size_t& got)
{
  got = 0;
  while (got < want) {
    const ssize_t n = ::read(fd, static_cast<char*>(into) + got, want - got);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      return mktFileRead;
    // End of file before want bytes is no error; callers must use got, not want.
    if (n == 0)
      break;
    got += static_cast<size_t>(n);
  }
  return mktSuccessful;
}

}  // namespace

bool SameTextNoCase(const std::string& a, const std::string& b)
{
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Upper(a[i]) != Upper(b[i]))
      return false;
  return true;
}

// Descriptor and failure code share the return value; callers tell them apart by sign and pass a
// negative one on as their result.
int OpenRegularFile(const std::string& path, size_t& size)
{
  size = 0;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0)
    return errno == ENOENT || errno == ENOTDIR ? mktFileNotFound : mktCantAccessFile;
  if (!S_ISREG(st.st_mode))
    return mktCantAccessFile;
  // Non-blocking, should the name have been swapped for a pipe meanwhile.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0)
    return errno == ENOENT || errno == ENOTDIR ? mktFileNotFound : mktCantAccessFile;
  // The name may have changed hands since stat, so type and size are taken again from the open
  // descriptor.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) {
    ::close(fd);
    return mktCantAccessFile;
  }
  size = static_cast<size_t>(st.st_size);
  return fd;
}

int32_t ReadRegularFile(const std::string& path, size_t limit, std::string& out)
{
  out.clear();
  size_t size = 0;
  const int fd = OpenRegularFile(path, size);
  if (fd < 0)
    return fd;
  const size_t want = std::min(size, limit);
  int32_t rc = mktSuccessful;
  try {
    out.resize(want);
    size_t got = 0;
    rc = ReadUpTo(fd, out.data(), want, got);
    // Runs after a read error too, so out then keeps the bytes that arrived before it.
    out.resize(got);
  } catch (const std::bad_alloc&) {
    rc = mktMemAllocFailed;
  }
  ::close(fd);
  return rc;
}

int32_t TFileBytes::Read(const std::string& path, size_t limit)
{
  // Cleared first, so that every early return leaves Size() at 0.
  size_ = 0;
  size_t size = 0;
  const int fd = OpenRegularFile(path, size);
  if (fd < 0)
    return fd;
  const size_t want = std::min(size, limit);
  // Without this check want + kPad could wrap round to a tiny allocation.
  if (want > SIZE_MAX - kPad) {
    ::close(fd);
    return mktMemAllocFailed;
  }
  if (capacity_ < want + kPad) {
    data_.reset(new (std::nothrow) uint8_t[want + kPad]);
    // Zero after a failed allocation makes the next Read allocate again.
    capacity_ = data_ ? want + kPad : 0;
    if (!data_) {
      ::close(fd);
      return mktMemAllocFailed;
    }
  }
  size_t got = 0;
  const int32_t rc = ReadUpTo(fd, data_.get(), want, got);
  ::close(fd);
  if (rc != mktSuccessful)
    return rc;
  // Padding starts at got, since a file that shrank would otherwise leave stale bytes after its
  // data.
  std::memset(data_.get() + got, 0, kPad);
  size_ = got;
  return rc;
}

TFolderNames::TFolderNames(const std::string& dir) : dir_(dir)
{
  if (!dir_.empty() && dir_.back() != '/')
    dir_ += '/';
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d)
    return;
  listed_ = true;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..")
      names_.push_back(name);
  }
  ::closedir(d);
  // Must precede the loop below, which stores positions in the sorted names_.
  std::sort(names_.begin(), names_.end());
  upperNames_.reserve(names_.size());
  for (size_t i = 0; i < names_.size(); ++i) {
    std::string u = names_[i];
    for (char& c : u)
      c = Upper(c);
    upperNames_.emplace_back(std::move(u), i);
  }
  std::sort(upperNames_.begin(), upperNames_.end());
}

std::string TFolderNames::Find(const std::string& name) const
{
  if (std::binary_search(names_.begin(), names_.end(), name))
    return name;
  std::string u = name;
  for (char& c : u)
    c = Upper(c);
  // Index 0 sorts before any other entry with the same text, so the search lands on the first
  // spelling: with "F1.DAT" and "f1.dat" listed, "F1.dat" finds "F1.DAT".
  const auto it = std::lower_bound(upperNames_.begin(), upperNames_.end(), std::make_pair(u, size_t(0)));
  if (it != upperNames_.end() && it->first == u)
    return names_[it->second];
  return {};
}

std::string TFolderNames::PathOf(const std::string& name) const
{
  return dir_ + name;
}
