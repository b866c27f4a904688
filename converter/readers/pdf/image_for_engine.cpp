/*
 * Turns one image drawn on a PDF page into bytes an OCR engine can read. The image dictionary,
 * whether of a stream object or an inline image, gives the size, colour space, decode array and
 * filters. The filters then run in order under byte caps, and the samples are made into a PNM
 * image by SamplesToPnm. JPEG and JPEG 2000 data are passed on still encoded once their header
 * size is checked, fax data is wrapped by WrapFaxData, and JBIG2 data is decoded by running
 * jbig2dec. An image that is handed on charges its pixels against the document-wide budget the
 * caller passes in. A refused image carries its reason in the result's why text.
 */
#include "converter/readers/pdf/image_for_engine.h"

#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <string>

#include "converter/ocr/image_kind.h"
#include "converter/ocr/ocr_limits.h"
#include "converter/ocr/tiff_writer.h"
#include "converter/readers/pdf/document.h"
#include "converter/readers/pdf/image_filters.h"
#include "converter/readers/pdf/image_pixels.h"
#include "converter/readers/pdf/pdf_value.h"
#include "converter/readers/pdf/stream_filters.h"
#include "platform/process/program_run.h"
#include "platform/process/program_search.h"

namespace scrivo::pdf {
namespace {

namespace ocr_limits = scrivo::ocr::limits;

// Names an inline image may abbreviate.
std::string FullName(const std::string& name) {
  // Inline images may use these short names. Any name not in the table is returned unchanged, so
  // full names pass straight through.
  static constexpr std::pair<std::string_view, std::string_view> kNames[] = {
      {"AHx", "ASCIIHexDecode"}, {"A85", "ASCII85Decode"}, {"LZW", "LZWDecode"}, {"Fl", "FlateDecode"},
      {"RL", "RunLengthDecode"}, {"CCF", "CCITTFaxDecode"}, {"DCT", "DCTDecode"}, {"G", "DeviceGray"},
      {"RGB", "DeviceRGB"}, {"CMYK", "DeviceCMYK"}, {"I", "Indexed"}};
  for (const auto& [abbreviation, full] : kNames) {
    if (name == abbreviation) return std::string(full);
  }
  return name;
}

// The full key wins. The abbreviation is tried only when the full key is absent (null), and an
// empty abbreviation means there is no fallback.
const PdfValue& Key(const PdfValue& dict, std::string_view full, std::string_view abbreviation) {
  const PdfValue& v = dict.Get(full);
  return v.kind != PdfValue::kNull || abbreviation.empty() ? v : dict.Get(abbreviation);
}

// Resolves a reference first. A bool is read from its number field, so /ImageMask true counts as
// nonzero. Any other kind gives the fallback.
double Number(PdfDocument& doc, const PdfValue& v, double fallback) {
  const PdfValue r = Resolve(doc, v);
  return r.kind == PdfValue::kNumber || r.kind == PdfValue::kBool ? r.number : fallback;
}

struct Colour {
  ColourKind kind = ColourKind::kGray;
  // Components stay 0 for any space not recognised here, which later makes the count be guessed
  // from the sample data.
  int components = 0;  // 0: not known (a named resource): guessed from the data
};

Colour SimpleColour(PdfDocument& doc, const PdfValue& v, int depth);

// The profile's /N picks gray, RGB or CMYK by component count. Any other count gives 0 components.
Colour IccColour(PdfDocument& doc, const PdfValue& stream) {
  const PdfValue dict = Resolve(doc, stream);
  const int n = static_cast<int>(Number(doc, dict.Get("N"), 0));
  if (n == 1) return {ColourKind::kGray, 1};
  if (n == 3) return {ColourKind::kRgb, 3};
  if (n == 4) return {ColourKind::kCmyk, 4};
  return {};
}

// Arrays recurse only for a Device family written inside an array, and depth above 4 ends the
// walk. Unknown spaces, named resources among them, come back with 0 components.
Colour SimpleColour(PdfDocument& doc, const PdfValue& raw, int depth) {
  const PdfValue v = Resolve(doc, raw);
  if (v.kind == PdfValue::kName) {
    const std::string name = FullName(v.text);
    if (name == "DeviceGray" || name == "CalGray") return {ColourKind::kGray, 1};
    if (name == "DeviceRGB" || name == "CalRGB") return {ColourKind::kRgb, 3};
    if (name == "DeviceCMYK") return {ColourKind::kCmyk, 4};
    return {};
  }
  if (v.kind != PdfValue::kArray || v.items.empty() || depth > 4) return {};
  const std::string family = FullName(v.items[0].text);
  if (family == "ICCBased" && v.items.size() > 1) return IccColour(doc, v.items[1]);
  if (family == "CalGray") return {ColourKind::kGray, 1};
  if (family == "CalRGB") return {ColourKind::kRgb, 3};
  if (family == "Lab") return {ColourKind::kLab, 3};
  if (family == "Separation") return {ColourKind::kTint, 1};
  // DeviceN has one component per colorant name. An empty or unresolvable name list still counts
  // as one component.
  if (family == "DeviceN" && v.items.size() > 1) {
    const PdfValue names = Resolve(doc, v.items[1]);
    return {ColourKind::kTint, std::max<int>(1, static_cast<int>(names.items.size()))};
  }
  // [/DeviceRGB] and the like are read again as the bare name, one level deeper.
  if (family == "DeviceGray" || family == "DeviceRGB" || family == "DeviceCMYK") {
    PdfValue name;
    name.kind = PdfValue::kName;
    name.text = family;
    return SimpleColour(doc, name, depth + 1);
  }
  return {};
}

// The colour of an image into `format` (components, kind, an indexed table).
void ReadColour(PdfDocument& doc, const PdfValue& raw, PixelFormat& format) {
  const PdfValue v = Resolve(doc, raw);
  // An Indexed space needs four items: the family, base, hival and lookup. Indexed samples are
  // always one component.
  if (v.kind == PdfValue::kArray && v.items.size() >= 4 && FullName(v.items[0].text) == "Indexed") {
    const Colour base = SimpleColour(doc, v.items[1], 1);
    format.colour = ColourKind::kIndexed;
    format.components = 1;
    format.base = base.kind;
    // A base whose component count is unknown is taken as three components.
    format.baseComponents = base.components > 0 ? base.components : 3;
    format.hival = static_cast<int>(Number(doc, v.items[2], 0));
    const PdfValue& table = v.items[3];
    if (table.kind == PdfValue::kString) {
      format.lookup = table.text;
    } else if (table.kind == PdfValue::kRef) {
      if (PdfObject* obj = doc.LoadObject(table.ref); obj && obj->type == kStream) {
        // A lookup stream is cut to 1024 bytes: 256 entries of at most four components each.
        format.lookup = std::string(obj->StreamData().substr(0, std::size_t{256} * 4));
      } else if (obj && obj->type == kString) {
        format.lookup = ParseValue(obj->body).text;
      }
    }
    return;
  }
  const Colour colour = SimpleColour(doc, v, 0);
  format.colour = colour.kind;
  format.components = colour.components;
}

// /Filter and /DecodeParms may be one value or an array. Either becomes a list of pointers into v,
// and null becomes an empty list.
std::vector<const PdfValue*> AsList(const PdfValue& v) {
  std::vector<const PdfValue*> list;
  if (v.kind == PdfValue::kArray) {
    for (const PdfValue& item : v.items) list.push_back(&item);
  } else if (v.kind != PdfValue::kNull) {
    list.push_back(&v);
  }
  return list;
}

// Without a parameter dictionary, predictor 1 means no prediction. Missing keys take one colour, 8
// bits and one column.
PredictorParams Predictor(PdfDocument& doc, const PdfValue& parms) {
  PredictorParams p;
  if (parms.kind != PdfValue::kDict) return p;
  p.predictor = static_cast<int>(Number(doc, parms.Get("Predictor"), 1));
  p.colors = static_cast<int>(Number(doc, parms.Get("Colors"), 1));
  p.bitsPerComponent = static_cast<int>(Number(doc, parms.Get("BitsPerComponent"), 8));
  p.columns = static_cast<int>(Number(doc, parms.Get("Columns"), 1));
  return p;
}

std::vector<std::uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

// A file of ours for jbig2dec, removed when done.
class TempFile {
 public:
  // mkstemp fills in the X's with a unique name. If creation fails or the write comes up short,
  // the partial file is removed and the path left empty, which callers test for.
  explicit TempFile(std::string_view data) {
    const char* dir = std::getenv("TMPDIR");
    path_ = std::string(dir && *dir == '/' ? dir : "/tmp") + "/scrivo-jbig2-XXXXXX";
    const int fd = ::mkstemp(path_.data());
    if (fd < 0) {
      path_.clear();
      return;
    }
    std::size_t done = 0;
    // write may take fewer bytes than asked, so the loop continues from where it stopped. Zero or
    // an error ends the loop.
    while (done < data.size()) {
      const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (done != data.size()) {
      ::unlink(path_.c_str());
      path_.clear();
    }
  }
  ~TempFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Writes the page data, and the /JBIG2Globals stream when one is named, to temporary files. The
// globals go before the page on jbig2dec's command line. The program's output becomes the result
// bytes. A missing program, a failed run, a run over 60 seconds or empty output each give a reason
// instead of bytes.
ocr::PageImage Jbig2(PdfDocument& doc, std::string_view data, const PdfValue& parms) {
  ocr::PageImage result;
  const auto program = platform::FindProgram("jbig2dec", platform::ThisProgramDir());
  if (!program) {
    result.why = "not read: a JBIG2 image, and jbig2dec is not installed (install jbig2dec)";
    return result;
  }
  std::string globals;
  if (parms.kind == PdfValue::kDict) {
    const PdfValue& g = parms.Get("JBIG2Globals");
    if (g.kind == PdfValue::kRef) {
      if (PdfObject* obj = doc.LoadObject(g.ref); obj && obj->type == kStream) globals = std::string(obj->StreamData());
    }
  }
  TempFile page(data);
  std::optional<TempFile> global;
  if (!globals.empty()) global.emplace(globals);
  // Either temporary file failing to be written stops the read, because jbig2dec needs both.
  if (page.path().empty() || (global && global->path().empty())) {
    result.why = "not read: no room for the JBIG2 image's temporary file";
    return result;
  }
  platform::ProgramRun run;
  run.words = {*program, "-e", "-q", "-t", "pbm", "-M", std::to_string(ocr_limits::kMaxImageBytes), "-o", "-"};
  if (global) run.words.push_back(global->path());
  run.words.push_back(page.path());
  run.timeLimit = std::chrono::seconds(60);
  // Output is held to the same byte limit as decoded samples.
  run.maxOutputBytes = ocr_limits::kMaxImageBytes;
  platform::ProgramOutcome outcome = platform::RunProgram(run);
  if (!outcome.Succeeded() || outcome.output.empty()) {
    result.why = "not read: jbig2dec " + outcome.Describe(run.timeLimit) + " on its JBIG2 image";
    return result;
  }
  result.bytes = Bytes(outcome.output);
  return result;
}

// The size an encoded image's own header claims, checked like the dictionary's.
std::string CheckEncodedSize(std::span<const std::uint8_t> bytes, std::uint64_t& pixelsLeft) {
  // On success the pixels are deducted from the budget and an empty string is returned. On refusal
  // the budget is left unchanged and the reason is returned.
  const ocr::ImageKind kind = ocr::RecogniseImage(bytes);
  const auto size = ocr::ReadImageSize(kind, bytes);
  if (!size) return "not read: the " + std::string(ocr::ImageKindName(kind)) + " image states no size";
  if (size->Pixels() > ocr_limits::kMaxPagePixels) {
    return "not read: its image claims " + std::to_string(size->width) + " x " + std::to_string(size->height) +
           " pixels, more than the OCR limit of a page";
  }
  if (size->Pixels() > pixelsLeft) return "not read: the document's OCR pixel budget is spent";
  pixelsLeft -= size->Pixels();
  return {};
}

}  // namespace

// The matrix's second column (c, d) is where the image's up vector lands in page space. Each page
// quarter turn maps (x, y) to (y, -x). For example, c = 0, d = -5 with no page turn gives a
// negative dominant uy, so the result is 2.
int UprightTurns(const Matrix& m, int pageTurns) {
  // Where the image's top points on the page, then on the page as shown.
  float ux = m.c, uy = m.d;
  // The double modulo brings negative turn counts into 0..3, so -1 becomes 3.
  for (int i = 0; i < ((pageTurns % 4) + 4) % 4; ++i) {
    const float x = ux;
    ux = uy;
    uy = -x;
  }
  // A degenerate or non-finite matrix gives no turn.
  if (!std::isfinite(ux) || !std::isfinite(uy) || (ux == 0 && uy == 0)) return 0;
  // Up: none; left: the image is shown turned anticlockwise (three clockwise
  // turns); down: two; right: one.
  if (std::fabs(uy) >= std::fabs(ux)) return uy >= 0 ? 0 : 2;
  return ux < 0 ? 3 : 1;
}

// quarterTurns is used only by SamplesToPnm. pixelsLeft is reduced only on paths that hand an
// image on, and each of those first checks that the image fits the budget.
ocr::PageImage ImageForEngine(PdfDocument& doc, const DrawnImage& image, int quarterTurns, std::uint64_t& pixelsLeft) {
  ocr::PageImage result;
  PdfValue dict;
  std::string_view data;
  bool filtered = true;  // the filters are still to be applied
  if (image.object != 0) {
    PdfObject* obj = doc.LoadObjectUndecoded(image.object);
    if (!obj || obj->type != kStream) {
      result.why = "not read: its image is missing";
      return result;
    }
    dict = ParseDictionaryBody(obj->body);
    // Bytes still to be decoded are read through the dictionary's filters. An object the stream
    // decoder already decoded in full is used as is, with its filters skipped.
    if (obj->decodePending || obj->raw.data() != nullptr) {
      data = obj->raw;
    } else if (obj->decoded) {
      // Already decoded in full by the stream decoder.
      data = *obj->decoded;
      filtered = false;
    }
  } else {
    dict = ParseDictionaryBody(image.inlineDict);
    data = image.inlineData;
  }
  PixelFormat format;
  const double width = Number(doc, Key(dict, "Width", "W"), 0);
  const double height = Number(doc, Key(dict, "Height", "H"), 0);
  // The negated test also rejects NaN. The 4e9 bound keeps both sides within uint32.
  if (!(width >= 1 && height >= 1 && width <= 4e9 && height <= 4e9)) {
    result.why = "not read: its image states no size";
    return result;
  }
  format.width = static_cast<std::uint32_t>(width);
  format.height = static_cast<std::uint32_t>(height);
  const std::uint64_t pixels = std::uint64_t{format.width} * format.height;
  // An image too small for any text line gives an empty result with no reason.
  if (format.width < ocr_limits::kMinSide || format.height < ocr_limits::kMinSide) return result;  // no line fits
  if (pixels > ocr_limits::kMaxPagePixels) {
    result.why = "not read: its image claims " + std::to_string(format.width) + " x " + std::to_string(format.height) +
                 " pixels, more than the OCR limit of a page";
    return result;
  }
  if (pixels > pixelsLeft) {
    result.why = "not read: the document's OCR pixel budget is spent";
    return result;
  }
  format.imageMask = Number(doc, Key(dict, "ImageMask", "IM"), 0) != 0;
  // An image mask is always one bit per sample and has no colour space.
  format.bitsPerComponent = format.imageMask ? 1 : static_cast<int>(Number(doc, Key(dict, "BitsPerComponent", "BPC"), 8));
  if (!format.imageMask) ReadColour(doc, Key(dict, "ColorSpace", "CS"), format);
  const PdfValue decode = Resolve(doc, Key(dict, "Decode", "D"));
  for (const PdfValue& d : decode.items) format.decode.push_back(static_cast<float>(d.number));

  const PdfValue filterValue = Resolve(doc, Key(dict, "Filter", "F"));
  const PdfValue parmsValue = Resolve(doc, Key(dict, "DecodeParms", "DP"));
  // Already-decoded data gets an empty filter list, but its parameters are still read.
  const std::vector<const PdfValue*> filters = filtered ? AsList(filterValue) : std::vector<const PdfValue*>{};
  const std::vector<const PdfValue*> parms = AsList(parmsValue);

  std::string current(data);
  bool damaged = false;
  // Samples need no more than this (predictor bytes and slack included);
  // data beyond is a decompression bomb's and is never made.
  const std::uint64_t components = static_cast<std::uint64_t>(std::max(format.components, 4));
  const std::uint64_t sampleCap = std::min<std::uint64_t>(
      ocr_limits::kMaxImageBytes, (std::uint64_t{format.width} * components * 16 / 8 + 2) * format.height + 4096);
  for (std::size_t i = 0; i < filters.size(); ++i) {
    const std::string name = FullName(filters[i]->text);
    PdfValue parm = i < parms.size() ? Resolve(doc, *parms[i]) : PdfValue{};
    const bool last = i + 1 == filters.size();
    // JPEG and JPEG 2000 are handed on encoded, and any later filters are dropped. Their size
    // comes from the image's own header. When the data is both cut short and followed by filters,
    // the second note replaces the first.
    if (name == "DCTDecode" || name == "JPXDecode") {
      result.bytes = Bytes(current);
      if (std::string why = CheckEncodedSize(result.bytes, pixelsLeft); !why.empty()) {
        result.bytes.clear();
        result.why = why;
        return result;
      }
      if (name == "DCTDecode" && !ocr::JpegIsComplete(result.bytes)) {
        result.note = "its JPEG image is cut short: read as far as it goes";
      }
      if (!last) result.note = "its image has filters after " + name + ": read without them";
      return result;
    }
    if (name == "CCITTFaxDecode") {
      // Missing parameters default to K 0, 1728 columns, and rows equal to the image height.
      const int k = static_cast<int>(Number(doc, parm.Get("K"), 0));
      const auto columns = static_cast<std::uint32_t>(Number(doc, parm.Get("Columns"), 1728));
      const auto rows = static_cast<std::uint32_t>(Number(doc, parm.Get("Rows"), format.height));
      const bool blackIs1 = Number(doc, parm.Get("BlackIs1"), 0) != 0;
      // A Decode array of [1 0] swaps black and white, so together with BlackIs1 the two cancel
      // out.
      const bool decodeInverted = format.decode.size() >= 2 && format.decode[0] > format.decode[1];
      if (std::uint64_t{columns} * rows > ocr_limits::kMaxPagePixels || columns == 0 || rows == 0) {
        result.why = "not read: its fax image states a size out of bounds";
        return result;
      }
      // The dictionary's pixel count is charged here, not columns times rows. That count was
      // already checked against the budget above.
      pixelsLeft -= pixels;
      result.bytes = ocr::WrapFaxData(std::span(reinterpret_cast<const std::uint8_t*>(current.data()), current.size()),
                                      columns, rows, k, blackIs1 != decodeInverted);
      return result;
    }
    if (name == "JBIG2Decode") {
      pixelsLeft -= pixels;
      return Jbig2(doc, current, parm);
    }
    FilterOutput out;
    // Filters before the last may produce up to the OCR byte limit. Only the last filter is held
    // to the sample cap.
    const std::size_t cap = static_cast<std::size_t>(last ? sampleCap : ocr_limits::kMaxImageBytes);
    if (name == "FlateDecode" || name == "LZWDecode") {
      out = name == "FlateDecode" ? InflateImageData(current, cap)
                                  : ImageLzwDecode(current, Number(doc, parm.Get("EarlyChange"), 1) != 0, cap);
      const PredictorParams predictor = Predictor(doc, parm);
      // Predictors are undone only after Flate or LZW. A predictor that cannot be undone ends the
      // read.
      if (predictor.predictor >= 2) {
        std::optional<std::string> undone = UndoPredictor(out.data, predictor);
        if (!undone) {
          result.why = "not read: its image's predictor is out of range";
          return result;
        }
        out.data = std::move(*undone);
      }
    } else if (name == "RunLengthDecode") {
      out = ImageRunLengthDecode(current, cap);
    } else if (name == "ASCIIHexDecode") {
      out = AsciiHexDecode(current, cap);
    } else if (name == "ASCII85Decode") {
      // ASCII85 runs with no cap. On failure the output is left empty and marked damaged.
      std::optional<std::string> decoded = Ascii85Decode(current);
      out.damaged = !decoded;
      if (decoded) out.data = std::move(*decoded);
    } else {
      result.why = "not read: its image has the filter " + name + ", which is not read";
      return result;
    }
    damaged = damaged || out.damaged;
    current = std::move(out.data);
  }
  // Samples: a colour space that names a resource is guessed from the data.
  if (format.components == 0) {
    const std::uint64_t bitsPerRow =
        std::uint64_t{format.width} * static_cast<std::uint64_t>(std::max(format.bitsPerComponent, 1));
    const std::uint64_t perComponent = (bitsPerRow + 7) / 8 * format.height;
    const std::uint64_t guess = perComponent > 0 ? current.size() / perComponent : 1;
    format.components = guess >= 4 ? 4 : guess == 3 ? 3 : 1;
    format.colour = format.components == 4 ? ColourKind::kCmyk : format.components == 3 ? ColourKind::kRgb : ColourKind::kGray;
  }
  // The output size is checked against the byte limit before any conversion. It counts one byte
  // per pixel for gray or masks and three otherwise.
  const std::uint64_t outBytes = pixels * (format.colour == ColourKind::kGray || format.imageMask ? 1 : 3);
  if (outBytes > ocr_limits::kMaxImageBytes) {
    result.why = "not read: its image is too large to decode for OCR";
    return result;
  }
  pixelsLeft -= pixels;
  // A failed conversion is reported as an unread bit depth.
  std::optional<std::vector<std::uint8_t>> pnm = SamplesToPnm(format, current, quarterTurns);
  if (!pnm) {
    result.why = "not read: its image has " + std::to_string(format.bitsPerComponent) + " bits per sample, which is not read";
    return result;
  }
  result.bytes = std::move(*pnm);
  // Short or damaged data still yields an image. The note tells the reader that rows may be
  // missing.
  if (damaged || current.size() < format.RowBytes() * format.height) {
    result.note = "its image data is damaged or cut short: read as far as it goes";
  }
  return result;
}

}  // namespace scrivo::pdf
