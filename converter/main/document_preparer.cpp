#include "converter/main/document_preparer.h"

namespace scrivo {
namespace {

class InProcessPreparer : public DocumentPreparer {
 public:
  InProcessPreparer(bool raw, bool embedded) : raw_(raw), embedded_(embedded) {}
  PreparedText Prepare(const std::string& path, OutputMode mode) override {
    return PrepareText(path, mode, raw_, embedded_);
  }

 private:
  bool raw_;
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

PreparerFactory InProcessPreparers(bool rawPdfOrder, bool readEmbedded) {
  return [rawPdfOrder, readEmbedded] { return std::make_unique<InProcessPreparer>(rawPdfOrder, readEmbedded); };
}

PreparerFactory IsolatedPreparers(IsolationSettings settings) {
  return [settings] { return std::make_unique<IsolatedPreparer>(settings); };
}

}  // namespace scrivo
