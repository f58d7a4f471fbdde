/*
 * Builds and reads the byte forms of the paging protocol without touching a line or keeping any
 * state. Blocks turns a pager id and a message into units, packs those into blocks and has Finish
 * close each one with its checksum. ParseMessageLine works the other way, on a line received.
 */
#include "notify/tapprotocol.h"

namespace Tap {

// A group of 10 to 15 runs on past '9' into the characters ':' to '?', not into letters: a sum of
// 0x2AF gives "2:?".
QByteArray Checksum(const QByteArray& block) {
    unsigned sum = 0;
    for (char c : block)
        sum += static_cast<unsigned char>(c) & 0x7F;
    sum &= 0xFFF;
    QByteArray out(3, '0');
    out[0] = char(0x30 + ((sum >> 8) & 0xF));
    out[1] = char(0x30 + ((sum >> 4) & 0xF));
    out[2] = char(0x30 + (sum & 0xF));
    return out;
}

namespace {

// One character as the 7-bit line carries it: itself, its letter without the accent, or '?'.
char SevenBit(QChar c) {
    if (c.unicode() < 0x80)
        return char(c.unicode());
    // An accented letter decomposes into the plain letter followed by its accent, so the first
    // character is the one to keep.
    const QString decomposed = QString(c).normalized(QString::NormalizationForm_KD);
    if (!decomposed.isEmpty() && decomposed.front().unicode() < 0x80 &&
        decomposed.front().unicode() >= 0x20)
        return char(decomposed.front().unicode());
    return '?';
}

// The units of one field: a character, or an escape pair that must stay together.
QList<QByteArray> FieldUnits(const QString& text) {
    QList<QByteArray> units;
    for (QChar qc : text) {
        const char c = SevenBit(qc);
        // A CR in the text becomes SUB and 'M' (0x0D + 0x40), so a bare CR among the information
        // characters can only be the field end that Blocks adds.
        if (static_cast<unsigned char>(c) < 0x20)
            units.append(Chars({SUB, char(c + 0x40)}));
        else
            units.append(QByteArray(1, c));
    }
    return units;
}

QByteArray Finish(QByteArray block, char terminator) {
    // The terminator goes in first because the checksum covers it; the closing CR is not summed.
    block.append(terminator);
    block.append(Checksum(block));
    block.append(CR);
    return block;
}

} // namespace

QByteArray EncodeField(const QString& text) {
    QByteArray out;
    for (const QByteArray& unit : FieldUnits(text))
        out.append(unit);
    return out;
}

QList<QByteArray> Blocks(const QString& pagerId, const QString& message) {
    // Every field is its units followed by a CR, which marks the field as complete.
    struct Unit {
        QByteArray bytes;
        bool endsField;
    };
    QList<Unit> units;
    QString text = message;
    while (!text.isEmpty() && text.back() == u' ')
        text.chop(1);
    const QString* fields[] = {&pagerId, &text};
    for (const QString* field : fields) {
        for (const QByteArray& u : FieldUnits(*field))
            units.append({u, false});
        units.append({QByteArray(1, CR), true});
    }

    QList<QByteArray> blocks;
    QByteArray block(1, STX);
    bool atFieldEnd = false;
    for (const Unit& unit : units) {
        // The - 1 leaves out STX. With the id "123" and a message of 300 letters, the first block
        // holds 4 + 246 characters and ends with US; the second holds the other 54 and the CR.
        if (block.size() - 1 + unit.bytes.size() > kMaxBlockInfo) {
            blocks.append(Finish(block, atFieldEnd ? ETB : US));
            block = QByteArray(1, STX);
        }
        block.append(unit.bytes);
        atFieldEnd = unit.endsField;
    }
    blocks.append(Finish(block, ETX));
    return blocks;
}

std::optional<MessageLine> ParseMessageLine(const QByteArray& line) {
    const QByteArray trimmed = line.trimmed();
    if (trimmed.size() < 3)
        return std::nullopt;
    // The digits are tested one by one because toInt would also take a sign, as in "+12".
    for (int i = 0; i < 3; ++i)
        if (trimmed[i] < '0' || trimmed[i] > '9')
            return std::nullopt;
    if (trimmed.size() > 3 && trimmed[3] != ' ')
        return std::nullopt;
    return MessageLine{trimmed.left(3).toInt(), QString::fromLatin1(trimmed.mid(4)).trimmed()};
}

} // namespace Tap
