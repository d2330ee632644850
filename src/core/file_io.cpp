#include "core/file_io.h"

#include <array>
#include <cerrno>
#include <system_error>

namespace sorvane {

namespace {

std::string ReasonOf(int err, const char* otherwise) {
  return err ? std::generic_category().message(err) : std::string(otherwise);
}

std::string SizeText(size_t bytes) {
  if (bytes >= (size_t{1} << 20) && bytes % (size_t{1} << 20) == 0)
    return std::to_string(bytes >> 20) + " MB";
  return std::to_string(bytes) + " bytes";
}

} // namespace

bool SaveFileReplacing(const std::filesystem::path& path, std::string_view content,
                       FileSaveError* error) {
  std::filesystem::path temp = path;
  temp += ".part";
  auto fail = [&](const char* step, std::string reason, bool created) {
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
  // Opening a pipe would wait for a writer; a device may never end.
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(path, ec);
  if (ec)
    return fail(ec.message());
  if (!std::filesystem::is_regular_file(status))
    return fail("it is not a regular file");
  errno = 0;
  std::FILE* in = OpenFile(path, "rb");
  if (!in)
    return fail(ReasonOf(errno, "the file cannot be opened"));
  std::string out;
  std::array<char, 65536> buffer;
  size_t got = 0;
  errno = 0;
  while ((got = std::fread(buffer.data(), 1, buffer.size(), in)) > 0) {
    if (got > maxBytes - out.size()) {
      std::fclose(in);
      return fail("the file is larger than " + SizeText(maxBytes));
    }
    out.append(buffer.data(), got);
  }
  const int err = errno;
  const bool bad = std::ferror(in) != 0;
  std::fclose(in);
  if (bad)
    return fail(ReasonOf(err, "the file cannot be read"));
  if (text)
    *text = std::move(out);
  return true;
}

} // namespace sorvane
