#include "syncstate.h"

#include "app/savefile.h"

#include <QChar>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <charconv>
#include <type_traits>

namespace {

constexpr int kFormat = 1;

} // namespace

QString CSyncState::PathFor(const QString& listPath) {
    const QFileInfo info(listPath);
    return info.dir().filePath(QLatin1Char('.') + info.fileName() + QStringLiteral(".sync"));
}

bool CSyncState::Read(const QString& path, const QString& forCollection, QString& error) {
    *this = {};
    collection = forCollection;
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parse);
    const QJsonObject root = doc.object();
    if (parse.error != QJsonParseError::NoError ||
        root.value(QStringLiteral("format")).toInt() != kFormat) {
        error = QStringLiteral("the sync state %1 is damaged").arg(path);
        return false;
    }
    if (root.value(QStringLiteral("collection")).toString() != forCollection) {
        error = QStringLiteral("the sync state %1 belongs to another calendar").arg(path);
        return false;
    }
    syncToken = root.value(QStringLiteral("token")).toString();
    for (const QJsonValue& u : root.value(QStringLiteral("units")).toArray()) {
        const QJsonObject o = u.toObject();
        CSyncedUnit unit;
        for (const QJsonValue& k : o.value(QStringLiteral("keys")).toArray())
            unit.keys.push_back(static_cast<int32_t>(k.toInteger()));
        unit.digest = o.value(QStringLiteral("digest")).toString().toLatin1();
        unit.fingerprint = o.value(QStringLiteral("fingerprint")).toString().toLatin1();
        for (const QJsonValue& r : o.value(QStringLiteral("resources")).toArray()) {
            const QJsonObject ro = r.toObject();
            unit.resources.push_back({ro.value(QStringLiteral("uid")).toString().toUtf8(),
                                      ro.value(QStringLiteral("path")).toString(),
                                      ro.value(QStringLiteral("etag")).toString()});
        }
        if (!unit.keys.empty())
            units.push_back(std::move(unit));
    }
    return true;
}

namespace {

char HexDigit(unsigned v) {
    return char(v < 10 ? '0' + v : 'a' + v - 10);
}

// Whether all of `text` goes into a JSON string as it is: printable ASCII, no quote, no
// backslash.
template <typename Char> bool IsPlain(const Char* text, qsizetype size) {
    // Without a branch, so that the compiler takes many at once.
    unsigned plain = 1;
    for (qsizetype i = 0; i < size; ++i) {
        const unsigned c = static_cast<std::make_unsigned_t<Char>>(text[i]);
        plain &= unsigned(c - 0x20u < 0x5fu) & unsigned(c != '"') & unsigned(c != '\\');
    }
    return plain != 0;
}

// `text` as a JSON string: UTF-8, with the escapes QJsonDocument writes (a surrogate without
// its other half as \uXXXX).
void AppendString(QByteArray& out, QStringView text) {
    if (IsPlain(text.utf16(), text.size())) {
        const qsizetype start = out.size();
        out.resize(start + text.size() + 2);
        char* cursor = out.data() + start;
        *cursor++ = '"';
        const char16_t* units = text.utf16();
        for (qsizetype i = 0; i < text.size(); ++i)
            *cursor++ = char(units[i]);
        *cursor = '"';
        return;
    }
    // Each UTF-16 unit takes at most six bytes (\uXXXX).
    const qsizetype start = out.size();
    out.resize(start + 6 * text.size() + 2);
    char* cursor = out.data() + start;
    const auto put = [&cursor](unsigned c) { *cursor++ = char(c); };
    const auto escape = [&](char16_t u) {
        put('\\');
        switch (u) {
        case u'"':
            return put('"');
        case u'\\':
            return put('\\');
        case u'\b':
            return put('b');
        case u'\f':
            return put('f');
        case u'\n':
            return put('n');
        case u'\r':
            return put('r');
        case u'\t':
            return put('t');
        default:
            put('u');
            for (int shift = 12; shift >= 0; shift -= 4)
                put(HexDigit((u >> shift) & 0xf));
        }
    };
    put('"');
    const char16_t* p = text.utf16();
    const char16_t* const end = p + text.size();
    while (p != end) {
        const char16_t u = *p++;
        if (u < 0x80) {
            if (u < 0x20 || u == u'"' || u == u'\\')
                escape(u);
            else
                put(u);
        } else if (QChar::isHighSurrogate(u) && p != end && QChar::isLowSurrogate(*p)) {
            const char32_t c = QChar::surrogateToUcs4(u, *p++);
            put(0xf0 | (c >> 18));
            put(0x80 | ((c >> 12) & 0x3f));
            put(0x80 | ((c >> 6) & 0x3f));
            put(0x80 | (c & 0x3f));
        } else if (QChar::isSurrogate(u)) {
            escape(u);
        } else if (u < 0x800) {
            put(0xc0 | (u >> 6));
            put(0x80 | (u & 0x3f));
        } else {
            put(0xe0 | (u >> 12));
            put(0x80 | ((u >> 6) & 0x3f));
            put(0x80 | (u & 0x3f));
        }
    }
    put('"');
    out.truncate(cursor - out.constData());
}

// `bytes`, the text `decode` makes of them, as a JSON string; printable ASCII goes as it is.
void AppendString(QByteArray& out, const QByteArray& bytes, QString (*decode)(QByteArrayView)) {
    if (!IsPlain(bytes.constData(), bytes.size()))
        return AppendString(out, decode(bytes));
    out += '"';
    out += bytes;
    out += '"';
}

QString FromUtf8(QByteArrayView bytes) {
    return QString::fromUtf8(bytes);
}

QString FromLatin1(QByteArrayView bytes) {
    return QString::fromLatin1(bytes);
}

} // namespace

