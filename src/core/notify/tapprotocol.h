#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <initializer_list>
#include <optional>

// The pieces of the paging terminal's protocol (TAP) that need no line: the block checksum,
// the character rules of a field, the splitting of one page into blocks, and the terminal's
// message lines.
namespace Tap {

constexpr char STX = 0x02;
constexpr char ETX = 0x03;
constexpr char EOT = 0x04;
constexpr char ACK = 0x06;
constexpr char LF = 0x0A;
constexpr char CR = 0x0D;
constexpr char NAK = 0x15;
constexpr char ETB = 0x17;
constexpr char SUB = 0x1A;
constexpr char ESC = 0x1B;
constexpr char RS = 0x1E;
constexpr char US = 0x1F;

// The bytes `chars`, in order.
inline QByteArray Chars(std::initializer_list<char> chars) {
    return QByteArray(chars.begin(), qsizetype(chars.size()));
}

// Information characters in one block (between STX and its terminator).
constexpr int kMaxBlockInfo = 250;

// The three checksum characters of `block`: the 7-bit sum of every character, from STX up to
// and including the terminator, kept to 12 bits, as three 4-bit groups (highest first), each
// sent as 0x30 + value.
QByteArray Checksum(const QByteArray& block);

// A field as the terminal takes it: only 7-bit characters (a letter with an accent loses it,
// anything else 7-bit cannot hold becomes '?'), a control character sent as SUB followed by
// the character + 0x40.
QByteArray EncodeField(const QString& text);

// The blocks of one transaction, each complete with its checksum and CR: the pager id and the
// message (without its trailing blanks) as two fields, split into blocks of at most kMaxBlockInfo
// information characters. A block that ends after a field's CR ends with ETB, one that ends inside
// a field with US, the last with ETX. An escape pair is never split between blocks.
QList<QByteArray> Blocks(const QString& pagerId, const QString& message);

// A message line of the terminal: a three-digit code, a blank, a text.
struct MessageLine {
    int code = 0;
    QString text;
};
// The message line in `line`, or nothing when it is not one.
std::optional<MessageLine> ParseMessageLine(const QByteArray& line);

} // namespace Tap
