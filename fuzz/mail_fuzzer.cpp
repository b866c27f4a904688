// The mail readers on arbitrary bytes: as one message, as a mailbox, and as
// an Outlook message (compound files from the corpus reach its property
// streams and attachment storages).
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "converter/readers/mail/mail_reader.h"
#include "converter/readers/mail/mbox_reader.h"
#include "converter/readers/mail/outlook_message_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> bytes(data, data + size);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::size_t total = scrivo::MailReader().ReadMessage(text, 1u << 20, 100).text.size();
  total += scrivo::MboxReader().Read(scrivo::InputFile::FromBytes("fuzz.mbox", bytes), 1u << 20, 100).embedded.size();
  total += scrivo::OutlookMessageReader().Read(scrivo::InputFile::FromBytes("fuzz.msg", bytes), 1u << 20, 100).text.size();
  volatile std::size_t sink = total;  // kept, so the reading is not optimised away
  (void)sink;
  return 0;
}
