#include "settings/profilefile.h"

#include "app/savefile.h"
#include "document/archive.h"
#include "document/liststorage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <climits>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace {

// The longest string value handed out by GetString.
constexpr qsizetype kMaxValueLength = 4095;

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// A name or value of the file: UTF-8, as this program writes it, or else Windows-1252, as the
// Windows version wrote its files.
QString DecodeText(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return DecodeWindows1252(bytes);
    return text;
}

bool SameName(const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// One line of the file as it is stored: its text and its line end ("\n", "\r\n", or nothing
// for a last line without one). Lines are kept as bytes so that whatever the program does not
// understand is written back exactly as it was read.
struct Line {
    enum Kind { Blank, Other, Section, Entry };

    QByteArray text;
    QByteArray eol;
    Kind kind = Other;
    QString name;            // section name or key
    qsizetype valueFrom = 0; // an entry's value: text.mid(valueFrom, valueTo - valueFrom)
    qsizetype valueTo = 0;
};

void Classify(Line& line, bool firstLine) {
    const QByteArray& t = line.text;
    qsizetype from = 0;
    qsizetype to = t.size();
    if (firstLine && t.startsWith("\xEF\xBB\xBF"))
        from = 3; // a byte order mark left by some editors
    while (from < to && IsBlank(t[from]))
        ++from;
    while (to > from && IsBlank(t[to - 1]))
        --to;

    if (from == to) {
        line.kind = Line::Blank;
        return;
    }
    if (t[from] == '[') {
        qsizetype nameFrom = from + 1;
        qsizetype nameTo = t.indexOf(']', nameFrom);
        if (nameTo < 0 || nameTo > to)
            nameTo = to;
        while (nameFrom < nameTo && IsBlank(t[nameFrom]))
            ++nameFrom;
        while (nameTo > nameFrom && IsBlank(t[nameTo - 1]))
            --nameTo;
        line.kind = Line::Section;
        line.name = DecodeText(t.mid(nameFrom, nameTo - nameFrom));
        return;
    }
    if (t[from] == ';' || t[from] == '#') {
        line.kind = Line::Other; // a comment
        return;
    }
    const qsizetype equals = t.indexOf('=', from);
    if (equals < 0 || equals >= to) {
        line.kind = Line::Other;
        return;
    }
    qsizetype keyTo = equals;
    while (keyTo > from && IsBlank(t[keyTo - 1]))
        --keyTo;
    qsizetype valueFrom = equals + 1;
    while (valueFrom < to && IsBlank(t[valueFrom]))
        ++valueFrom;
    line.kind = Line::Entry;
    line.name = DecodeText(t.mid(from, keyTo - from));
    line.valueFrom = valueFrom;
    line.valueTo = to;
}

} // namespace

// The file split into lines, with the positions of its sections.
class CProfileDocument {
public:
    // Reads the file. A missing file is an empty document; false when it exists but cannot be
    // read (it must not be overwritten then).
    bool Read(const QString& path) {
        m_lines.clear();
        m_original.clear();
        m_existed = QFileInfo::exists(path) || QFileInfo(path).isSymLink();
        if (!m_existed)
            return true;
        CFileError error;
        if (!ReadWholeFile(path, m_original, error, CProfileFile::kMaxSettingsFileSize))
            return false;
        Split();
        return true;
    }

    // After the document was written: what it holds is what the file holds.
    void MarkWritten() {
        m_original = Join();
        m_existed = true;
    }

    // The index of the first entry `key` in a section `section`, or -1.
    qsizetype FindEntry(const QString& section, const QString& key) const {
        bool inSection = false;
        for (qsizetype i = 0; i < qsizetype(m_lines.size()); ++i) {
            const Line& line = m_lines[i];
            if (line.kind == Line::Section)
                inSection = SameName(line.name, section);
            else if (inSection && line.kind == Line::Entry && SameName(line.name, key))
                return i;
        }
        return -1;
    }

    QByteArray Value(qsizetype index) const {
        const Line& line = m_lines[index];
        return line.text.mid(line.valueFrom, line.valueTo - line.valueFrom);
    }

