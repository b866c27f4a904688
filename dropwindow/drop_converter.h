// Converts one drop of documents, one after another from the last of the drop
// list to the first: each document's script runs in a private folder of its own
// (made with mkdtemp, removed afterwards) and leaves its text there in
// "temp.txt", which is moved beside the document under its output name, never
// replacing a file. So no "temp.txt" of the user's, and no link planted under
// that name anywhere, is ever written, moved or deleted. Documents that cannot
// be opened are named in one message after the drop; folders are skipped.
// A drop in which every document converted ends with "Finished"; otherwise it
// ends by naming the documents whose conversion failed.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dropwindow/message_boxes.h"
#include "dropwindow/script_runner.h"

namespace scrivodrop {

inline constexpr std::size_t kMaxDroppedFiles = 100;
inline constexpr std::size_t kNamedBadFiles = 10;

inline constexpr const char* kTooManyFilesMessage = "Error: Number of dropped files exceeds 100";
inline constexpr const char* kBadFilesHeading = "The following file(s) could not be opened:\n";
inline constexpr const char* kBadFilesCut = "Bad file count of 10 exceeded\n";
inline constexpr const char* kStartFailedMessage = "CreateProcess failed";
inline constexpr const char* kFinishedMessage = "Finished";
inline constexpr const char* kFailedHeading = "The following file(s) could not be converted:\n";
inline constexpr const char* kFailedCut = "Failed file count of 10 exceeded\n";
inline constexpr const char* kTempFileName = "temp.txt";

class DropConverter {
 public:
  // `caption` heads every message box (the program's own path); the private
  // folders are made below `temp_root` (the system's temporary folder).
  DropConverter(ScriptRunner& runner, MessageBoxes& boxes, std::string caption,
                std::filesystem::path temp_root)
      : runner_(runner),
        boxes_(boxes),
        caption_(std::move(caption)),
        temp_root_(std::move(temp_root)) {}

  // `paths` are the dropped documents' full paths in drop-list order.
  void HandleDrop(const std::vector<std::string>& paths);

 private:
  // Empty when the document was converted, else why not (for the failure list).
  std::optional<std::string> ConvertDocument(const std::string& path);

  ScriptRunner& runner_;
  MessageBoxes& boxes_;
  std::string caption_;
  std::filesystem::path temp_root_;
};

// How a dropped path fares at the open test.
enum class DroppedPath { kDocument, kSkipped, kUnreadable };
DroppedPath CheckDroppedPath(const std::string& path);

// Moves `from` to `to` unless `to` exists (also across file systems).
bool MoveWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace scrivodrop
