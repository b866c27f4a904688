#include "converter/readers/powerpoint/powerpoint_reader.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <string>
#include <string_view>
#include <vector>

#include "converter/core/compound_metadata.h"
#include "converter/core/compound_stream_loader.h"
#include "converter/core/text_sink.h"
#include "converter/readers/powerpoint/deck_layout.h"
#include "converter/readers/powerpoint/ppt_records.h"
#include "platform/cfb/compound_file.h"
#include "platform/unicode/utf8.h"

namespace scrivo {
namespace {

using namespace ppt;

constexpr std::string_view kStreamName = "PowerPoint Document";
constexpr std::string_view kCurrentUserStream = "Current User";
constexpr std::uint32_t kContainerVersion = 0xF;
constexpr std::size_t kMaxFields = 32;  // fields of one text looked at

// What a walk covers: the whole stream (listed slides are written together,
// earlier saves' parts passed over), one listed slide (its outline references
// give its placeholders' texts), or one placeholder text of the slide list.
enum class Scope : std::uint8_t { kStream, kSlide, kListText };

// True when `body` is exactly a sequence of whole records.
bool HoldsRecords(Bytes body) {
  std::size_t p = 0;
  while (body.size() - p >= kHeaderBytes) {
    const std::uint32_t length = Le32(body, p + 4);
    if (length > body.size() - p - kHeaderBytes) return false;
    p += kHeaderBytes + length;
  }
  return p == body.size();
}

// Only a record that is a container by its type is entered: a known
// container, or one marked as container whose body does consist of records.
bool IsContainer(RecordKind kind, std::uint32_t head, Bytes body) {
  if (kind == RecordKind::kContainer || kind == RecordKind::kPart) return true;
  return kind == RecordKind::kOther && (head & 0xF) == kContainerVersion &&
         !IsRoundTripAtom(static_cast<std::uint16_t>(head >> 16)) && HoldsRecords(body);
}

// Writes the unit at `i` (with the next, when the two make a surrogate pair)
// as EncodeUnits does, and returns how many units it took.
template <typename Unit>
std::size_t EncodeUnitAt(std::size_t i, std::size_t count, Unit unit, char*& d) {
  const char32_t u = unit(i);
  if (u < 0x80) {
    if (u == u'\r' || u == u'\v') {
      *d++ = '\r';
      *d++ = '\n';
    } else if (u != 0) {
      *d++ = static_cast<char>(u);
    }
  } else if (u < 0x800) {
    d[0] = static_cast<char>(0xC0 | u >> 6);
    d[1] = static_cast<char>(0x80 | (u & 0x3F));
    d += 2;
  } else if (u < 0xD800 || u > 0xDFFF) {
    d += platform::unicode::EncodeUtf8(u, d);
  } else if (u <= 0xDBFF && i + 1 < count && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) {
    d += platform::unicode::EncodeUtf8(0x10000 + ((u - 0xD800) << 10) + (unit(i + 1) - 0xDC00), d);
    return 2;
  } else {
    d += platform::unicode::EncodeUtf8(0xFFFD, d);
  }
  return 1;
}

// Writes `count` units (unit(i) gives each) as UTF-8 to `d`, paragraph ends
// (CR) and breaks within a paragraph (VT) as CR LF, NULs left out, a lone
// surrogate as U+FFFD, and a CR LF after the last; returns the end. `d` has
// room for 3 bytes a unit and 2 more.
template <typename Unit>
char* EncodeUnits(std::size_t count, Unit unit, char* d) {
  for (std::size_t i = 0; i < count;) i += EncodeUnitAt(i, count, unit, d);
  *d++ = '\r';
  *d++ = '\n';
  return d;
}

// The unit at `i` of an atom's body, as EncodeUnitAt takes it.
template <bool kWide>
char32_t AtomUnit(Bytes body, std::size_t i) {
  return kWide ? char32_t{Le16(body, 2 * i)} : char32_t{body[i]};
}

// One text atom's units as EncodeUnits writes them; runs of printable ASCII
// (the bulk of most decks) go eight UTF-16 units or sixteen bytes at a time.
template <bool kWide>
char* EncodeAtom(Bytes body, char* d) {
  const std::size_t count = kWide ? body.size() / 2 : body.size();
  std::size_t i = 0;
  while (i < count) {
#if defined(__SSE2__)
    // Each group is stored whole (the room for three bytes a unit leaves
    // space), then kept as far as it is printable ASCII.
    if constexpr (kWide) {
      if (count - i >= 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(body.data() + 2 * i));
        const __m128i printable = _mm_and_si128(_mm_cmpgt_epi16(units, _mm_set1_epi16(0x1F)),
                                                _mm_cmplt_epi16(units, _mm_set1_epi16(0x80)));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(units, units));
        const auto mask = static_cast<unsigned>(_mm_movemask_epi8(printable));
        const std::size_t run = mask == 0xFFFF ? 8 : static_cast<std::size_t>(std::countr_one(mask)) / 2;
        i += run;
        d += run;
        if (run == 8) continue;
      }
    } else {
      if (count - i >= 16) {
        // Signed bytes: 0x80..0xFF are below zero.
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(body.data() + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), bytes);
        const auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(0x1F))));
        const std::size_t run = mask == 0xFFFF ? 16 : static_cast<std::size_t>(std::countr_one(mask));
        i += run;
        d += run;
        if (run == 16) continue;
      }
    }