namespace {

void AppendUnit(QByteArray& out, const CSyncedUnit& unit) {
    out += "{\"digest\":";
    AppendString(out, unit.digest, FromLatin1);
    out += ",\"fingerprint\":";
    AppendString(out, unit.fingerprint, FromLatin1);
    out += ",\"keys\":[";
    for (size_t k = 0; k < unit.keys.size(); ++k) {
        if (k)
            out += ',';
        char digits[16];
        out.append(digits,
                   std::to_chars(digits, digits + sizeof digits, unit.keys[k]).ptr - digits);
    }
    out += "],\"resources\":[";
    for (size_t r = 0; r < unit.resources.size(); ++r) {
        const CSyncedResource& resource = unit.resources[r];
        out += r ? ",{\"etag\":" : "{\"etag\":";
        AppendString(out, resource.etag);
        out += ",\"path\":";
        AppendString(out, resource.path);
        out += ",\"uid\":";
        AppendString(out, resource.uid, FromUtf8);
        out += '}';
    }
    out += "]}";
}

} // namespace

// A state's text, with where each unit's object is in it.
struct CSyncStateText {
    QByteArray text;
    std::vector<std::pair<qsizetype, qsizetype>> units; // start, length
};

namespace {

// The text of `state`; a unit equal to one of `before` (in the same order, a few gone between
// them) is copied from `beforeText`.
CSyncStateText StateText(const CSyncState& state, const CSyncState* before = nullptr,
                         const CSyncStateText* beforeText = nullptr) {
    CSyncStateText out;
    QByteArray& text = out.text;
    text.reserve(beforeText ? beforeText->text.size() + 4096
                            : qsizetype(state.units.size()) * 256 + 256);
    text += "{\"collection\":";
    AppendString(text, state.collection);
    text += ",\"format\":" + QByteArray::number(kFormat) + ",\"token\":";
    AppendString(text, state.syncToken);
    text += ",\"units\":[";
    out.units.reserve(state.units.size());
    constexpr size_t kLookAhead = 4; // units gone from before that are skipped over
    size_t next = 0;                 // the unit of `before` that comes next
    for (size_t i = 0; i < state.units.size(); ++i) {
        if (i)
            text += ',';
        const CSyncedUnit& unit = state.units[i];
        const qsizetype start = text.size();
        bool copied = false;
        if (before && beforeText)
            for (size_t j = next; j < before->units.size() && j < next + kLookAhead; ++j)
                if (before->units[j] == unit) {
                    const auto [at, length] = beforeText->units[j];
                    text.append(beforeText->text.constData() + at, length);
                    next = j + 1;
                    copied = true;
                    break;
                }
        if (!copied)
            AppendUnit(text, unit);
        out.units.emplace_back(start, text.size() - start);
    }
    text += "]}";
    return out;
}

// Writes `data` atomically at `path`, readable by its owner only, unless the file holds it
// (looked at only unless the file is known to hold other data).
bool WriteText(const QString& path, const QByteArray& data, QString& error,
               bool knownOther = false) {
    // Most syncs change nothing: the file, and the disk's flush, are spared then.
    if (QFile file(path); !knownOther && file.size() == data.size() &&
                          file.open(QIODevice::ReadOnly) && file.readAll() == data)
        return true;
    return WriteFileAtomically(path, data, &error, 0600);
}

} // namespace

QByteArray CSyncState::ToJson() const {
    return StateText(*this).text;
}

bool CSyncState::Write(const QString& path, QString& error) const {
    return WriteText(path, ToJson(), error);
}

bool CSyncStateFile::Read(const QString& path, const QString& collection,
                          std::shared_ptr<const CSyncState>& state, QString& error) {
    const QByteArray stamp = FileStamp(path);
    if (m_state && !m_stamp.isEmpty() && stamp == m_stamp && path == m_path &&
        m_state->collection == collection) {
        state = m_state;
        return true;
    }
    auto read = std::make_shared<CSyncState>();
    const bool ok = read->Read(path, collection, error);
    // A file that changed while it was read is read again next time, and so is a damaged one.
    Keep(path, ok && FileStamp(path) == stamp ? stamp : QByteArray(), read);
    state = std::move(read);
    return ok;
}

bool CSyncStateFile::Write(const QString& path, std::shared_ptr<const CSyncState> state,
                           QString& error) {
    const bool known =
        m_state && !m_stamp.isEmpty() && path == m_path && FileStamp(path) == m_stamp;
    if (known && *m_state == *state)
        return true;
    // Units kept as they were are copied from the text written last.
    auto text = std::make_shared<const CSyncStateText>(
        StateText(*state, m_state.get(), m_state ? m_text.get() : nullptr));
    if (!WriteText(path, text->text, error, known)) {
        Keep(path, QByteArray(), nullptr);
        return false;
    }
    Keep(path, FileStamp(path), std::move(state));
    m_text = std::move(text);
    return true;
}

void CSyncStateFile::Keep(const QString& path, const QByteArray& stamp,
                          std::shared_ptr<const CSyncState> state) {
    m_path = path;
    m_stamp = stamp;
    m_state = std::move(state);
    m_text.reset();
}
