/*
 * Provides the two ways a batch thread turns a path into PreparedText, with factories that create
 * one preparer per call. InProcessPreparer runs PrepareText in this process with settings copied
 * at construction. IsolatedPreparer owns an IsolatedWorker and hands each document to it.
 */
#include "converter/main/document_preparer.h"

namespace scrivo {
namespace {

class InProcessPreparer : public DocumentPreparer {
 public:
  InProcessPreparer(bool raw, const OcrSettings& ocr, bool embedded) : raw_(raw), ocr_(ocr), embedded_(embedded) {}
  PreparedText Prepare(const std::string& path, OutputMode mode) override {
    return PrepareText(path, mode, raw_, ocr_, embedded_);
  }

 private:
  bool raw_;
  OcrSettings ocr_;
  bool embedded_;
};

class IsolatedPreparer : public DocumentPreparer {
 public:
  explicit IsolatedPreparer(const IsolationSettings& settings) : worker_(settings) {}
  PreparedText Prepare(const std::string& path, OutputMode mode) override { return worker_.Convert(path, mode); }

 private:
  IsolatedWorker worker_;
};

}  // namespace

PreparerFactory InProcessPreparers(bool rawPdfOrder, const OcrSettings& ocr, bool readEmbedded) {
  // The lambda captures the settings by value, so the factory does not depend on the caller's
  // OcrSettings outliving it.
  return [rawPdfOrder, ocr, readEmbedded] { return std::make_unique<InProcessPreparer>(rawPdfOrder, ocr, readEmbedded); };
}

PreparerFactory IsolatedPreparers(IsolationSettings settings) {
  // Each call builds a new IsolatedPreparer, and therefore its own IsolatedWorker, from the
  // captured settings.
  return [settings] { return std::make_unique<IsolatedPreparer>(settings); };
}

}  // namespace scrivo