#endif
    i += EncodeUnitAt(i, count, [body](std::size_t k) { return AtomUnit<kWide>(body, k); }, d);
  }
  *d++ = '\r';
  *d++ = '\n';
  return d;
}

// The text of one stream: see ReadPptStream.
class StreamText {
 public:
  StreamText(Bytes stream, const DeckLayout& layout, TextSink& sink, ReadResult& result)
      : stream_(stream), layout_(layout), sink_(sink), result_(result) {}

  void Read() { Walk(0, stream_.size(), Scope::kStream); }

 private:
  // Walks the records of [begin, end) in storage order, entering containers,
  // and writes their text atoms. `slide` (an index into the layout's slides)
  // and `used` (its placeholder texts written) serve Scope::kSlide. False
  // once the text limit is reached or a record is cut short.
  bool Walk(std::size_t begin, std::size_t end, Scope scope, std::size_t slide = 0,
            std::vector<bool>* used = nullptr) {
    std::size_t p = begin;
    while (end - p >= kHeaderBytes) {
      const std::uint32_t head = Le32(stream_, p);
      const std::uint32_t length = Le32(stream_, p + 4);
      const std::size_t bodyAt = p + kHeaderBytes;
      if (length > end - bodyAt) {
        result_.MarkPartial("truncated: the record at byte " + std::to_string(p) + " of the " +
                            std::string(kStreamName) + " stream claims " + std::to_string(length) +
                            " bytes, " + std::to_string(end - bodyAt) + " remain");
        return false;
      }
      const auto type = static_cast<std::uint16_t>(head >> 16);
      const std::size_t recordEnd = bodyAt + length;
      switch (KindOf(type)) {
        case RecordKind::kContainer:
          p = bodyAt;  // children follow directly
          continue;
        case RecordKind::kPart:
          if (scope == Scope::kStream && layout_.known && Skipped(type, p)) {
            if (!going_) return false;
            break;
          }
          p = bodyAt;
          continue;
        case RecordKind::kText:
          WriteText(type == kTextCharsAtom, stream_.subspan(bodyAt, length), recordEnd, end);
          if (sink_.Full()) return false;
          break;
        case RecordKind::kOutlineRef:
          if (scope == Scope::kSlide && length >= 4) {
            const std::uint32_t index = Le32(stream_, bodyAt);
            const ListedSlide& listed = layout_.slides[slide];
            if (index < listed.texts.size() && !(*used)[index]) {
              (*used)[index] = true;
              if (!Walk(listed.texts[index].begin, listed.texts[index].end, Scope::kListText)) return false;
            }
          }
          break;
        case RecordKind::kOther:
          // Marked as a container: entered when its body does consist of records.
          if ((head & 0xF) == kContainerVersion && !IsRoundTripAtom(type) &&
              HoldsRecords(stream_.subspan(bodyAt, length))) {
            p = bodyAt;
            continue;
          }
          break;
        case RecordKind::kField:
          break;
      }
      p = recordEnd;
    }
    return true;
  }