    void SetValue(qsizetype index, const QByteArray& value) {
        Line& line = m_lines[index];
        QByteArray text = line.text.left(line.valueFrom);
        if (value.isEmpty()) {
            while (!text.isEmpty() && IsBlank(text.back()))
                text.chop(1);
        }
        text += value;
        line.text = text;
        line.valueTo = line.valueFrom + value.size();
    }

    // Adds `key=value` after the last non-blank line of the first section `section`, or a new
    // section at the end of the file.
    void AddEntry(const QString& section, const QString& key, const QByteArray& value) {
        const QByteArray entry = key.toUtf8() + '=' + value;
        const qsizetype header = FindSection(section, 0);
        if (header < 0) {
            if (!m_lines.empty() && m_lines.back().kind != Line::Blank)
                Insert(qsizetype(m_lines.size()), QByteArray());
            Insert(qsizetype(m_lines.size()), '[' + section.toUtf8() + ']');
            Insert(qsizetype(m_lines.size()), entry);
            return;
        }
        qsizetype last = header;
        for (qsizetype i = header + 1; i < qsizetype(m_lines.size()); ++i) {
            if (m_lines[i].kind == Line::Section)
                break;
            if (m_lines[i].kind != Line::Blank)
                last = i;
        }
        Insert(last + 1, entry);
    }

    // Removes every section `section` with all its lines; true when there was one.
    bool RemoveSection(const QString& section) {
        bool removed = false;
        for (qsizetype header = FindSection(section, 0); header >= 0;
             header = FindSection(section, header)) {
            qsizetype end = header + 1;
            while (end < qsizetype(m_lines.size()) && m_lines[end].kind != Line::Section)
                ++end;
            const bool atEnd = end == qsizetype(m_lines.size());
            m_lines.erase(m_lines.begin() + header, m_lines.begin() + end);
            if (atEnd) {
                // No separating blank lines left dangling at the end of the file.
                while (!m_lines.empty() && m_lines.back().kind == Line::Blank)
                    m_lines.pop_back();
            }
            removed = true;
        }
        return removed;
    }

    // Removes every entry `key` of every section `section`; true when there was one.
    bool RemoveEntry(const QString& section, const QString& key) {
        bool removed = false;
        for (qsizetype index = FindEntry(section, key); index >= 0;
             index = FindEntry(section, key)) {
            m_lines.erase(m_lines.begin() + index);
            removed = true;
        }
        return removed;
    }

    QByteArray Join() const {
        QByteArray data;
        for (const Line& line : m_lines)
            data += line.text + line.eol;
        return data;
    }

    bool Changed() const { return !m_existed || Join() != m_original; }

private:
    void Split() {
        qsizetype from = 0;
        while (from < m_original.size()) {
            const qsizetype newline = m_original.indexOf('\n', from);
            Line line;
            if (newline < 0) {
                line.text = m_original.mid(from);
                from = m_original.size();
            } else {
                qsizetype textEnd = newline;
                if (textEnd > from && m_original[textEnd - 1] == '\r')
                    --textEnd;
                line.text = m_original.mid(from, textEnd - from);
                line.eol = m_original.mid(textEnd, newline + 1 - textEnd);
                from = newline + 1;
            }
            Classify(line, m_lines.empty());
            m_lines.push_back(std::move(line));
        }
    }

    // The line end new lines take: the file's own, "\n" for a new file.
    QByteArray LineEnd() const {
        for (const Line& line : m_lines) {
            if (!line.eol.isEmpty())
                return line.eol;
        }
        return QByteArrayLiteral("\n");
    }

    qsizetype FindSection(const QString& section, qsizetype from) const {
        for (qsizetype i = from; i < qsizetype(m_lines.size()); ++i) {
            if (m_lines[i].kind == Line::Section && SameName(m_lines[i].name, section))
                return i;
        }
        return -1;
    }

    void Insert(qsizetype index, const QByteArray& text) {
        const QByteArray eol = LineEnd();
        // The line before may be the file's last one without a line end.
        if (index > 0 && m_lines[index - 1].eol.isEmpty())
            m_lines[index - 1].eol = eol;
        Line line;
        line.text = text;
        line.eol = eol;
        Classify(line, index == 0);
        m_lines.insert(m_lines.begin() + index, std::move(line));
    }

