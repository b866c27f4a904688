#include "converter/readers/pdf/image_filters.h"

#include <zlib.h>

#include <cstdint>
#include <vector>

#include "converter/readers/pdf/tokens.h"

namespace scrivo::pdf {

FilterOutput ImageLzwDecode(std::string_view data, bool earlyChange, std::size_t cap) {
  FilterOutput out;
  struct Entry {
    std::int32_t prefix;
    std::uint8_t byte;
    std::uint32_t length;
  };
  std::vector<Entry> table;
  table.reserve(4096);
  const auto reset = [&] {
    table.clear();
    for (int i = 0; i < 256; ++i) table.push_back({-1, static_cast<std::uint8_t>(i), 1});
    table.push_back({-1, 0, 0});  // 256 clear
    table.push_back({-1, 0, 0});  // 257 end
  };
  reset();
  std::uint32_t bits = 0;
  int bitCount = 0;
  std::size_t p = 0;
  int width = 9;
  std::int32_t previous = -1;
  std::string sequence;
  const auto emit = [&](std::int32_t code) {
    sequence.assign(table[static_cast<std::size_t>(code)].length, '\0');
    for (std::int32_t c = code, i = static_cast<std::int32_t>(sequence.size()) - 1; c >= 0 && i >= 0; --i) {
      sequence[static_cast<std::size_t>(i)] = static_cast<char>(table[static_cast<std::size_t>(c)].byte);
      c = table[static_cast<std::size_t>(c)].prefix;
    }
  };
  for (;;) {
    while (bitCount < width && p < data.size()) {
      bits = (bits << 8) | static_cast<std::uint8_t>(data[p++]);
      bitCount += 8;
    }
    if (bitCount < width) break;
    const auto code = static_cast<std::int32_t>((bits >> (bitCount - width)) & ((1u << width) - 1));
    bitCount -= width;
    if (code == 256) {
      reset();
      width = 9;
      previous = -1;
      continue;
    }
    if (code == 257) break;
    const auto size = static_cast<std::int32_t>(table.size());
    if (previous < 0) {
      if (code > 255) {
        out.damaged = true;
        break;
      }
      emit(code);
    } else if (code < size) {
      emit(code);
      if (table.size() < 4096) {
        table.push_back({previous, static_cast<std::uint8_t>(sequence[0]),
                         table[static_cast<std::size_t>(previous)].length + 1});
      }
    } else if (code == size && table.size() < 4096) {
      emit(previous);
      const char first = sequence[0];
      sequence.push_back(first);
      table.push_back({previous, static_cast<std::uint8_t>(first), table[static_cast<std::size_t>(previous)].length + 1});
    } else {
      out.damaged = true;
      break;
    }
    const std::size_t room = cap - std::min(cap, out.data.size());
    out.data.append(sequence, 0, std::min(room, sequence.size()));
    if (sequence.size() > room) {
      out.truncated = true;
      break;
    }
    previous = code;
    const std::size_t next = table.size() + (earlyChange ? 1 : 0);
    if (next >= 512 && width == 9) width = 10;
    if (next >= 1024 && width == 10) width = 11;
    if (next >= 2048 && width == 11) width = 12;
  }
  return out;
}

FilterOutput ImageRunLengthDecode(std::string_view data, std::size_t cap) {
  FilterOutput out;
  std::size_t p = 0;
  while (p < data.size()) {
    const auto length = static_cast<std::uint8_t>(data[p++]);
    if (length == 128) break;
    const std::size_t room = cap - std::min(cap, out.data.size());
    if (length < 128) {
      const std::size_t n = length + 1u;
      if (p + n > data.size()) {
        out.damaged = true;
        out.data.append(data.substr(p, std::min(room, data.size() - p)));
        break;
      }
      out.data.append(data.substr(p, std::min(room, n)));
      p += n;
      if (n > room) out.truncated = true;
    } else {
      if (p >= data.size()) {
        out.damaged = true;
        break;
      }
      const std::size_t n = 257u - length;
      out.data.append(std::min(room, n), data[p++]);
      if (n > room) out.truncated = true;
    }
    if (out.truncated) break;
  }
  return out;
}

FilterOutput AsciiHexDecode(std::string_view data, std::size_t cap) {
  FilterOutput out;
  int high = -1;
  for (const char c : data) {
    if (c == '>') break;
    const int digit = HexDigitValue(static_cast<unsigned char>(c));
    if (digit < 0) {
      if (!IsSpace(static_cast<unsigned char>(c))) {
        out.damaged = true;
        break;
      }
      continue;
    }
    if (high < 0) {
      high = digit;
      continue;
    }
    if (out.data.size() >= cap) {
      out.truncated = true;
      break;
    }
    out.data.push_back(static_cast<char>(high << 4 | digit));
    high = -1;
  }
  if (high >= 0 && out.data.size() < cap) out.data.push_back(static_cast<char>(high << 4));
  return out;
}

FilterOutput InflateImageData(std::string_view data, std::size_t cap) {
  FilterOutput out;
  z_stream z{};
  if (inflateInit(&z) != Z_OK) {
    out.damaged = true;
    return out;
  }
  unsigned char window[1 << 15];
  std::size_t fed = 0;
  for (;;) {
    if (z.avail_in == 0 && fed < data.size()) {
      const std::size_t n = std::min<std::size_t>(data.size() - fed, 1u << 30);
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data() + fed));
      z.avail_in = static_cast<uInt>(n);
      fed += n;
    }
    z.next_out = window;
    z.avail_out = sizeof window;
    const int rc = inflate(&z, Z_NO_FLUSH);
    const std::size_t produced = sizeof window - z.avail_out;
    const std::size_t room = cap - std::min(cap, out.data.size());
    out.data.append(reinterpret_cast<const char*>(window), std::min(room, produced));
    if (produced > room) {
      out.truncated = true;
      break;
    }
    if (rc == Z_STREAM_END) break;
    if (rc != Z_OK) {
      // Z_BUF_ERROR with the input used up: the data ends early.
      out.damaged = true;
      break;
    }
  }
  inflateEnd(&z);
  return out;
}

}  // namespace scrivo::pdf
