// The images a page draws and where: a pass over its content streams (and
// the forms they run) that follows only the graphics state that places images
// (q, Q, cm) and the operators that draw them (Do of an image XObject, inline
// images). For pages that may be scans; text pages never come here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "converter/readers/pdf/content_interpreter.h"

namespace scrivo::pdf {

class PdfDocument;
struct ResourceSet;

struct DrawnImage {
  std::int32_t object = 0;   // the image XObject; 0 for an inline image
  std::string inlineDict;    // inline image: its dictionary ("/W 10 /H 10 ...")
  std::string inlineData;    // inline image: its data
  Matrix ctm;                // the unit square to page space
};

struct PageBox {
  float x0 = 0, y0 = 0, x1 = 612, y1 = 792;
  float Area() const { return (x1 - x0) * (y1 - y0); }
};

// Images drawn by the content streams `contents` of a page with `resources`,
// in drawing order; `forms` finds form XObjects (as the text pass does).
std::vector<DrawnImage> FindPageImages(PdfDocument& doc, const std::vector<std::string_view>& contents,
                                       const ResourceSet* resources, const FormLoader& forms);

// The page's crop box (else media box, inherited from its parents; US Letter
// when none) and its /Rotate in quarter turns clockwise (0..3).
PageBox ReadPageBox(PdfDocument& doc, std::int32_t pageObject, int& quarterTurns);

// The share of the page box the images cover (their bounding boxes, clipped
// to the box, added up and capped at 1).
float ImageCoverage(const std::vector<DrawnImage>& images, const PageBox& box);

// The bounding box of an image on the page.
PageBox ImageBounds(const Matrix& ctm);

}  // namespace scrivo::pdf
