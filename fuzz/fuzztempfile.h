#pragma once

#include <QByteArray>
#include <QString>

// A file in a private folder of its own (made once per process under TMPDIR, /tmp without it)
// for the readers that take a path rather than bytes. Write replaces its content.
class CFuzzTempFile {
public:
    explicit CFuzzTempFile(const char* name);
    const QString& Path() const { return m_path; }
    void Write(const QByteArray& bytes) const;

private:
    QString m_path;
};
