#pragma once

#include <QByteArray>
#include <QString>

class CToDoItem;

// The mail message of the Send Mail command: an item as an Internet message (RFC 5322 with
// MIME), for the system's mail transport.

// Whether `address` may be handed to the mail transport as the one recipient: a mailbox
// "local@domain" or a bare local name, of the characters an address may hold without quoting.
// Refuses line breaks, blanks, lists ("a@x, b@y"), quotes, angle brackets and a leading dash,
// so that no setting can add a recipient, a header or an option of the transport.
bool IsMailRecipient(const QString& address);

// The header of a subject: "Subject: " and `text` with every control character (line breaks
// among them) turned into a blank; text that is not plain ASCII, or too long for one line, as
// RFC 2047 encoded words (UTF-8, base64) folded onto continuation lines. Ends without a newline.
QByteArray SubjectHeader(const QString& text);

// The whole message, lines ending in "\n" as the transport reads its input: To `recipient`,
// the subject from the item's description, Date and Message-ID (from `now`, seconds since
// 1970, and `host`), and the item's text form as a UTF-8 body in quoted-printable form.
// CMailSystem::Send refuses a `recipient` that fails IsMailRecipient, so such a message never
// leaves.
QByteArray ComposeMailMessage(const CToDoItem& item, const QString& recipient, qint64 now,
                              const QString& host);