  // Whether the stream walk passes over the record at `p`: a listed slide
  // (all of them are written where the first is stored), the slide list's
  // placeholder texts (written with their slides), and earlier saves' parts.
  bool Skipped(std::uint16_t type, std::size_t p) {
    if (type == kSlide) {
      if (layout_.SlideAt(p)) {
        if (!slidesDone_) {
          slidesDone_ = true;
          for (std::size_t k = 0; k < layout_.slides.size() && going_; ++k) going_ = WriteSlide(k);
        }
        return true;
      }
    }
    if (type == kSlideList && p == layout_.slideListAt && !layout_.slides.empty()) {
      for (const ListText& text : layout_.unplaced) {
        if (going_) going_ = Walk(text.begin, text.end, Scope::kListText);
      }
      return true;
    }
    return type != kSlideList && layout_.IsReplaced(p);
  }

  // A listed slide: the placeholder texts its drawing does not refer to
  // first, then its records with the referred ones in their places.
  bool WriteSlide(std::size_t k) {
    const ListedSlide& slide = layout_.slides[k];
    const std::size_t end = slide.at + kHeaderBytes + Le32(stream_, slide.at + 4);
    std::vector<bool> used(slide.texts.size(), false);
    if (!slide.texts.empty()) {
      const std::vector<bool> referred = Referred(slide, end);
      for (std::size_t t = 0; t < slide.texts.size(); ++t) {
        if (referred[t]) continue;
        used[t] = true;
        if (!Walk(slide.texts[t].begin, slide.texts[t].end, Scope::kListText)) return false;
      }
    }
    return Walk(slide.at, end, Scope::kSlide, k, &used);
  }

  // The placeholder texts a slide's outline references name.
  std::vector<bool> Referred(const ListedSlide& slide, std::size_t end) const {
    std::vector<bool> referred(slide.texts.size(), false);
    for (std::size_t p = slide.at; end - p >= kHeaderBytes;) {
      const std::uint32_t head = Le32(stream_, p);
      const std::uint32_t length = Le32(stream_, p + 4);
      if (length > end - p - kHeaderBytes) break;
      const auto type = static_cast<std::uint16_t>(head >> 16);
      const Bytes body = stream_.subspan(p + kHeaderBytes, length);
      if (IsContainer(KindOf(type), head, body)) {
        p += kHeaderBytes;
        continue;
      }
      if (type == kOutlineTextRefAtom && length >= 4 && Le32(body, 0) < referred.size()) {
        referred[Le32(body, 0)] = true;
      }
      p += kHeaderBytes + length;
    }
    return referred;
  }

  // One text atom; the atoms after it (up to the next text, container or
  // `siblingsEnd`) may mark fields in it.
  void WriteText(bool wide, Bytes body, std::size_t after, std::size_t siblingsEnd) {
    std::array<std::uint32_t, kMaxFields> fields;
    std::size_t fieldCount = 0;
    for (std::size_t q = after; siblingsEnd - q >= kHeaderBytes && fieldCount < kMaxFields;) {
      const std::uint32_t length = Le32(stream_, q + 4);
      if (length > siblingsEnd - q - kHeaderBytes) break;
      const std::uint32_t head = Le32(stream_, q);
      const auto type = static_cast<std::uint16_t>(head >> 16);
      const RecordKind kind = KindOf(type);
      // Fields follow their text inside its text box or slide list entry:
      // the next text, header, slide or container ends the search.
      if (kind == RecordKind::kText || kind == RecordKind::kContainer || kind == RecordKind::kPart ||
          (head & 0xF) == kContainerVersion || type == kTextHeaderAtom || type == kSlidePersistAtom) {
        break;
      }
      if (kind == RecordKind::kField && length >= 4) fields[fieldCount++] = Le32(stream_, q + kHeaderBytes);
      q += kHeaderBytes + length;
    }
    const std::size_t count = wide ? body.size() / 2 : body.size();
    if (fieldCount == 0) {
      if (wide) {
        PutAtom<true>(body);
      } else {
        PutAtom<false>(body);
      }
      return;
    }
    // A field's stand-in (`*`) is no text; a text of nothing else gives no line.
    units_.clear();
    bool text = false;
    for (std::size_t i = 0; i < count; ++i) {
      const char16_t u = wide ? Le16(body, 2 * i) : body[i];
      if (u == u'*' && std::find(fields.begin(), fields.begin() + fieldCount, i) != fields.begin() + fieldCount) {
        continue;
      }
      if (u != u'\r' && u != u'\v' && u != 0 && u != u' ') text = true;
      units_.push_back(u);
    }
    if (text) Put(units_.size(), [this](std::size_t i) -> char32_t { return units_[i]; });
  }

