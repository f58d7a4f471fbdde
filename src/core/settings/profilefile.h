#pragma once

#include <QString>

// A settings file in the format of private profile files:
//   [Section]
//   Key=Value
// Sections and keys are compared without regard to case; blanks around keys and values are not
// part of them. Every read goes to the file, so changes by others are seen. Writes replace a
// value in place, append a new key at the end of its section and a new section at the end of
// the file, and reach the disk atomically (a temporary file renamed over the old one). The file
// is UTF-8 text.
class CProfileFile {
public:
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
    QString m_path;
};
