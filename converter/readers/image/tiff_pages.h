// The pages of a TIFF file: its chain of image directories walked once
// (bounded, a loop in the chain ends it), each page with its size and the
// means to write it as a one-page TIFF for the engine. Nothing is decoded.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "converter/ocr/tiff_writer.h"

namespace scrivo::image {

struct TiffPage {
  std::uint32_t width = 0, height = 0;
  std::vector<ocr::TiffEntry> entries;               // what the page's directory says, but where its data lies
  std::vector<std::span<const std::uint8_t>> chunks;  // its strips or tiles, within the file
  bool tiled = false;
  std::string damage;  // set when the directory points outside the file or is cut short
};

struct TiffPages {
  std::vector<TiffPage> pages;
  bool bigEndian = false;
  std::string stopped;  // why the chain ended early ("a loop in its page chain"), else empty
};

// Directories walked at most (a file of more pages is read that far).
inline constexpr std::size_t kMaxTiffDirectories = 1 << 16;

TiffPages ReadTiffPages(std::span<const std::uint8_t> file);

// The page as a TIFF file of its own.
std::vector<std::uint8_t> WriteTiffPage(bool bigEndian, const TiffPage& page);

}  // namespace scrivo::image
