/*
 * Turns image files into text through OCR. Read recognises the kind, finds an engine, then builds
 * one PageJob per page: each TIFF directory up to kMaxPages, or else the single image. Each job's
 * prepare lambda checks the page size against the per-page limit and the shared pixelsLeft budget,
 * and yields the bytes the engine gets. RecognisePages runs the jobs. Pages read add their text
 * and number to an OcrReport, failures are recorded as lost, and the report is applied to the
 * result.
 */
#include "converter/readers/image/image_reader.h"

#include "converter/ocr/image_kind.h"
#include "converter/ocr/ocr_engine.h"
#include "converter/ocr/ocr_limits.h"
#include "converter/ocr/ocr_report.h"
#include "converter/ocr/page_batch.h"
#include "converter/ocr/page_list.h"
#include "converter/readers/image/tiff_pages.h"

namespace scrivo::image {
namespace {

namespace limits = ocr::limits;

// The size check every page passes before the engine sees it; empty when it may go.
std::string SizeCheck(const ocr::ImageSize& size, std::uint64_t& pixelsLeft) {
  // A page over the per-page limit is refused before the budget is touched, so it costs the
  // document nothing.
  if (size.Pixels() > limits::kMaxPagePixels) {
    return "not read: it claims " + std::to_string(size.width) + " x " + std::to_string(size.height) +
           " pixels, more than the OCR limit of a page";
  }
  // Each accepted page subtracts its pixels. With 100 left, a page of 60 passes and leaves 40; a
  // following page of 50 is then refused.
  if (size.Pixels() > pixelsLeft) return "not read: the document's OCR pixel budget is spent";
  pixelsLeft -= size.Pixels();
  return {};
}

// A page with either side under kMinSide gets neither bytes nor a reason from its prepare lambda.
bool TooSmall(const ocr::ImageSize& size) { return size.width < limits::kMinSide || size.height < limits::kMinSide; }

}  // namespace

bool IsImageFile(std::span<const std::uint8_t> bytes) {
  const ocr::ImageKind kind = ocr::RecogniseImage(bytes);
  // PNM is recognised but not taken by this reader.
  return kind != ocr::ImageKind::kUnknown && kind != ocr::ImageKind::kPnm;
}

ReadResult ImageReader::Read(const InputFile& file, const OcrSettings& settings,
                             const std::function<void(std::string_view)>& progress) {
  const auto bytes = file.Bytes();
  const ocr::ImageKind kind = ocr::RecogniseImage(bytes);
  if (!IsImageFile(bytes)) return ReadResult::Failure("not an image file (JPEG, PNG, TIFF, BMP, GIF or WebP)");
  const std::string name(ocr::ImageKindName(kind));
  // With OCR turned off, the failure still names the image kind.
  if (settings.mode == OcrMode::kNever) return ReadResult::Failure("a " + name + " image: not read (--ocr=never)");
  std::string why;
  const std::shared_ptr<const ocr::OcrEngine> engine = ocr::OcrEngine::Find(settings, why);
  if (!engine) return ReadResult::Failure("a " + name + " image: not read: " + why);

  ocr::OcrReport report;
  report.languages = engine->languages();
  // Missing languages are only notes; reading goes on with those installed.
  for (const std::string& missing : engine->missing()) report.Note("OCR language " + missing + " is not installed");
  std::uint64_t pixelsLeft = limits::kMaxDocumentPixels;
  std::vector<ocr::PageJob> jobs;
  TiffPages tiff;
  if (kind == ocr::ImageKind::kTiff) {
    tiff = ReadTiffPages(bytes);
    // A TIFF with no page fails, giving why its chain stopped, or "no page".
    if (tiff.pages.empty()) return ReadResult::Failure("a damaged TIFF image: " + (tiff.stopped.empty() ? std::string("no page") : tiff.stopped));
    // A chain that stopped early loses the pages after the last directory read.
    if (!tiff.stopped.empty()) report.Lost("pages after page " + std::to_string(tiff.pages.size()) + ": not read: " + tiff.stopped);
    const std::size_t count = std::min(tiff.pages.size(), limits::kMaxPages);
    for (std::size_t i = 0; i < count; ++i) {
      ocr::PageJob job;
      job.label = "page " + std::to_string(i + 1);
      const TiffPage* page = &tiff.pages[i];
      // The lambda keeps a pointer into tiff.pages and a reference to pixelsLeft. Both are locals
      // of Read, so RecognisePages must finish before Read returns. The budget is spent in
      // whatever order the prepare calls run.
      const bool big = tiff.bigEndian;
      job.prepare = [page, big, &pixelsLeft] {
        ocr::PageImage image;
        const ocr::ImageSize size{page->width, page->height};
        // A page stating a zero width or height gets a reason without spending any budget.
        if (size.Pixels() == 0) {
          image.why = "not read: its page states no size";
        } else if (TooSmall(size)) {
          // nothing that holds a line of text
        } else if (image.why = SizeCheck(size, pixelsLeft); image.why.empty()) {
          // Only pages that pass are rewritten as a one-page TIFF; a damaged directory still goes
          // to the engine, with a note.
          image.bytes = WriteTiffPage(big, *page);
          if (!page->damage.empty()) image.note = page->damage + ": read as far as it goes";
        }
        return image;
      };
      jobs.push_back(std::move(job));
    }
    // Pages beyond kMaxPages are reported lost as one range. If the limit were 100, a 120-page
    // file would give "pages 101-120".
    if (tiff.pages.size() > count) {
      report.Lost("pages " + std::to_string(count + 1) + "-" + std::to_string(tiff.pages.size()) +
                  ": not read: more than " + std::to_string(limits::kMaxPages) + " pages to OCR in one document");
    }
  } else {
    const auto size = ocr::ReadImageSize(kind, bytes);
    if (!size) return ReadResult::Failure("a damaged " + name + " image: it states no size");
    ocr::PageJob job;
    job.label = "the image";
    // Captures bytes, kind and pixelsLeft by reference and copies the size, so the job also
    // depends on Read's locals.
    job.prepare = [&, size = *size] {
      ocr::PageImage image;
      if (TooSmall(size)) return image;
      image.why = SizeCheck(size, pixelsLeft);
      if (!image.why.empty()) return image;
      image.bytes.assign(bytes.begin(), bytes.end());
      // A truncated JPEG is still sent to the engine, with a note.
      if (kind == ocr::ImageKind::kJpeg && !ocr::JpegIsComplete(bytes)) image.note = "the JPEG image is cut short: read as far as it goes";
      return image;
    };
    jobs.push_back(std::move(job));
  }

  // Progress goes out as "OCR done/total", and only when a callback was given.
  std::vector<ocr::PageText> texts = ocr::RecognisePages(*engine, jobs, settings, [&](std::size_t done, std::size_t total) {
    if (progress) progress("OCR " + std::to_string(done) + "/" + std::to_string(total));
  });
  ReadResult result;
  std::string firstFailure;
  // Report page numbers are positions in texts plus one, so they follow the order of the jobs.
  for (std::size_t i = 0; i < texts.size(); ++i) {
    ocr::PageText& page = texts[i];
    if (page.read) {
      report.pages.push_back(static_cast<int>(i + 1));
      result.text += page.text;
      // A page that was read keeps its why as a note, not as a loss.
      if (!page.why.empty()) report.Note(page.why);
    } else {
      // The first failure's reason becomes the result's message when no page at all was read.
      if (firstFailure.empty()) firstFailure = page.why;
      report.Lost(page.why);
    }
  }
  if (report.pages.empty()) return ReadResult::Failure(firstFailure.empty() ? "no page could be read" : firstFailure);
  // The sizes of the pages are what an image file states about itself.
  result.metadata.pages = static_cast<std::int64_t>(kind == ocr::ImageKind::kTiff ? tiff.pages.size() : 1);
  report.ApplyTo(result);
  return result;
}

}  // namespace scrivo::image