  // Straight into the sink's text while the limit leaves room for the most
  // the atom can give, else through the sink's cut.
  template <bool kWide>
  void PutAtom(Bytes body) {
    const std::size_t bound = 3 * (kWide ? body.size() / 2 : body.size()) + 2;
    if (bound <= sink_.Room()) {
      std::string& out = sink_.Str();
      const std::size_t size = out.size();
      out.resize(size + bound);
      out.resize(static_cast<std::size_t>(EncodeAtom<kWide>(body, out.data() + size) - out.data()));
      return;
    }
    if (scratch_.size() < bound) scratch_.resize(bound);
    const char* const end = EncodeAtom<kWide>(body, scratch_.data());
    sink_.Append(std::string_view(scratch_.data(), static_cast<std::size_t>(end - scratch_.data())));
  }

  template <typename Unit>
  void Put(std::size_t count, Unit unit) {
    const std::size_t bound = 3 * count + 2;
    if (scratch_.size() < bound) scratch_.resize(bound);
    const char* const end = EncodeUnits(count, unit, scratch_.data());
    sink_.Append(std::string_view(scratch_.data(), static_cast<std::size_t>(end - scratch_.data())));
  }

  Bytes stream_;
  const DeckLayout& layout_;
  TextSink& sink_;
  ReadResult& result_;
  bool slidesDone_ = false;
  bool going_ = true;  // false once the slides' walk stopped the text
  std::string scratch_;
  std::u16string units_;
};

bool HasRootStream(const platform::CompoundFile& compound, std::string_view name) {
  const auto names = compound.RootStreamNames();
  return std::any_of(names.begin(), names.end(), [name](const std::u16string& n) {
    if (n.size() != name.size()) return false;
    for (std::size_t i = 0; i < n.size(); ++i) {
      const char16_t x = (n[i] >= u'A' && n[i] <= u'Z') ? static_cast<char16_t>(n[i] + 32) : n[i];
      const char y = (name[i] >= 'A' && name[i] <= 'Z') ? static_cast<char>(name[i] + 32) : name[i];
      if (x != static_cast<unsigned char>(y)) return false;
    }
    return true;
  });
}

}  // namespace

ReadResult ReadPptStream(std::span<const std::uint8_t> stream, std::optional<std::span<const std::uint8_t>> currentUser,
                         std::size_t limit) {
  const DeckLayout layout = LayOutDeck(stream, currentUser);
  TextSink sink(TextEncoding::kUtf8, limit);
  ReadResult result;
  if (layout.known) result.metadata.slides = static_cast<std::int64_t>(layout.slides.size());
  StreamText(stream, layout, sink, result).Read();
  return sink.Finish(std::move(result));
}

ReadResult PowerPointReader::Read(const InputFile& file) {
  if (!platform::CompoundFile::StartsLikeCompoundFile(file.Bytes())) {
    return ReadResult::Failure("not a PowerPoint presentation: no compound file signature");
  }
  CompoundStreamLoader loader;
  const platform::CompoundFile* compound = loader.Compound(file);
  if (!compound) return ReadResult::Failure("damaged compound file: " + loader.LastError());
  const auto stream = loader.StreamView(file, kStreamName);
  if (!stream) {
    if (!HasRootStream(*compound, kStreamName)) {
      return ReadResult::Failure("not a PowerPoint presentation: no \"PowerPoint Document\" stream");
    }
    return ReadResult::Failure("the \"PowerPoint Document\" stream cannot be read: " + loader.LastError());
  }
  const auto currentUser = loader.StreamView(file, kCurrentUserStream);
  ReadResult result = ReadPptStream(*stream, currentUser);
  // The summary's count where it gives one, else the slide list's.
  DocumentMetadata metadata = CompoundFileMetadata(*compound);
  if (!metadata.slides) metadata.slides = result.metadata.slides;
  result.metadata = std::move(metadata);
  return result;
}

}  // namespace scrivo
