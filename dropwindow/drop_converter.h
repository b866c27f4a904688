// Converts one drop of documents, one after another from the last of the drop
// list to the first: each document's script leaves its text in "temp.txt" in the
// working directory, and that file is moved beside the document under its output
// name, never replacing a file. Documents that cannot be opened are named in one
// message after the drop; folders are skipped; "Finished" ends every drop.
#pragma once

#include <filesystem>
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
inline constexpr const char* kTempFileName = "temp.txt";

class DropConverter {
 public:
  // `caption` heads every message box (the program's own path).
  DropConverter(ScriptRunner& runner, MessageBoxes& boxes, std::string caption,
                std::filesystem::path work_dir)
      : runner_(runner),
        boxes_(boxes),
        caption_(std::move(caption)),
        work_dir_(std::move(work_dir)) {}

  // `paths` are the dropped documents' full paths in drop-list order.
  void HandleDrop(const std::vector<std::string>& paths);

 private:
  void ConvertDocument(const std::string& path);

  ScriptRunner& runner_;
  MessageBoxes& boxes_;
  std::string caption_;
  std::filesystem::path work_dir_;
};

// How a dropped path fares at the open test.
enum class DroppedPath { kDocument, kSkipped, kUnreadable };
DroppedPath CheckDroppedPath(const std::string& path);

// Moves `from` to `to` unless `to` exists (also across file systems).
bool MoveWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace scrivodrop
