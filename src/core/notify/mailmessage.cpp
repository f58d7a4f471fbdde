/*
 * Turns a to-do item into the text of one mail message and checks the form of a recipient's
 * address. ComposeMailMessage fetches the item's text, unifies its line ends, then writes the
 * headers, a blank line and the body. The helpers fit each part to what mail can carry: controls
 * in the subject become blanks, text beyond ASCII is encoded, and long body lines are broken.
 */
#include "notify/mailmessage.h"

#include "model/todoitem.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace {

// A multiple of 3, so a full piece needs no base64 padding. With the 12 characters around it an
// encoded word is 68 long, within the 75 that RFC 2047 allows.
constexpr qsizetype kMaxEncodedChunk = 42; // bytes of text per encoded word (56 in base64)
constexpr qsizetype kMaxPlainSubject = 900;
constexpr int kQuotedLine = 76;

bool IsPlainAscii(const QString& text) {
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    return true;
}

QString WithoutControls(const QString& text) {
    QString out = text;
    for (QChar& c : out)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = u' ';
    return out;
}

// Splits UTF-8 bytes into pieces of at most `max` bytes, never inside a character.
QList<QByteArray> Utf8Pieces(const QByteArray& utf8, qsizetype max) {
    QList<QByteArray> pieces;
    qsizetype start = 0;
    while (start < utf8.size()) {
        qsizetype end = std::min(start + max, utf8.size());
        // Steps back while the byte at the cut continues a character: with a two-byte character at
        // bytes 41 and 42, the cut moves from 42 to 41. `max` must be at least 4, the longest
        // character, so that each pass moves on.
        while (end < utf8.size() && end > start && (uchar(utf8[end]) & 0xC0) == 0x80)
            --end;
        pieces.append(utf8.mid(start, end - start));
        start = end;
    }
    return pieces;
}

QByteArray QuotedPrintable(const QByteArray& text) {
    static const char kHex[] = "0123456789ABCDEF";
    QByteArray out;
    int column = 0;
    const auto put = [&](const QByteArray& piece) {
        // One column is kept for the "=" of the soft break. A three-character escape at column 72
        // still fits; at column 73 it moves whole to the next line.
        if (column + piece.size() > kQuotedLine - 1) {
            out += "=\n";
            column = 0;
        }
        out += piece;
        column += int(piece.size());
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const uchar c = uchar(text[i]);
        if (c == '\n') {
            out += '\n';
            column = 0;
            continue;
        }
        // A blank that ends a line is escaped, since transports may strip it: "a " becomes "a=20".
        const bool lineEnd = i + 1 == text.size() || text[i + 1] == '\n';
        const bool literal =
            (c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !lineEnd);
        // A line of a lone "." or one that starts "From " is left to the escape, for transports
        // that treat them specially.
        const bool lineStart = column == 0;
        const bool guarded = lineStart && (c == '.' || text.mid(i, 5) == "From ");
        if (literal && !guarded)
            put(QByteArray(1, char(c)));
        else
            put(QByteArray{"=", 1} + kHex[c >> 4] + kHex[c & 0xF]);
    }
    if (!out.endsWith('\n'))
        out += '\n';
    return out;
}

QByteArray SafeHost(const QString& host) {
    QByteArray out;
    for (QChar c : host)
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
            c == u'.' || c == u'-')
            out += char(c.unicode());
    return out.isEmpty() ? QByteArrayLiteral("localhost") : out;
}

} // namespace

bool IsMailRecipient(const QString& address) {
    static const QRegularExpression form(QStringLiteral(
        "^[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+(\\.[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+)*"
        "(@[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)*)?$"));
    // The pattern accepts a dash anywhere in the local part, the first place included, so a
    // leading one needs its own test.
    return !address.startsWith(u'-') && form.match(address).hasMatch();
}

QByteArray SubjectHeader(const QString& text) {
    const QString subject = WithoutControls(text);
    QByteArray header = "Subject:";
    // Plain text that holds "=?" is encoded too, or a mail reader could take it for an encoded
    // word.
    if (IsPlainAscii(subject) && subject.size() <= kMaxPlainSubject &&
        !subject.contains(QStringLiteral("=?"))) {
        if (!subject.isEmpty())
            header += ' ' + subject.toLatin1();
        return header;
    }
    const QList<QByteArray> pieces = Utf8Pieces(subject.toUtf8(), kMaxEncodedChunk);
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        header += i == 0 ? " " : "\n ";
        header += "=?UTF-8?B?" + pieces[i].toBase64() + "?=";
    }
    return header;
}

QByteArray ComposeMailMessage(const CToDoItem& item, const QString& recipient, qint64 now,
                              const QString& host) {
    QString body;
    item.GetText(body);
    // The pairs go first; in the other order each "\r\n" would become two line breaks.
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    body.replace(u'\r', u'\n');

    const QDateTime date = QDateTime::fromSecsSinceEpoch(now);
    // The random number keeps apart the ids of messages composed within the same second.
    const QByteArray id = QByteArray::number(now) + '.' +
                          QByteArray::number(QRandomGenerator::global()->generate64(), 16) + '@' +
                          SafeHost(host);
    QByteArray message;
    message += "To: " + recipient.toLatin1() + '\n';
    message += SubjectHeader(item.m_szDescription) + '\n';
    message += "Date: " + date.toString(Qt::RFC2822Date).toLatin1() + '\n';
    message += "Message-ID: <" + id + ">\n";
    message += "MIME-Version: 1.0\n";
    message += "Content-Type: text/plain; charset=UTF-8\n";
    message += "Content-Transfer-Encoding: quoted-printable\n";
    message += '\n';
    message += QuotedPrintable(body.toUtf8());
    return message;
}
