/*
 * Checks CDropDialog, the Qt window that takes file drops and hands them to a DropConverter. The
 * tests send it synthetic drag-enter and drop events and wait while it reports busy. Each test
 * builds the converter over a Sandbox, as the converter tests do, and App makes sure one
 * QApplication exists before any widget is created.
 */
#include "dropwindow/drop_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMimeData>
#include <QTest>
#include <filesystem>

#include "tests/dropwindow/drop_test_support.h"

namespace {

using droptest::RecordingMessageBoxes;
using droptest::Sandbox;
using scrivodrop::CDropDialog;

QApplication& App() {
  static int argc = 1;
  static char name[] = "dropwindow_tests";
  static char* argv[] = {name, nullptr};
  // A function-local static builds the single QApplication on first use. argc and argv are static
  // as well because QApplication keeps referring to them for its whole lifetime.
  static QApplication app(argc, argv);
  return app;
}

QUrl FileUrl(const std::string& path) {
  // Percent-encodes every byte except '/'. Non-UTF-8 bytes and a literal "%41" in a name therefore
  // come back as the same bytes and are not reinterpreted.
  return QUrl::fromEncoded(
      "file://" +
      QByteArray(path.data(), static_cast<qsizetype>(path.size())).toPercentEncoding("/"));
}

// Drags `mime` onto the dialog and drops it there, as a file manager does;
// true when the dialog took the drop.
bool DragAndDrop(CDropDialog& dialog, const QMimeData& mime) {
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  // An event starts out accepted, so ignoring it first makes isAccepted afterwards reflect only
  // the dialog's own decision.
  enter.ignore();
  QApplication::sendEvent(&dialog, &enter);
  // If the dialog refuses the drag-enter, no drop is sent, just as a real drag would end there.
  if (!enter.isAccepted()) return false;
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  drop.ignore();
  QApplication::sendEvent(&dialog, &drop);
  return drop.isAccepted();
}

// Drops `urls` and waits until the dialog has handled them.
bool SendDrop(CDropDialog& dialog, const QList<QUrl>& urls) {
  QMimeData mime;
  mime.setUrls(urls);
  const bool accepted = DragAndDrop(dialog, mime);
  // The dialog is still busy after the drop returns, so this waits up to 10 s for busy() to clear.
  // A timeout records a failure, but whether the drop was taken is still returned.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.busy(); }, 10000));
  return accepted;
}

class DropDialogTest : public ::testing::Test {
 protected:
  // Creating the application in SetUp guarantees it exists before any widget in the test body.
  void SetUp() override { App(); }
};

TEST_F(DropDialogTest, SmallTopmostWindowTitledScrivo) {
  Sandbox box;
  auto runner = box.Runner();
  RecordingMessageBoxes boxes;
  scrivodrop::DropConverter converter(runner, boxes, "caption", box.work());
  CDropDialog dialog(converter);
  EXPECT_EQ(dialog.windowTitle(), "SCRIVO");
  EXPECT_TRUE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(dialog.acceptDrops());
  const QList<QLabel*> labels = dialog.findChildren<QLabel*>();
  ASSERT_EQ(labels.size(), 1);
  EXPECT_EQ(labels[0]->text(), "Drop Files Here");
}

TEST_F(DropDialogTest, DroppedFileUrlsReachTheConverterByteForByte) {
  Sandbox box;
  auto runner = box.Runner();
  RecordingMessageBoxes boxes;
  scrivodrop::DropConverter converter(runner, boxes, "caption", box.work());
  CDropDialog dialog(converter);

  const std::string plain = box.Document("first report.doc");
  const std::string odd = box.Document("bad\xFF name%41.html");  // not UTF-8, and a literal %41
  // The https URL is not a local file and leads to no run. The two file URLs reach the converter
  // byte for byte and run last to first, and the output name keeps both the 0xFF byte and "%41".
  ASSERT_TRUE(SendDrop(dialog, {FileUrl(plain), QUrl("https://example.com/x.doc"), FileUrl(odd)}));

  EXPECT_EQ(box.Runs(), (std::vector<std::string>{"tgrun.sh " + odd, "scrun.sh " + plain}));
  EXPECT_EQ(testsupport::ReadFileBytes(box.docs() / "bad\xFF name%41.txt"), "text of " + odd);
  EXPECT_EQ(boxes.texts, std::vector<std::string>{"Finished"});
}

// A drop whose conversion fails ends by naming the document, not "Finished";
// the script ran in a private folder that is gone afterwards.
TEST_F(DropDialogTest, DropWithAFailedConversionNamesIt) {
  Sandbox box(droptest::StandIn::kFails);
  auto runner = box.Runner();
  RecordingMessageBoxes boxes;
  scrivodrop::DropConverter converter(runner, boxes, "caption", box.work());
  CDropDialog dialog(converter);

  const std::string doc = box.Document("report.doc");
  ASSERT_TRUE(SendDrop(dialog, {FileUrl(doc)}));
  EXPECT_EQ(boxes.texts, std::vector<std::string>{"The following file(s) could not be converted:\n" +
                                                  doc + " (scrun.sh reported an error)\n"});
  EXPECT_FALSE(std::filesystem::exists(box.docs() / "report.txt"));
  EXPECT_TRUE(std::filesystem::is_empty(box.work()));
}

TEST_F(DropDialogTest, NoSecondDropWhileOneIsHandled) {
  Sandbox box;
  auto runner = box.Runner();
  RecordingMessageBoxes boxes;
  scrivodrop::DropConverter converter(runner, boxes, "caption", box.work());
  CDropDialog dialog(converter);

  QMimeData mime;
  mime.setUrls({FileUrl(box.Document("a.doc"))});
  ASSERT_TRUE(DragAndDrop(dialog, mime));
  ASSERT_TRUE(dialog.busy());
  // While the first drop is still being handled, the dialog refuses the drag-enter, so only one
  // run is logged.
  EXPECT_FALSE(DragAndDrop(dialog, mime));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.busy(); }, 10000));
  EXPECT_EQ(box.Runs().size(), 1u);
}

}  // namespace
