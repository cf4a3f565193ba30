#include "sim/gzip.hpp"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>

namespace sim {

std::string repeated(std::string_view unit, std::size_t total) {
  std::string out;
  if (unit.empty()) return out;
  out.reserve(total);
  while (out.size() < total) out.append(unit.substr(0, std::min(unit.size(), total - out.size())));
  return out;
}

std::string gzip_repeated(std::string_view unit, std::size_t total) {
  z_stream z{};
  // 15 window bits plus 16: a gzip wrapper rather than zlib's own.
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("gzip: cannot start");
  // Whole copies of the unit per chunk, so that every chunk continues where the last one ended.
  const std::size_t copies =
      std::max<std::size_t>(1, (std::size_t{1} << 16) / std::max<std::size_t>(unit.size(), 1));
  const std::string chunk = repeated(unit, copies * unit.size());
  std::string out;
  char buffer[1 << 14];
  std::size_t left = unit.empty() ? 0 : total;
  int flush = Z_NO_FLUSH;
  do {
    const std::size_t take = std::min(left, chunk.size());
    left -= take;
    flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(chunk.data()));
    z.avail_in = static_cast<uInt>(take);
    do {
      z.next_out = reinterpret_cast<Bytef*>(buffer);
      z.avail_out = sizeof buffer;
      deflate(&z, flush);
      out.append(buffer, sizeof buffer - z.avail_out);
    } while (z.avail_out == 0);
  } while (flush != Z_FINISH);
  deflateEnd(&z);
  return out;
}

}  // namespace sim
