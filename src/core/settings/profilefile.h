#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class CProfileDocument;

// A settings file in the format of private profile files:
//   [Section]
//   Key=Value
// Sections and keys are compared without regard to case; blanks around keys and values are not
// part of them. Every read looks at the file, so changes by others are seen; the file is parsed
// again only when it changed (its size, time stamps or identity), not for every key. A file
// that is not a regular file, or that is larger than kMaxSettingsFileSize, reads as missing and
// is never written over. Writes replace a
// value in place, append a new key at the end of its section and a new section at the end of
// the file, and reach the disk atomically (a temporary file renamed over the old one). The file
// is written as UTF-8 text; a name or value that is not UTF-8 is read as Windows-1252 (the
// files of the Windows version), and writing the value it already has leaves it as it is.
class CProfileFile {
public:
    // The largest settings or keyword file read; a larger one is refused whole.
    static constexpr qint64 kMaxSettingsFileSize = qint64(16) << 20;

    explicit CProfileFile(QString path);

    const QString& Path() const { return m_path; }

    // The value's leading, optionally signed, decimal digits; 0 when it starts with no digit;
    // `def` when the file, section or key is missing.
    int GetInt(const QString& section, const QString& key, int def) const;
    // The value, cut to 4095 characters; `def` when the file, section or key is missing.
    QString GetString(const QString& section, const QString& key, const QString& def) const;

    // Answer false when the file could not be written, or when the section, key or value holds a
    // line break (it would make an entry of its own); the file is then unchanged.
    bool WriteString(const QString& section, const QString& key, const QString& value);
    bool WriteInt(const QString& section, const QString& key, int value);
    // Removes the section's header line and all its entries.
    bool DeleteSection(const QString& section);
    // Removes the key's entry (every copy of it) from the section; true also when there was
    // none. A missing file stays missing.
    bool DeleteKey(const QString& section, const QString& key);

private:
    // The file as it is now: the parsed copy when the file did not change since, else parsed
    // anew. Null when the file exists but cannot be read.
    std::shared_ptr<const CProfileDocument> Current() const;
    // Writes `doc` (a changed copy of Current()) and keeps it as the parsed copy.
    bool Store(std::shared_ptr<CProfileDocument> doc);

    QString m_path;
    mutable std::shared_ptr<const CProfileDocument> m_parsed;
    mutable QByteArray m_parsedStamp; // what the file was when m_parsed was read
};
