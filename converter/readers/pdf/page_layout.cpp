#include "converter/readers/pdf/page_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace scrivo::pdf {
namespace {

// A glyph in its reading frame: u runs along the line, v across it (larger v
// is read first).
struct FrameGlyph {
  float u0, u1, v, size;
  std::size_t index;  // into the page's glyphs
};

// Glyphs following one another in content order along one baseline.
struct Chunk {
  std::size_t first, last;  // into the group's frame glyphs, inclusive
  float u0, u1, v, size;
};

struct Line {
  std::vector<std::size_t> chunks;  // sorted by u0
  float v, size;
};

// Gaps wider than this many font sizes end a chunk (a gutter, a table cell).
constexpr float kChunkGap = 1.5f;
// A gap between glyphs wider than this many font sizes is a word space.
constexpr float kWordGap = 0.2f;
// A gutter is at least this many (median) font sizes wide, holds over at least
// kMinColumnLines lines, and its columns' lines are on average this many font
// sizes wide (running text, not table cells).
constexpr float kGutterWidth = 1.0f;
constexpr std::size_t kMinColumnLines = 3;
constexpr float kColumnTextWidth = 10.0f;
// Side-by-side blocks of wrapped words (not a table's rows) are at most this many lines.
constexpr std::size_t kMaxBlockLines = 8;
// Chunks a region of blocks may hold (they are matched pairwise).
constexpr std::size_t kMaxBlockChunks = 256;
// Blocks centred beside each other's wrapped lines (a drawing's nodes, which
// no table's rows are) may fill a region this many lines tall.
constexpr std::size_t kMaxStraddledBlockLines = 24;
// Lines of one block of side-by-side blocks lie less than this many font
// sizes apart (a box's wrapped lines; the gap to the next box is wider).
constexpr float kBlockLinePitch = 1.6f;
// Kept chunks (glyphs) a chunk (glyph) is compared with when looking for overprints.
constexpr std::size_t kOverprintWindow = 4;

class PageLayout {
 public:
  PageLayout(std::vector<PositionedGlyph>& glyphs, TextSink& sink) : glyphs_(glyphs), sink_(sink) {}

  void Run() {
    Emit("\r\n");
    // Each direction on its own, in the order the page first uses it.
    std::vector<std::pair<int, std::size_t>> directions;  // key, first glyph
    for (std::size_t i = 0; i < glyphs_.size(); ++i) {
      const int key = Key(glyphs_[i]);
      if (std::none_of(directions.begin(), directions.end(), [key](const auto& d) { return d.first == key; })) {
        directions.emplace_back(key, i);
      }
    }
    bool firstLine = true;
    for (const auto& [key, unused] : directions) {
      (void)unused;
      LayoutDirection(key, firstLine);
    }
  }

 private:
  static int Key(const PositionedGlyph& g) { return g.degrees + (g.vertical ? 360 : 0); }

  void Emit(std::string_view bytes) { sink_.Append(bytes); }

  static FrameGlyph ToFrame(const PositionedGlyph& g, std::size_t index) {
    // Into the baseline's frame; quarter turns exactly, other angles through
    // their cosine and sine.
    const auto turn = [&g](float x, float y) -> std::pair<float, float> {
      switch (g.degrees) {
        case 0: return {x, y};
        case 90: return {y, -x};
        case 180: return {-x, -y};
        case 270: return {-y, x};
        default: {
          const float radians = static_cast<float>(g.degrees) * (3.14159265f / 180.0f);
          const float cosine = std::cos(radians), sine = std::sin(radians);
          return {x * cosine + y * sine, y * cosine - x * sine};
        }
      }
    };
    auto [u0, v0] = turn(g.x, g.y);
    auto [u1, v1] = turn(g.endX, g.endY);
    (void)v1;
    if (g.vertical) {
      // Down the column; columns right to left.
      const float x = u0;
      u0 = -v0;
      u1 = u0 + std::fabs(g.endY - g.y) + std::fabs(g.endX - g.x);
      v0 = x;
    }
    if (u1 < u0) u1 = u0;
    return {u0, u1, v0, g.size > 0.01f ? g.size : 1.0f, index};
  }

