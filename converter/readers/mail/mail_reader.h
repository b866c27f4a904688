// Reader of one mail message (.eml, RFC 5322 with MIME). Its text is the
// From, To, Cc, Subject and Date fields (encoded words decoded), a blank
// line and the body: the text/plain part in its charset, or the text/html
// one through the HTML filter when there is no plain one; of a
// multipart/alternative only one alternative is read. Attachments (and
// attached messages) come back in ReadResult::embedded with their decoded
// bytes, at most `maxAttachments` of them and `budget` bytes together; the
// metadata holds the fields (title = Subject, author = From, created =
// Date).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "converter/core/input_file.h"
#include "converter/core/limits.h"
#include "converter/core/read_result.h"

namespace scrivo {

class MailReader {
 public:
  ReadResult Read(const InputFile& file, std::uint64_t budget = limits::kMaxDecodedBytes,
                  std::size_t maxAttachments = limits::kMaxEmbeddedDocuments);
  ReadResult ReadMessage(std::string_view message, std::uint64_t budget = limits::kMaxDecodedBytes,
                         std::size_t maxAttachments = limits::kMaxEmbeddedDocuments);
};

// The metadata of a message from its header fields alone (an mbox lists its
// messages with it).
DocumentMetadata MailMetadata(std::string_view message);

}  // namespace scrivo