    std::vector<Line> m_lines;
    QByteArray m_original;
    bool m_existed = false;
};

namespace {

bool WriteDocument(const QString& path, const CProfileDocument& doc) {
    if (!doc.Changed())
        return true;
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo::exists(folder)) {
        QDir().mkpath(QFileInfo(folder).absolutePath());
        ::mkdir(QFile::encodeName(folder).constData(), 0700);
    }
    if (!QFileInfo(folder).isDir())
        return false;
    return WriteFileAtomically(path, doc.Join(), nullptr, 0600);
}

// The leading, optionally signed, decimal digits of `text`; 0 without digits. Values beyond the
// range of int are held at its ends.
int LeadingInt(const QByteArray& text) {
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > 1LL + INT_MAX)
            value = 1LL + INT_MAX;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    return int(value);
}

} // namespace

CProfileFile::CProfileFile(QString path) : m_path(std::move(path)) {}

std::shared_ptr<const CProfileDocument> CProfileFile::Current() const {
    const QByteArray stamp = FileStamp(m_path);
    if (m_parsed && stamp == m_parsedStamp)
        return m_parsed;
    auto doc = std::make_shared<CProfileDocument>();
    m_parsed.reset();
    if (!doc->Read(m_path))
        return nullptr;
    // A file changed while it was read is parsed again next time.
    if (FileStamp(m_path) == stamp) {
        m_parsed = doc;
        m_parsedStamp = stamp;
    }
    return doc;
}

bool CProfileFile::Store(std::shared_ptr<CProfileDocument> doc) {
    if (!WriteDocument(m_path, *doc)) {
        m_parsed.reset();
        return false;
    }
    doc->MarkWritten();
    m_parsedStamp = FileStamp(m_path);
    m_parsed = std::move(doc);
    return true;
}

int CProfileFile::GetInt(const QString& section, const QString& key, int def) const {
    const auto doc = Current();
    if (!doc)
        return def;
    const qsizetype index = doc->FindEntry(section, key);
    return index < 0 ? def : LeadingInt(doc->Value(index));
}

QString CProfileFile::GetString(const QString& section, const QString& key,
                                const QString& def) const {
    const auto doc = Current();
    if (!doc)
        return def;
    const qsizetype index = doc->FindEntry(section, key);
    if (index < 0)
        return def;
    QString value = DecodeText(doc->Value(index));
    if (value.size() > kMaxValueLength) {
        qsizetype length = kMaxValueLength;
        if (value[length - 1].isHighSurrogate())
            --length; // never half a character
        value.truncate(length);
    }
    return value;
}

bool CProfileFile::WriteString(const QString& section, const QString& key, const QString& value) {
    // A line break would end the entry early and make the rest of the text an entry of its own.
    const auto breaksLine = [](const QString& s) { return s.contains(u'\n') || s.contains(u'\r'); };
    if (breaksLine(section) || breaksLine(key) || breaksLine(value))
        return false;
    const auto current = Current();
    if (!current)
        return false;
    auto doc = std::make_shared<CProfileDocument>(*current);
    const QByteArray bytes = value.toUtf8();
    const qsizetype index = doc->FindEntry(section, key);
    if (index >= 0 && DecodeText(doc->Value(index)) == value)
        return true; // kept as it is written, in whichever encoding
    if (index >= 0)
        doc->SetValue(index, bytes);
    else
        doc->AddEntry(section, key, bytes);
    return Store(std::move(doc));
}

bool CProfileFile::WriteInt(const QString& section, const QString& key, int value) {
    return WriteString(section, key, QString::number(value));
}

bool CProfileFile::DeleteSection(const QString& section) {
    const auto current = Current();
    if (!current)
        return false;
    auto doc = std::make_shared<CProfileDocument>(*current);
    if (!doc->RemoveSection(section))
        return true;
    return Store(std::move(doc));
}

bool CProfileFile::DeleteKey(const QString& section, const QString& key) {
    const auto current = Current();
    if (!current)
        return false;
    auto doc = std::make_shared<CProfileDocument>(*current);
    if (!doc->RemoveEntry(section, key))
        return true;
    return Store(std::move(doc));
}
