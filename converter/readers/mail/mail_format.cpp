/*
 * Builds the three mail rows of the format registry: a single message, an mbox mailbox and an
 * Outlook message. Each row pairs a content test with a read function. The message tests look at
 * the head of the bytes, the Outlook test at the root streams of a compound file, and every reader
 * gets the unpack budget. With readEmbedded off, the message and Outlook rows keep their text but
 * drop attachments, and the mailbox row returns empty text because its only content is its
 * messages.
 */
#include "converter/readers/mail/mail_format.h"

#include "converter/readers/mail/mail_reader.h"
#include "converter/readers/mail/mbox_reader.h"
#include "converter/readers/mail/outlook_message_reader.h"

namespace scrivo {
namespace {

// The fields a mail's header starts with, as mail programs write them.
bool StartsLikeMail(std::string_view head) {
  // Each field counts once, whether it opens the head or starts a later line. The head needs at
  // least three of them and must open with one of six; Date and Subject count but cannot open it.
  // "From: a\nDate: x\nSubject: y" matches, while "Subject: y\nFrom: a\nDate: x" does not.
  static constexpr std::string_view kFields[] = {"Received: ", "Return-Path: ", "From: ", "Message-ID: ",
                                                 "MIME-Version: ", "Delivered-To: ", "Date: ", "Subject: "};
  int known = 0;
  for (const std::string_view field : kFields) {
    if (head.starts_with(field) || head.find("\n" + std::string(field)) != std::string_view::npos) ++known;
  }
  return known >= 3 && (head.starts_with("Received: ") || head.starts_with("Return-Path: ") ||
                        head.starts_with("From: ") || head.starts_with("MIME-Version: ") ||
                        head.starts_with("Delivered-To: ") || head.starts_with("Message-ID: "));
}

// Only the attachments go when readEmbedded is off; the text, metadata and warnings stay.
ReadResult OwnTextOnly(ReadResult result, const ConvertOptions& o) {
  if (!o.readEmbedded) result.embedded.clear();
  return result;
}

}  // namespace

FormatRow MailFormat() {
  return {"Mail", "eml", TextEncoding::kUtf8, nullptr,
          [](const ContentFacts& facts) {
            return StartsLikeMail(facts.Head()) ? ContentMatch{Confidence::kLikely, "eml"} : ContentMatch{};
          },
          [](const InputFile& f, const ConvertOptions& o) {
            return OwnTextOnly(MailReader().Read(f, o.unpackBudget), o);
          }};
}

FormatRow MailboxFormat() {
  return {"Mailbox", "mbox mbx", TextEncoding::kUtf8, nullptr,
          [](const ContentFacts& facts) {
            const std::string_view head = facts.Head();
            // An mbox must open with its "From " line, and the text after the first line break
            // must then pass the same header test as a single message.
            return head.starts_with("From ") && StartsLikeMail(head.substr(std::min(head.find('\n'), head.size()) + 1))
                       ? ContentMatch{Confidence::kLikely, "mbox"}
                       : ContentMatch{};
          },
          [](const InputFile& f, const ConvertOptions& o) {
            if (!o.readEmbedded) return ReadResult::Read(std::string());
            return MboxReader().Read(f, o.unpackBudget);
          }};
}

FormatRow OutlookMessageFormat() {
  return {"Outlook message", "msg", TextEncoding::kUtf8, nullptr,
          [](const ContentFacts& facts) {
            // Both root streams must be present in a compound file, and such a match is rated
            // certain rather than likely.
            return facts.IsCompoundFile() && facts.HasRootStream(u"__properties_version1.0") &&
                           facts.HasRootStream(u"__substg1.0_0037001F")
                       ? ContentMatch{Confidence::kCertain, "msg"}
                       : ContentMatch{};
          },
          [](const InputFile& f, const ConvertOptions& o) {
            return OwnTextOnly(OutlookMessageReader().Read(f, o.unpackBudget), o);
          }};
}

}  // namespace scrivo