  void LayoutDirection(int key, bool& firstLine) {
    frame_.clear();
    for (std::size_t i = 0; i < glyphs_.size(); ++i) {
      if (Key(glyphs_[i]) == key) frame_.push_back(ToFrame(glyphs_[i], i));
    }
    DropOverprintedGlyphs();
    BuildChunks();
    BuildLines();
    if (lines_.empty()) return;
    std::vector<float> sizes;
    for (const Chunk& c : chunks_) sizes.push_back(c.size);
    std::nth_element(sizes.begin(), sizes.begin() + static_cast<std::ptrdiff_t>(sizes.size() / 2), sizes.end());
    median_ = sizes[sizes.size() / 2];
    left_ = right_ = chunks_.front().u0;
    for (const Chunk& c : chunks_) {
      left_ = std::min(left_, c.u0);
      right_ = std::max(right_, c.u1);
    }
    for (std::size_t i = 0; i < lines_.size();) {
      std::vector<std::pair<float, float>> gutters;
      bool columns = false, blocks = false;
      const std::size_t end = ColumnRegion(i, gutters, columns, blocks);
      if (blocks) {
        WriteBlocks(i, end, gutters, firstLine);
      } else if (columns) {
        WriteColumns(i, end, gutters, firstLine);
      } else {
        // One line, or the rows of a table that shares its gutters.
        for (std::size_t l = i; l < end; ++l) WriteLine(lines_[l].chunks, -INFINITY, INFINITY, firstLine);
      }
      i = end;
    }
  }

  // A glyph drawn again with the same text at nearly its own origin (a fake
  // bold or a shadow drawn one glyph at a time) is dropped. The letters of a
  // word lie a whole advance apart, so doubled letters stay; glyphs that do
  // not move the pen (no widths known) tell nothing and are all kept.
  void DropOverprintedGlyphs() {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < frame_.size(); ++i) {
      const FrameGlyph g = frame_[i];
      const std::string& text = glyphs_[g.index].text;
      bool copy = false;
      for (std::size_t k = kept; !text.empty() && k > 0 && k + kOverprintWindow > kept && !copy; --k) {
        const FrameGlyph& other = frame_[k - 1];
        const float advance = other.u1 - other.u0;
        copy = advance > 0.05f * other.size && std::fabs(g.u0 - other.u0) < 0.3f * advance &&
               std::fabs(g.v - other.v) < 0.2f * other.size && glyphs_[other.index].text == text;
      }
      if (!copy) frame_[kept++] = g;
    }
    frame_.resize(kept);
  }

  void BuildChunks() {
    chunks_.clear();
    for (std::size_t i = 0; i < frame_.size(); ++i) {
      const FrameGlyph& g = frame_[i];
      if (!chunks_.empty()) {
        Chunk& c = chunks_.back();
        const float size = std::max(c.size, g.size);
        const float gap = g.u0 - c.u1;
        if (std::fabs(g.v - c.v) < 0.25f * size && gap > -0.5f * size && gap < kChunkGap * size) {
          c.last = i;
          c.u0 = std::min(c.u0, g.u0);
          c.u1 = std::max(c.u1, g.u1);
          c.size = size;
          continue;
        }
      }
      chunks_.push_back({i, i, g.u0, g.u1, g.v, g.size});
    }
  }

