/*
 * Finds where a page draws images and how much of the page they cover. FindPageImages joins the
 * page's streams and hands them to an ImageScan, a light tokenizer that follows only the q/Q
 * matrix stack, the last name and the last few numbers. It records a DrawnImage for each image
 * XObject drawn with Do and each inline image, and it descends into form XObjects through the
 * FormLoader. ReadPageBox walks the page and its Parent chain for the box and rotation.
 * ImageCoverage then adds up each image's unit square, mapped by ImageBounds, over that box.
 */
#include "converter/readers/pdf/page_images.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "converter/readers/pdf/document.h"
#include "converter/readers/pdf/fonts.h"
#include "converter/readers/pdf/pdf_value.h"
#include "converter/readers/pdf/text_limits.h"
#include "converter/readers/pdf/tokens.h"

namespace scrivo::pdf {
namespace {

// Form runs while looking for a page's images, against forms that multiply.
constexpr std::size_t kMaxFormRuns = 1024;
// Images kept per page; a page of more draws is no scan.
constexpr std::size_t kMaxImages = 4096;
// Inline image data kept.
constexpr std::size_t kMaxInlineBytes = std::size_t{64} << 20;

bool IsOperandChar(char c) { return IsRegular(static_cast<unsigned char>(c)); }

// One scan per page: out_ is shared by nested form runs, so the image cap, formRuns_ and active_
// all count across the page's whole form tree.
class ImageScan {
 public:
  ImageScan(PdfDocument& doc, const FormLoader& forms, std::vector<DrawnImage>& out)
      : doc_(doc), forms_(forms), out_(out) {}

  void Run(std::string_view d, const ResourceSet* res, Matrix ctm, int depth) {
    std::vector<Matrix> saved;
    std::vector<float> numbers;
    std::string name;
    std::size_t p = 0;
    // Stops once kMaxImages are recorded, also from inside a form, because out_ is the caller's
    // vector.
    while (p < d.size() && out_.size() < kMaxImages) {
      const char c = d[p];
      if (IsSpace(static_cast<unsigned char>(c))) {
        ++p;
      } else if (c == '%') {
        while (p < d.size() && d[p] != '\r' && d[p] != '\n') ++p;
      } else if (c == '(') {
        p = SkipLiteral(d, p + 1);
      } else if (c == '<' && p + 1 < d.size() && d[p + 1] == '<') {
        // Only the two bytes are skipped, so the dictionary's names and numbers are read as
        // ordinary tokens; its closing ">>" falls to the stray-byte branch.
        p += 2;  // inline dictionaries hold names and numbers only: read on as tokens
      } else if (c == '<') {
        // A hex string runs to its first '>'; an unterminated one ends the scan.
        const std::size_t end = d.find('>', p);
        p = end == std::string_view::npos ? d.size() : end + 1;
      } else if (c == '/') {
        const std::size_t start = p++;
        while (p < d.size() && IsOperandChar(d[p])) ++p;
        // The name keeps its slash and is never cleared by operators, so Do uses the most recent
        // name before it.
        name.assign(d.substr(start, p - start));
      } else if (IsDigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.') {
        const std::size_t start = p;
        while (p < d.size() && (IsDigit(static_cast<unsigned char>(d[p])) || d[p] == '-' || d[p] == '+' || d[p] == '.')) ++p;
        // At most 32 characters reach strtof, which stops at the first byte that cannot continue a
        // number: "1-2" reads as 1.
        const std::string text(d.substr(start, std::min<std::size_t>(p - start, 32)));
        float v = std::strtof(text.c_str(), nullptr);
        if (!std::isfinite(v)) v = 0;
        numbers.push_back(v);
        // Only the last six numbers are kept, so cm sees the six operands just before it.
        if (numbers.size() > 6) numbers.erase(numbers.begin());
      } else if (IsOperandChar(c)) {
        const std::size_t start = p;
        while (p < d.size() && IsOperandChar(d[p])) ++p;
        const std::string_view op = d.substr(start, p - start);
        if (op == "q") {
          // Past kMaxSavedStates a q saves nothing; a Q with nothing saved leaves ctm unchanged.
          if (saved.size() < text_limits::kMaxSavedStates) saved.push_back(ctm);
        } else if (op == "Q") {
          if (!saved.empty()) {
            ctm = saved.back();
            saved.pop_back();
          }
        } else if (op == "cm" && numbers.size() == 6) {
          // The operands pass in a b c d e f order, with the new matrix first and the current one
          // second.
          ctm = Multiply({numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], numbers[5]}, ctm);
        } else if (op == "Do") {
          Draw(name, res, ctm, depth);
        } else if (op == "BI") {
          // InlineImage returns the position after EI, or the end of the content when none is
          // found.
          p = InlineImage(d, p, ctm);
        }
        // Every operator consumes the numbers before it, so none leak into a later cm.
        numbers.clear();
      } else {
        ++p;  // [ ] { } > and stray bytes
      }
    }
  }

