// The stream decoders: Flate (zlib) with the PNG and TIFF predictors, and
// ASCII85. Each takes bytes and returns the decoded bytes, or nullopt when the
// data is damaged; none of them reads outside its input or grows past its cap.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace scrivo::pdf {

struct InflateResult {
  std::string data;
  bool truncated = false;  // stopped at the cap or the ratio bound; data is what came before
};

// Decodes a zlib stream. On damage writes "inflate: <zlib message>" to standard
// error and returns nullopt. Output beyond `cap` bytes, or beyond 250 times the
// input once past the first 50 MB, is cut off (truncated set).
std::optional<InflateResult> Inflate(std::string_view data, std::size_t cap);

// Decodes ASCII85 data up to "~" or its end; nullopt on a character outside the
// alphabet, a "z" inside a group or a final group of one character.
std::optional<std::string> Ascii85Decode(std::string_view data);

struct PredictorParams {
  int predictor = 1;  // 1 none, 2 TIFF, 10..15 PNG
  int colors = 1;
  int bitsPerComponent = 8;
  int columns = 1;
};

// Undoes a PNG (10..15) or TIFF (2) predictor. nullopt for parameters out of
// range; rows cut short at the end are decoded as far as they go.
std::optional<std::string> UndoPredictor(std::string_view data, const PredictorParams& params);

}  // namespace scrivo::pdf
