#pragma once

#include "document/listfile.h"
#include "view/viewfilter.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

// What a list file holds, exactly as stored: nothing purged, no placeholder removed, no day
// processing, the status words as read.
struct CListFileData {
    CListHeader header;
    CListContents contents; // contents.hasFilter: `filter` holds the file's filter record
    CViewFilter filter;
    QByteArray contentsBytes;     // the "Contents" stream as stored
    bool contentsMissing = false; // the file has no "Contents" stream (it reads as an empty one)
};

// Why a list file was refused: the message for the person (its number and its text, which
// names the file where the message does) and the reason for the log.
struct CListReadError {
    enum Kind {
        none,
        notAList,            // not a compound file, no "Header" stream, or a damaged container
        incompatibleVersion, // a header version outside 20007..30003
        damagedHeader,       // a header too short for its fields
        damagedContents,     // the "Contents" stream cannot be read
    };
    Kind kind = none;
    unsigned messageId = 0; // 35104 for an incompatible version, else 61697
    QString message;
    QString reason;
    uint16_t docVersion = 0; // the file's version (0 when the header could not be read)
    QString appVersion;      // the version text stored in the file's header
};

// The list reader: decodes the bytes of the list file at `path` (the path only names the file in
// messages) into `out`. Writes the header's "ReadHeader" line to the log; shows nothing. On
// failure answers false with `error` and leaves `out` without items. The file's bytes are let go
// as soon as its streams are out of them (pass them with std::move for their memory to go).
// With `keepContentsBytes` false, `out.contentsBytes` stays empty and the memory of the stream is
// given back while the items are read (for a caller that never writes the list back).
bool ReadListFile(const QString& path, QByteArray bytes, CListFileData& out, CListReadError& error,
                  bool keepContentsBytes = true);

// Message 35104, "%1 was created with incompatible build %2", for `what` (a file's name, or
// "Item") and a stored version text.
QString IncompatibleBuildMessage(const QString& what, const QString& version);