 private:
  // p is just past the opening '('. Nested parentheses balance, and a backslash skips the next
  // byte. The result is just past the closing ')', or d.size() when unterminated; the min covers a
  // backslash at the last byte.
  static std::size_t SkipLiteral(std::string_view d, std::size_t p) {
    int depth = 1;
    while (p < d.size()) {
      const char c = d[p++];
      if (c == '\\') {
        ++p;
      } else if (c == '(') {
        ++depth;
      } else if (c == ')' && --depth == 0) {
        break;
      }
    }
    return std::min(p, d.size());
  }

  void Draw(const std::string& name, const ResourceSet* res, const Matrix& ctm, int depth) {
    if (!res) return;
    const std::int32_t n = res->FindXObject(name);
    // 0 means the name is not among the resources' XObjects.
    if (n == 0) return;
    PdfObject* obj = doc_.LoadObjectUndecoded(n);
    if (!obj || obj->type != kStream) return;
    const Token subtype = ValueOfKey(obj->body, "/Subtype");
    if (subtype.kind == kName && subtype.text == "/Image") {
      DrawnImage image;
      image.object = n;
      image.ctm = ctm;
      out_.push_back(std::move(image));
      return;
    }
    // A form is not run without a loader, past the depth or run budget, or when it is already on
    // the current chain (a form that draws itself).
    if (!forms_ || depth >= static_cast<int>(text_limits::kMaxFormDepth) || formRuns_ >= kMaxFormRuns ||
        std::find(active_.begin(), active_.end(), n) != active_.end()) {
      return;
    }
    FormXObject form;
    if (!forms_(n, form)) return;
    ++formRuns_;
    active_.push_back(n);
    // The form's own resources win, else the caller's apply. ctm is a copy and each Run starts an
    // empty q stack, so q/Q inside the form cannot change the caller's matrix.
    Run(form.data, form.resources ? form.resources.get() : res, Multiply(form.matrix, ctm), depth + 1);
    // Popping lets the same form be drawn again elsewhere on the page; only repeats along one
    // chain are refused.
    active_.pop_back();
  }

  // From just after "BI": the dictionary up to "ID", one white-space byte,
  // then the data up to an "EI" that stands alone.
  std::size_t InlineImage(std::string_view d, std::size_t p, const Matrix& ctm) {
    std::size_t id = std::string_view::npos;
    for (std::size_t q = p; q + 1 < d.size(); ++q) {
      // "ID" counts only after white space and before a non-regular byte, so a name such as /XID
      // is not taken for it.
      if (d[q] == 'I' && d[q + 1] == 'D' && IsSpace(static_cast<unsigned char>(d[q - 1])) &&
          (q + 2 >= d.size() || !IsOperandChar(d[q + 2]))) {
        id = q;
        break;
      }
    }
    if (id == std::string_view::npos) return d.size();
    // Skips "ID" and the single white-space byte after it.
    const std::size_t dataStart = std::min(id + 3, d.size());
    std::size_t end = d.size(), next = d.size();
    for (std::size_t q = dataStart; q + 2 <= d.size(); ++q) {
      if (d[q] == 'E' && d[q + 1] == 'I' && q > dataStart && IsSpace(static_cast<unsigned char>(d[q - 1])) &&
          (q + 2 >= d.size() || !IsOperandChar(d[q + 2]))) {
        // end drops the white-space byte before EI. With no EI found, the data runs to the end of
        // the content and so does next.
        end = q - 1;
        next = q + 2;
        break;
      }
    }
    DrawnImage image;
    image.inlineDict.assign(d.substr(p, id - p));
    // object stays 0; the dictionary is the raw text between BI and ID.
    image.inlineData.assign(d.substr(dataStart, std::min(end - dataStart, kMaxInlineBytes)));
    image.ctm = ctm;
    out_.push_back(std::move(image));
    return next;
  }

