#include "converter/main/document_preparer.h"

namespace scrivo {
namespace {

class InProcessPreparer : public DocumentPreparer {
 public:
  explicit InProcessPreparer(bool raw) : raw_(raw) {}
  PreparedText Prepare(const std::string& path, OutputMode mode) override { return PrepareText(path, mode, raw_); }

 private:
  bool raw_;
};

class IsolatedPreparer : public DocumentPreparer {
 public:
  explicit IsolatedPreparer(const IsolationSettings& settings) : worker_(settings) {}
  PreparedText Prepare(const std::string& path, OutputMode mode) override { return worker_.Convert(path, mode); }

 private:
  IsolatedWorker worker_;
};

}  // namespace

PreparerFactory InProcessPreparers(bool rawPdfOrder) {
  return [rawPdfOrder] { return std::make_unique<InProcessPreparer>(rawPdfOrder); };
}

PreparerFactory IsolatedPreparers(IsolationSettings settings) {
  return [settings] { return std::make_unique<IsolatedPreparer>(settings); };
}

}  // namespace scrivo
