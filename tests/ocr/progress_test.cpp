// The progress line counts the pages of a long OCR job, one document alone too.
#include <gtest/gtest.h>

#include <sstream>

#include "converter/main/progress_line.h"

namespace {

TEST(OcrProgress, PagesOnTheProgressLine) {
  std::ostringstream single;
  {
    scrivo::ProgressLine progress(&single, 1);
    progress.Pages(1, 3);
    progress.Pages(3, 3);
    progress.Done(true);
  }
  // Shown a few times a second, and at the last page.
  EXPECT_EQ(single.str(), "\rOCR page 3/3\n");
  std::ostringstream batch;
  {
    scrivo::ProgressLine progress(&batch, 2);
    progress.Pages(2, 2);
    progress.Done(true);
    progress.Done(true);
  }
  EXPECT_NE(batch.str().find("0/2 documents, "), std::string::npos) << batch.str();
  EXPECT_NE(batch.str().find(", OCR page 2/2"), std::string::npos) << batch.str();
  EXPECT_TRUE(batch.str().ends_with("0 failed\n")) << batch.str();
}

}  // namespace