  void BuildLines() {
    lines_.clear();
    std::vector<std::size_t> order(chunks_.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) { return chunks_[a].v > chunks_[b].v; });
    for (const std::size_t c : order) {
      const Chunk& chunk = chunks_[c];
      // A superscript or subscript (smaller, shifted) belongs to the line it
      // sits on; the line's baseline is that of its largest text.
      if (!lines_.empty() && lines_.back().v - chunk.v < 0.6f * std::max(lines_.back().size, chunk.size) &&
          lines_.back().v - chunk.v < 1.2f * std::min(lines_.back().size, chunk.size)) {
        Line& line = lines_.back();
        line.chunks.push_back(c);
        if (chunk.size > line.size) {
          line.size = chunk.size;
          line.v = chunk.v;
        }
        continue;
      }
      lines_.push_back({{c}, chunk.v, chunk.size});
    }
    for (Line& line : lines_) {
      std::stable_sort(line.chunks.begin(), line.chunks.end(),
                       [this](std::size_t a, std::size_t b) { return chunks_[a].u0 < chunks_[b].u0; });
      DropOverprints(line);
      SplitAtFilledHoles(line);
    }
  }

  // A chunk with a hole that another chunk of the line fills (a producer
  // draws a line's run in its main font with room left for the characters
  // of a fallback font, then those characters) is split at the hole, so that
  // the line reads in the order of its positions.
  void SplitAtFilledHoles(Line& line) {
    std::vector<std::size_t>& order = line.chunks;  // sorted by u0
    for (std::size_t j = 1; j < order.size(); ++j) {
      const Chunk filler = chunks_[order[j]];
      for (std::size_t back = 1; back <= std::min(j, kOverprintWindow); ++back) {
        const std::size_t i = j - back;
        const Chunk holed = chunks_[order[i]];
        if (filler.u0 >= holed.u1) continue;
        const float slack = 0.3f * std::min(holed.size, filler.size);
        // The first glyph after the hole, and the one before it.
        std::size_t k = holed.first + 1;
        while (k <= holed.last && frame_[k].u0 < filler.u1 - slack) ++k;
        if (k > holed.last || frame_[k - 1].u1 > filler.u0 + slack) continue;
        // A hole left on purpose is wide: the filler fits in it, and it is
        // wider than the chunk's spacing (the gaps of a dot leader are not).
        const float hole = frame_[k].u0 - frame_[k - 1].u1;
        if (hole < std::max(0.5f * holed.size, filler.u1 - filler.u0 - 2 * slack)) continue;
        chunks_[order[i]] = Span(holed.first, k - 1, holed);
        chunks_.push_back(Span(k, holed.last, holed));
        const std::size_t rest = chunks_.size() - 1;
        const auto at = std::upper_bound(order.begin() + static_cast<std::ptrdiff_t>(j) + 1, order.end(), rest,
                                         [this](std::size_t a, std::size_t b) { return chunks_[a].u0 < chunks_[b].u0; });
        order.insert(at, rest);
        break;
      }
    }
  }

  // The glyphs first..last of a chunk as a chunk of their own.
  Chunk Span(std::size_t first, std::size_t last, const Chunk& of) const {
    Chunk c{first, last, frame_[first].u0, frame_[first].u1, of.v, of.size};
    for (std::size_t i = first + 1; i <= last; ++i) {
      c.u0 = std::min(c.u0, frame_[i].u0);
      c.u1 = std::max(c.u1, frame_[i].u1);
    }
    return c;
  }

  // A chunk drawn again over one with the same text (fake bold, a shadow) is
  // dropped. Copies lie next to each other in u order, so only the last few
  // kept chunks are compared.
  void DropOverprints(Line& line) {
    std::vector<std::size_t> kept;
    for (const std::size_t c : line.chunks) {
      const Chunk& chunk = chunks_[c];
      bool copy = false;
      for (std::size_t k = kept.size(); k > 0 && k + kOverprintWindow > kept.size() && !copy; --k) {
        const Chunk& other = chunks_[kept[k - 1]];
        const float width = std::max(other.u1 - other.u0, 0.1f * other.size);
        copy = std::fabs(chunk.u0 - other.u0) < 0.3f * width && std::fabs(chunk.v - other.v) < 0.2f * other.size &&
               SameText(chunk, other);
      }
      if (!copy) kept.push_back(c);
    }
    line.chunks = std::move(kept);
  }

  bool SameText(const Chunk& a, const Chunk& b) const {
    if (a.last - a.first != b.last - b.first) return false;
    for (std::size_t i = 0; i <= a.last - a.first; ++i) {
      if (glyphs_[frame_[a.first + i].index].text != glyphs_[frame_[b.first + i].index].text) return false;
    }
    return true;
  }

  // The free stretches of a line between the page's left and right edges.
  std::vector<std::pair<float, float>> FreeIntervals(const Line& line) const {
    std::vector<std::pair<float, float>> free;
    float at = left_;
    for (const std::size_t c : line.chunks) {
      if (chunks_[c].u0 - at >= kGutterWidth * median_) free.emplace_back(at, chunks_[c].u0);
      at = std::max(at, chunks_[c].u1);
    }
    if (right_ - at >= kGutterWidth * median_) free.emplace_back(at, right_);
    return free;
  }

  // Both lists are sorted and disjoint: one merge pass.
  static std::vector<std::pair<float, float>> Intersect(const std::vector<std::pair<float, float>>& a,
                                                         const std::vector<std::pair<float, float>>& b, float minWidth) {
    std::vector<std::pair<float, float>> both;
    for (std::size_t i = 0, j = 0; i < a.size() && j < b.size();) {
      const float lo = std::max(a[i].first, b[j].first), hi = std::min(a[i].second, b[j].second);
      if (hi - lo >= minWidth) both.emplace_back(lo, hi);
      if (a[i].second < b[j].second) {
        ++i;
      } else {
        ++j;
      }
    }
    return both;
  }

  std::vector<std::pair<float, float>> Interior(std::vector<std::pair<float, float>> gaps) const {
    const float eps = 0.01f * median_;
    std::erase_if(gaps, [&](const auto& g) { return g.first <= left_ + eps || g.second >= right_ - eps; });
    return gaps;
  }

  // The lines i .. end-1 that share interior gutters; `columns` when they are
  // at least kMinColumnLines and read as columns of running text. A line that
  // starts no such run gives end == i + 1.
  // `blocks` when they are short blocks of words side by side instead.
  std::size_t ColumnRegion(std::size_t i, std::vector<std::pair<float, float>>& gutters, bool& columns,
                           bool& blocks) const {
    columns = blocks = false;
    std::vector<std::pair<float, float>> shared = FreeIntervals(lines_[i]);
    std::size_t end = i + 1;
    gutters = Interior(shared);
    if (gutters.empty()) return end;
    for (; end < lines_.size(); ++end) {
      const auto next = Intersect(shared, FreeIntervals(lines_[end]), kGutterWidth * median_);
      const auto interior = Interior(next);
      if (interior.empty()) break;
      shared = next;
      gutters = interior;
    }
    std::vector<float> bounds{-INFINITY};
    for (const auto& g : gutters) bounds.push_back((g.first + g.second) / 2);
    bounds.push_back(INFINITY);
    if (end - i < kMinColumnLines) {
      blocks = end - i == 2 && FewChunks(i, end) && WrappedSideBySide(i, bounds);
      return blocks ? end : i + 1;
    }
    // Every column holds running text: wide lines on average, on several lines.
    for (std::size_t k = 0; k + 1 < bounds.size(); ++k) {
      float width = 0;
      std::size_t parts = 0;
      for (std::size_t l = i; l < end; ++l) {
        float lo = INFINITY, hi = -INFINITY;
        for (const std::size_t c : lines_[l].chunks) {
          if (chunks_[c].u0 >= bounds[k] && chunks_[c].u1 <= bounds[k + 1]) {
            lo = std::min(lo, chunks_[c].u0);
            hi = std::max(hi, chunks_[c].u1);
          }
        }
        if (hi > lo) {
          width += hi - lo;
          ++parts;
        }
      }
      if (parts < 2 || width / static_cast<float>(parts) < kColumnTextWidth * median_) {
        blocks = ShortBlocks(i, end, bounds);
        // Blocks that fill most lines across (captions side by side), or
        // crowd the region, read column by column; a drawing's scattered
        // boxes and labels read block by block.
        if (blocks && (!FewChunks(i, end) || 2 * FilledLines(i, end, bounds) > end - i)) columns = true, blocks = false;
        return end;
      }
    }
    columns = true;
    return end;
  }

  // What the block test needs of a line's part in [lo, hi): its first and
  // last glyph texts (empty when the line has nothing there) and whether it
  // holds more than one word.
  struct Part {
    std::string_view first, last;
    bool words = false;
  };
  Part PartOf(const Line& line, float lo, float hi) const {
    Part part;
    float end = 0;
    bool blank = false;
    for (const std::size_t c : line.chunks) {
      const Chunk& chunk = chunks_[c];
      if (chunk.u0 < lo || chunk.u0 >= hi) continue;
      for (std::size_t g = chunk.first; g <= chunk.last; ++g) {
        const FrameGlyph& glyph = frame_[g];
        const std::string& text = glyphs_[glyph.index].text;
        if (text.empty()) continue;
        if (text == " ") {
          blank = true;
          continue;
        }
        if (!part.first.empty() && (blank || glyph.u0 - end > kWordGap * glyph.size)) part.words = true;
        if (part.first.empty()) part.first = text;
        part.last = text;
        end = glyph.u1;
        blank = false;
      }
    }
    return part;
  }

  // Whether one chunk of the line starts within [lo, hi).
  bool OneChunk(const Line& line, float lo, float hi) const {
    return std::count_if(line.chunks.begin(), line.chunks.end(), [&](std::size_t c) {
             return chunks_[c].u0 >= lo && chunks_[c].u0 < hi;
           }) == 1;
  }

  // The lines of from..to-1 with text in two columns or more.
  std::size_t FilledLines(std::size_t from, std::size_t to, const std::vector<float>& bounds) const {
    std::size_t filled = 0;
    for (std::size_t l = from; l < to; ++l) {
      std::size_t parts = 0;
      for (std::size_t k = 0; k + 1 < bounds.size() && parts < 2; ++k) {
        const auto extent = Extent(lines_[l], bounds[k], bounds[k + 1]);
        if (extent.first <= extent.second) ++parts;
      }
      if (parts >= 2) ++filled;
    }
    return filled;
  }

  // Blocks are matched pairwise: few enough chunks in lines from..to-1.
  bool FewChunks(std::size_t from, std::size_t to) const {
    std::size_t pieces = 0;
    for (std::size_t l = from; l < to; ++l) pieces += lines_[l].chunks.size();
    return pieces <= kMaxBlockChunks;
  }

  // A line of words whose part below goes on with it: a letter, comma or
  // hyphen at its end, a lower-case letter starting the next.
  static bool Continues(const Part& above, const Part& part) {
    const auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    const char end = above.last.empty() ? '\0' : above.last.back();
    return above.words && (isLetter(end) || end == ',' || end == '-') && !part.first.empty() &&
           part.first[0] >= 'a' && part.first[0] <= 'z';
  }

  // Two close lines whose every part, in three columns or more, goes on in
  // the line below are blocks of two wrapped lines side by side (a row of a
  // flow chart's boxes and the label between them), not two rows.
  bool WrappedSideBySide(std::size_t first, const std::vector<float>& bounds) const {
    const Line& top = lines_[first];
    const Line& below = lines_[first + 1];
    if (top.v - below.v >= kBlockLinePitch * std::max(top.size, below.size)) return false;
    for (std::size_t k = 0; k + 1 < bounds.size(); ++k) {
      if (!Continues(PartOf(top, bounds[k], bounds[k + 1]), PartOf(below, bounds[k], bounds[k + 1]))) return false;
    }
    return bounds.size() >= 4;
  }

  // Lines that share gutters but are no running text are a table's rows,
  // unless they are short blocks of wrapped words side by side (the boxes of
  // a flow chart, the captions of a slide), which read block by block: a few
  // lines, no column of figures, in two columns or more a line of words
  // continuing on the next (a letter, comma or hyphen at its end, a
  // lower-case letter starting the next), and not every line filled across.
  // (A list of terms and their wrapped descriptions, or a margin note beside
  // its paragraph, continues in one column only, and reads row by row.)
  // One column's wrapped lines with a line of another column between them
  // (a box beside a decision's two lines, both centred on one axis) are
  // such blocks too: a table's cells share their first or last baseline.
  bool ShortBlocks(std::size_t from, std::size_t to, const std::vector<float>& bounds) const {
    if (to - from > kMaxStraddledBlockLines) return false;
    std::size_t continuing = 0;
    bool gaps = false, straddled = false;
    for (std::size_t k = 0; k + 1 < bounds.size(); ++k) {
      std::size_t cells = 0, figures = 0;
      bool continues = false;
      Part above;
      std::size_t aboveLine = from;
      for (std::size_t l = from; l < to; ++l) {
        const Part part = PartOf(lines_[l], bounds[k], bounds[k + 1]);
        if (part.first.empty()) {
          gaps = true;
          continue;
        }
        ++cells;
        if (part.first[0] >= '0' && part.first[0] <= '9') ++figures;
        if (Continues(above, part)) {
          const Line& upper = lines_[aboveLine];
          if (l == aboveLine + 1) {
            continues = true;
          } else if (upper.v - lines_[l].v < kBlockLinePitch * std::max(upper.size, lines_[l].size) &&
                     OneChunk(upper, bounds[k], bounds[k + 1]) && OneChunk(lines_[l], bounds[k], bounds[k + 1])) {
            // A box's wrapped lines, each one run of words (a table row's
            // part is several cells).
            for (std::size_t m = aboveLine + 1; m < l && !straddled; ++m) straddled = LoneLine(m, k, from, to, bounds);
          }
        }
        above = part;
        aboveLine = l;
      }
      if (cells > 0 && 2 * figures >= cells) return false;
      if (continues) ++continuing;
    }
    // Straddling counts where most lines hold one part (a drawing's nodes);
    // a table's rows fill several columns, a cell centred across two rows.
    // Kept narrow: two columns, as a chart's axis and its side branch make.
    straddled = straddled && bounds.size() == 3 && 3 * FilledLines(from, to, bounds) <= to - from;
    if (to - from > kMaxBlockLines) return straddled && gaps;
    return (continuing >= 2 || straddled) && gaps;
  }

  // The stretch of u the chunks of a line that start within [lo, hi) cover
  // (empty, first > second, when there are none).
  std::pair<float, float> Extent(const Line& line, float lo, float hi) const {
    std::pair<float, float> extent{INFINITY, -INFINITY};
    for (const std::size_t c : line.chunks) {
      if (chunks_[c].u0 < lo || chunks_[c].u0 >= hi) continue;
      extent.first = std::min(extent.first, chunks_[c].u0);
      extent.second = std::max(extent.second, chunks_[c].u1);
    }
    return extent;
  }

  // Whether line m holds, outside column k, a part with no other line close
  // above or below it across its width: a one-line box, not a line of a
  // column of text whose baselines fall between column k's.
  bool LoneLine(std::size_t m, std::size_t k, std::size_t from, std::size_t to, const std::vector<float>& bounds) const {
    const Line& line = lines_[m];
    for (std::size_t j = 0; j + 1 < bounds.size(); ++j) {
      const auto part = Extent(line, bounds[j], bounds[j + 1]);
      if (j == k || part.first > part.second) continue;
      const auto near = [&](std::size_t n) {
        const auto other = Extent(lines_[n], bounds[j], bounds[j + 1]);
        return std::fabs(lines_[n].v - line.v) < kBlockLinePitch * std::max(lines_[n].size, line.size) &&
               other.first < part.second && part.first < other.second;
      };
      bool alone = true;
      for (std::size_t n = m; n > from && alone && line.v - lines_[n - 1].v < 2 * kBlockLinePitch * line.size;) {
        alone = !near(--n);
      }
      for (std::size_t n = m + 1; n < to && alone && lines_[n].v - line.v > -2 * kBlockLinePitch * line.size; ++n) {
        alone = !near(n);
      }
      if (alone) return true;
    }
    return false;
  }

  // A line's runs in a region of blocks: its part in each column, a stretch
  // set off from it by a gutter's width split off unless a close line has
  // text over both in the same way (a table's columns, words spaced wide),
  // not as two wrapped blocks side by side; a label beside a box's line has
  // nothing over or under it.
  struct Stretch {
    std::vector<std::size_t> chunks;
    float u0, u1, size;
  };
  std::vector<Stretch> LineRuns(std::size_t l, std::size_t from, std::size_t to, const std::vector<float>& bounds) const {
    const Line& line = lines_[l];
    const auto over = [this](const Line& other, float u0, float u1) {
      for (const std::size_t c : other.chunks) {
        if (chunks_[c].u0 < u1 && u0 < chunks_[c].u1) return true;
      }
      return false;
    };
    // Whether the part of lines upper and lower in [u0, u1] reads on from one to the other.
    const auto wraps = [this](std::size_t upper, std::size_t lower, float u0, float u1) {
      return Continues(PartOf(lines_[upper], u0, u1), PartOf(lines_[lower], u0, u1));
    };
    const auto together = [&](const Stretch& run, float u0, float u1) {
      for (std::size_t n = from; n < to; ++n) {
        if (n == l || std::fabs(lines_[n].v - line.v) >= kBlockLinePitch * std::max(lines_[n].size, line.size)) continue;
        if (!over(lines_[n], run.u0, run.u1) || !over(lines_[n], u0, u1)) continue;
        const std::size_t upper = std::min(n, l), lower = std::max(n, l);
        if (!(wraps(upper, lower, run.u0, run.u1) && wraps(upper, lower, u0, u1))) return true;
      }
      return false;
    };
    std::vector<Stretch> runs;
    for (std::size_t k = 0; k + 1 < bounds.size(); ++k) {
      bool open = false;
      for (const std::size_t c : line.chunks) {
        const Chunk& chunk = chunks_[c];
        if (chunk.u0 < bounds[k] || chunk.u0 >= bounds[k + 1]) continue;
        if (open && (chunk.u0 - runs.back().u1 < kGutterWidth * median_ || together(runs.back(), chunk.u0, chunk.u1))) {
          runs.back().chunks.push_back(c);
          runs.back().u1 = std::max(runs.back().u1, chunk.u1);
          runs.back().size = std::max(runs.back().size, chunk.size);
          continue;
        }
        runs.push_back({{c}, chunk.u0, chunk.u1, chunk.size});
        open = true;
      }
    }
    return runs;
  }

  // Side-by-side blocks (a flow chart's boxes, the labels on its arrows)
  // read block by block: the lines of a region cut into runs of chunks, runs
  // on close lines that overlap across the line joined into a block, and the
  // blocks read top to bottom, those that start beside a block (a label
  // between two boxes, a box beside a decision) left to right after it.
  void WriteBlocks(std::size_t from, std::size_t to, const std::vector<std::pair<float, float>>& gutters, bool& firstLine) {
    std::vector<float> bounds{-INFINITY};
    for (const auto& g : gutters) bounds.push_back((g.first + g.second) / 2);
    bounds.push_back(INFINITY);
    struct Block {
      std::vector<std::vector<std::size_t>> runs;  // chunks of each of its lines
      float top, bottom, u0, u1, lastU0, lastU1, size;
      bool written = false;
    };
    std::vector<Block> blocks;
    for (std::size_t l = from; l < to; ++l) {
      const Line& line = lines_[l];
      for (const auto& [run, u0, u1, size] : LineRuns(l, from, to, bounds)) {
        std::size_t previous = blocks.size();
        for (std::size_t b = 0; b < blocks.size(); ++b) {
          const float pitch = blocks[b].bottom - line.v, s = std::max(blocks[b].size, size);
          if (pitch > 0 && pitch < kBlockLinePitch * s && u0 < blocks[b].lastU1 && blocks[b].lastU0 < u1) {
            previous = b;
            break;
          }
        }
        if (previous == blocks.size()) blocks.push_back({{}, line.v, line.v, u0, u1, u0, u1, size});
        Block* into = &blocks[previous];
        into->runs.push_back(run);
        into->bottom = line.v;
        into->u0 = std::min(into->u0, u0);
        into->u1 = std::max(into->u1, u1);
        into->lastU0 = u0;
        into->lastU1 = u1;
        into->size = std::max(into->size, size);
      }
    }
    // Blocks were opened top to bottom, so the first one not written leads
    // a band: the blocks its height overlaps, and those theirs overlaps.
    const auto low = [](const Block& b) { return b.bottom - 0.25f * b.size; };
    const auto high = [](const Block& b) { return b.top + 0.75f * b.size; };
    for (std::size_t lead = 0; lead < blocks.size(); ++lead) {
      if (blocks[lead].written) continue;
      std::vector<std::size_t> band{lead};
      float lo = low(blocks[lead]);
      for (std::size_t b = lead + 1; b < blocks.size(); ++b) {
        if (!blocks[b].written && high(blocks[b]) > lo) {
          band.push_back(b);
          lo = std::min(lo, low(blocks[b]));
        }
      }
      std::stable_sort(band.begin(), band.end(), [&blocks](std::size_t a, std::size_t b) { return blocks[a].u0 < blocks[b].u0; });
      for (const std::size_t b : band) {
        blocks[b].written = true;
        for (const auto& run : blocks[b].runs) WriteLine(run, -INFINITY, INFINITY, firstLine);
      }
    }
  }

  void WriteColumns(std::size_t from, std::size_t to, const std::vector<std::pair<float, float>>& gutters, bool& firstLine) {
    std::vector<float> bounds{-INFINITY};
    for (const auto& g : gutters) bounds.push_back((g.first + g.second) / 2);
    bounds.push_back(INFINITY);
    for (std::size_t k = 0; k + 1 < bounds.size(); ++k) {
      for (std::size_t l = from; l < to; ++l) WriteLine(lines_[l].chunks, bounds[k], bounds[k + 1], firstLine);
    }
  }

  // The chunks of a line that start within [lo, hi), words spaced by their gaps.
  void WriteLine(const std::vector<std::size_t>& chunks, float lo, float hi, bool& firstLine) {
    line_.clear();
    bool any = false, gap = false;
    float end = 0, size = 0;
    for (const std::size_t c : chunks) {
      const Chunk& chunk = chunks_[c];
      if (chunk.u0 < lo || chunk.u0 >= hi) continue;
      for (std::size_t i = chunk.first; i <= chunk.last; ++i) {
        const FrameGlyph& g = frame_[i];
        const std::string& text = glyphs_[g.index].text;
        // A gap before a glyph without text still separates the words around it.
        gap = gap || (any && g.u0 - end > kWordGap * std::max(size, g.size));
        if (!text.empty()) {
          if (gap && !line_.empty() && line_.back() != ' ' && text.front() != ' ') line_.push_back(' ');
          if (!(text == " " && (line_.empty() || line_.back() == ' '))) line_ += text;
          gap = false;
        }
        any = true;
        end = g.u1;
        size = g.size;
      }
    }
    while (!line_.empty() && line_.back() == ' ') line_.pop_back();
    if (!any) return;
    if (!firstLine) Emit("\r\n");
    firstLine = false;
    Emit(line_);
  }

  std::vector<PositionedGlyph>& glyphs_;
  TextSink& sink_;
  std::vector<FrameGlyph> frame_;
  std::vector<Chunk> chunks_;
  std::vector<Line> lines_;
  std::string line_;
  float median_ = 1, left_ = 0, right_ = 0;
};

}  // namespace

void LayoutPage(std::vector<PositionedGlyph>& glyphs, TextSink& sink) {
  if (glyphs.empty()) return;
  PageLayout(glyphs, sink).Run();
  glyphs.clear();
}

}  // namespace scrivo::pdf
