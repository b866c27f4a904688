// The rows of mail in the format registry: one message, a mailbox, an
// Outlook message.
#pragma once

#include "converter/core/format_row.h"

namespace scrivo {

FormatRow MailFormat();
FormatRow MailboxFormat();
FormatRow OutlookMessageFormat();

}  // namespace scrivo