  PdfDocument& doc_;
  const FormLoader& forms_;
  std::vector<DrawnImage>& out_;
  std::vector<std::int32_t> active_;
  std::size_t formRuns_ = 0;
};

// The four numbers of a rectangle value, ordered; false when it is none.
bool ReadBox(const PdfValue& v, PageBox& box) {
  if (v.kind != PdfValue::kArray || v.items.size() != 4) return false;
  float n[4];
  for (int i = 0; i < 4; ++i) {
    if (v.items[static_cast<std::size_t>(i)].kind != PdfValue::kNumber) return false;
    n[i] = static_cast<float>(v.items[static_cast<std::size_t>(i)].number);
    if (!std::isfinite(n[i])) return false;
  }
  // Corners are ordered either way round: [612 792 0 0] gives x0 0, y0 0, x1 612, y1 792.
  box = {std::min(n[0], n[2]), std::min(n[1], n[3]), std::max(n[0], n[2]), std::max(n[1], n[3])};
  // A box of zero area, such as [0 0 0 792], counts as none, so an ancestor's value is tried.
  return box.Area() > 0;
}

}  // namespace

std::vector<DrawnImage> FindPageImages(PdfDocument& doc, const std::vector<std::string_view>& contents,
                                       const ResourceSet* resources, const FormLoader& forms) {
  std::vector<DrawnImage> images;
  ImageScan scan(doc, forms, images);
  // The streams of a page are one content: the graphics state runs on.
  std::string joined;
  for (const std::string_view c : contents) {
    joined += c;
    // The newline keeps the last token of one stream from fusing with the first of the next.
    joined += '\n';
  }
  scan.Run(joined, resources, Matrix{}, 0);
  return images;
}

PageBox ReadPageBox(PdfDocument& doc, std::int32_t pageObject, int& quarterTurns) {
  PageBox media, crop;
  bool haveMedia = false, haveCrop = false, haveRotate = false;
  int rotate = 0;
  std::int32_t n = pageObject;
  // The page, then its parents, for inherited keys.
  for (int depth = 0; n > 0 && depth < 64; ++depth) {
    const std::string_view body = doc.DictionaryText(n);
    if (body.empty()) break;
    const PdfValue dict = ParseDictionaryBody(body);
    if (!haveCrop) haveCrop = ReadBox(Resolve(doc, dict.Get("CropBox")), crop);
    if (!haveMedia) haveMedia = ReadBox(Resolve(doc, dict.Get("MediaBox")), media);
    const PdfValue r = Resolve(doc, dict.Get("Rotate"));
    if (!haveRotate && r.kind == PdfValue::kNumber) {
      rotate = static_cast<int>(r.number);
      haveRotate = true;
    }
    const PdfValue& parent = dict.Get("Parent");
    n = parent.kind == PdfValue::kRef && parent.ref != n ? parent.ref : 0;
  }
  // Normalizes to 0..3 quarter turns: -90 gives 3, 450 gives 1, and 100 truncates to 1.
  quarterTurns = ((rotate / 90) % 4 + 4) % 4;
  if (haveCrop && haveMedia) {
    // The crop box counts as far as it lies on the media box.
    crop = {std::max(crop.x0, media.x0), std::max(crop.y0, media.y0), std::min(crop.x1, media.x1),
            std::min(crop.y1, media.y1)};
    if (crop.x1 > crop.x0 && crop.y1 > crop.y0) return crop;
  }
  if (haveCrop) return crop;
  if (haveMedia) return media;
  // PageBox's defaults are 612 by 792.
  return PageBox{};
}

// An image fills the unit square, so its corners are (e,f), (e+a,f+b), (e+c,f+d) and
// (e+a+c,f+b+d). For a=200, d=100, e=50 and f=60 the result is 50..250 by 60..160.
PageBox ImageBounds(const Matrix& m) {
  const float xs[4] = {m.e, m.e + m.a, m.e + m.c, m.e + m.a + m.c};
  const float ys[4] = {m.f, m.f + m.b, m.f + m.d, m.f + m.b + m.d};
  return {*std::min_element(xs, xs + 4), *std::min_element(ys, ys + 4), *std::max_element(xs, xs + 4),
          *std::max_element(ys, ys + 4)};
}

float ImageCoverage(const std::vector<DrawnImage>& images, const PageBox& box) {
  const float area = box.Area();
  // The negated test also rejects a NaN area.
  if (!(area > 0)) return 0;
  double covered = 0;
  for (const DrawnImage& image : images) {
    const PageBox b = ImageBounds(image.ctm);
    const float w = std::min(b.x1, box.x1) - std::max(b.x0, box.x0);
    const float h = std::min(b.y1, box.y1) - std::max(b.y0, box.y0);
    if (w > 0 && h > 0 && std::isfinite(w) && std::isfinite(h)) covered += static_cast<double>(w) * h;
  }
  // Overlapping images count twice, which is why the sum is capped at 1.
  return static_cast<float>(std::min(1.0, covered / area));
}

}  // namespace scrivo::pdf
