// Buffered output of the trace generator's modes.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

// Buffered output of generated lines, plain or gzip, LF or CR LF.
class TraceOutput {
public:
  TraceOutput(std::FILE* out, gzFile gz, bool crlf) : out_(out), gz_(gz), crlf_(crlf) {
    buf_.reserve(kFlush + 64 * 1024);
  }

  // Counts LF text before a CR is added or compression is done, including what is still buffered.
  uint64_t Written() const { return written_ + buf_.size(); }

  // Must be called once more after the last line, since the class has no destructor to write the
  // rest.
  void Flush() {
    std::string_view out = buf_;
    // Declared outside the if because out may view it until the write is done. With CR LF, two
    // lines of one letter each grow from 4 bytes to 6.
    std::string crlf;
    if (crlf_) {
      crlf.reserve(buf_.size() + buf_.size() / 32);
      for (char c : buf_) {
        if (c == '\n')
          crlf.push_back('\r');
        crlf.push_back(c);
      }
      out = crlf;
    }
    if (gz_)
      gzwrite(gz_, out.data(), static_cast<unsigned>(out.size()));
    else
      std::fwrite(out.data(), 1, out.size(), out_);
    written_ += buf_.size();
    buf_.clear();
  }

protected:
  static constexpr size_t kFlush = 1 << 20;

  void Raw(std::string_view line) {
    buf_.append(line).push_back('\n');
    MaybeFlush();
  }
  void MaybeFlush() {
    if (buf_.size() >= kFlush)
      Flush();
  }

  std::string buf_;

private:
  std::FILE* out_;
  gzFile gz_;
  bool crlf_;
  uint64_t written_ = 0;
};
