// What zlib itself inflates from the bytes of a gzip file, all given at
// once: for a file cut short, the text its reader can deliver.
#pragma once

#include <zlib.h>

#include <string>

namespace sorvane::test {

inline std::string InflatePrefix(const std::string& bytes) {
  z_stream z{};
  if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK)
    return {};
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  std::string out;
  char piece[1 << 16];
  int ret = Z_OK;
  do {
    z.next_out = reinterpret_cast<Bytef*>(piece);
    z.avail_out = sizeof piece;
    ret = inflate(&z, Z_NO_FLUSH);
    out.append(piece, sizeof piece - z.avail_out);
  } while (ret == Z_OK && (z.avail_out == 0 || z.avail_in > 0));
  inflateEnd(&z);
  return out;
}

} // namespace sorvane::test
