/*
 * Opens, reads and saves whole files, handing failures back as text instead of throwing them on.
 * Reading goes through one gate: the path's type is looked at first, then the file is opened, and
 * ReadFileCapped takes its bytes from that handle. Saving writes a neighbouring file and renames
 * it at the end. errno is cleared before the calls whose reason is reported, because a successful
 * call need not reset it and an old value would be taken for the cause.
 */
#include "core/file_io.h"

#include <array>
#include <cerrno>
#include <system_error>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace sorvane {

namespace {

// Zero means the failing call left no reason in errno; the caller's own words stand in.
std::string ReasonOf(int err, const char* otherwise) {
  return err ? std::generic_category().message(err) : std::string(otherwise);
}

// Whole megabytes only: 4194304 gives "4 MB", while 1500000 stays "1500000 bytes".
std::string SizeText(size_t bytes) {
  if (bytes >= (size_t{1} << 20) && bytes % (size_t{1} << 20) == 0)
    return std::to_string(bytes >> 20) + " MB";
  return std::to_string(bytes) + " bytes";
}

std::string NotRegularText(std::filesystem::file_type type) {
  using std::filesystem::file_type;
  switch (type) {
  case file_type::directory:
    return "it is a folder, not a regular file";
  case file_type::fifo:
    return "it is a pipe, not a regular file";
  case file_type::character:
  case file_type::block:
    return "it is a device, not a regular file";
  case file_type::socket:
    return "it is a socket, not a regular file";
  default:
    return "it is not a regular file";
  }
}

} // namespace

std::string NotRegularFileReason(const std::filesystem::path& path) {
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(path, ec);
  if (ec)
    return ec.message();
  if (!std::filesystem::is_regular_file(status))
    return NotRegularText(status.type());
  return {};
}

#if !defined(_WIN32)
int OpenRegularFileDescriptor(const std::filesystem::path& path, std::string* reason) {
  auto fail = [reason](std::string why) {
    if (reason)
      *reason = std::move(why);
    return -1;
  };
  if (std::string why = NotRegularFileReason(path); !why.empty())
    return fail(std::move(why));
  // Without waiting, should a pipe have taken the file's place since.
  errno = 0;
  // O_NONBLOCK makes opening a pipe for reading return at once, O_NOCTTY keeps a terminal from
  // becoming the controlling one, and O_CLOEXEC keeps the descriptor out of programs started
  // later.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0)
    return fail(ReasonOf(errno, "the file cannot be opened"));
  struct stat st {};
  // Asks the descriptor, not the path, so the answer holds for the very file that will be read. If
  // fstat fails, the zeroed mode matches no type and the general wording is used.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    using std::filesystem::file_type;
    const file_type type = S_ISFIFO(st.st_mode)                         ? file_type::fifo
                           : S_ISDIR(st.st_mode)                        ? file_type::directory
                           : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? file_type::character
                                                                        : file_type::unknown;
    return fail(NotRegularText(type));
  }
  // Non-blocking mode was needed for the open alone; callers get an ordinary blocking descriptor.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags != -1)
    ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}
#endif

std::FILE* OpenRegularFile(const std::filesystem::path& path, std::string* reason) {
#if defined(_WIN32)
  if (std::string why = NotRegularFileReason(path); !why.empty()) {
    if (reason)
      *reason = std::move(why);
    return nullptr;
  }
  errno = 0;
  std::FILE* f = OpenFile(path, "rb");
  if (!f && reason)
    *reason = ReasonOf(errno, "the file cannot be opened");
  return f;
#else
  const int fd = OpenRegularFileDescriptor(path, reason);
  if (fd < 0)
    return nullptr;
  // On success the stream owns the descriptor and fclose closes it; on failure it is still ours to
  // close, after errno has been read.
  std::FILE* f = ::fdopen(fd, "rb");
  if (!f) {
    if (reason)
      *reason = ReasonOf(errno, "the file cannot be opened");
    ::close(fd);
  }
  return f;
#endif
}

bool SaveFileReplacing(const std::filesystem::path& path, std::string_view content,
                       FileSaveError* error) {
  std::filesystem::path temp = path;
  // Appended to the full name, "a.txt" to "a.txt.part", so the rename stays within one folder. A
  // file already there under that name is overwritten.
  temp += ".part";
  auto fail = [&](const char* step, std::string reason, bool created) {
    // Only a temporary file this call opened is removed.
    if (created) {
      std::error_code ignored;
      std::filesystem::remove(temp, ignored);
    }
    if (error)
      *error = FileSaveError{step, std::move(reason)};
    return false;
  };
  errno = 0;
  std::FILE* out = OpenFile(temp, "wb");
  if (!out)
    return fail("create", ReasonOf(errno, "the file cannot be created"), false);
  // The error of the first call that fails: a full disk often shows only
  // when the buffer is flushed or the file closed.
  int err = 0;
  errno = 0;
  bool ok =
      content.empty() || std::fwrite(content.data(), 1, content.size(), out) == content.size();
  if (!ok)
    err = errno;
  errno = 0;
  if (std::fflush(out) != 0 && ok) {
    ok = false;
    err = errno;
  }
  errno = 0;
  // Closed even after a failed write, so the handle is released before the file is removed. The
  // test of `ok` keeps a later error from replacing the first.
  if (std::fclose(out) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (!ok)
    return fail("write", ReasonOf(err, "the file cannot be written"), true);
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  if (ec)
    return fail("replace", ec.message(), true);
  return true;
}

bool ReadFileCapped(const std::filesystem::path& path, size_t maxBytes, std::string* text,
                    std::string* reason) {
  auto fail = [reason](std::string why) {
    if (reason)
      *reason = std::move(why);
    return false;
  };
  std::string why;
  std::FILE* in = OpenRegularFile(path, &why);
  if (!in)
    return fail(std::move(why));
  std::string out;
  std::array<char, 65536> buffer;
  size_t got = 0;
  errno = 0;
  while ((got = std::fread(buffer.data(), 1, buffer.size(), in)) > 0) {
    // `out` never exceeds maxBytes, so the subtraction cannot wrap. With a cap of 100000, a first
    // block of 65536 leaves 34464; one byte more is refused, exactly that many pass.
    if (got > maxBytes - out.size()) {
      std::fclose(in);
      return fail("the file is larger than " + SizeText(maxBytes));
    }
    out.append(buffer.data(), got);
  }
  // Saved before fclose can change it. fread returns 0 both at the end and on an error; ferror
  // tells them apart.
  const int err = errno;
  const bool bad = std::ferror(in) != 0;
  std::fclose(in);
  if (bad)
    return fail(ReasonOf(err, "the file cannot be read"));
  // Written on success only; a refused file leaves the caller's text as it was.
  if (text)
    *text = std::move(out);
  return true;
}

} // namespace sorvane
