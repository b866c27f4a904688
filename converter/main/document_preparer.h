// Where a batch reads its documents: in this process, or in isolated worker
// processes (one per batch thread).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "converter/main/driver.h"
#include "converter/main/isolated_worker.h"

namespace scrivo {

class DocumentPreparer {
 public:
  virtual ~DocumentPreparer() = default;
  virtual PreparedText Prepare(const std::string& path, OutputMode mode) = 0;
};

// Makes one preparer per batch thread; a preparer is used by one thread only.
using PreparerFactory = std::function<std::unique_ptr<DocumentPreparer>()>;

PreparerFactory InProcessPreparers(bool rawPdfOrder, const OcrSettings& ocr = {}, bool readEmbedded = true);
PreparerFactory IsolatedPreparers(IsolationSettings settings);

}  // namespace scrivo
