#pragma once

#include <QByteArray>
#include <QString>

// The container of a list file: an MS-CFB compound file whose root storage holds the two
// streams "Header" and "Contents". What the streams hold is the list document's business; this
// layer only moves their bytes in and out of the container, entirely in memory.

// Names of the two streams, exactly as stored in the root storage.
inline constexpr char kHeaderStreamName[] = "Header";
inline constexpr char kContentsStreamName[] = "Contents";

struct CCompoundFileStreams {
    QByteArray header;
    QByteArray contents;

    bool operator==(const CCompoundFileStreams&) const = default;
};

enum class CompoundReadResult {
    ok,
    notCompound,     // empty, or does not start with the compound-file signature
    missingHeader,   // a readable compound file without a "Header" stream in its root storage
    missingContents, // has "Header" but no "Contents" stream in its root storage
    damaged,         // starts like a compound file but its structure or a stream cannot be read
};

// Reads the "Header" and "Contents" streams from the root storage of the compound file held in
// `bytes`. Any sector size, version and writer is accepted; other streams and storages are
// ignored. Stream names must match exactly (case included). A stream counts as missing only in
// a file that is otherwise sound: a stream absent from a truncated file, or from one whose
// structure needed repair, makes the answer damaged. When both streams are missing the answer
// is missingHeader; an entry of the name that is a storage counts as missing.
// On ok `out` holds copies of both streams; on missingContents it holds the "Header" stream and
// empty contents; on any other answer `out` is left as it was. Every answer but ok sets `error`
// (when given) to a description for the log. No stream size beyond the size of
// `bytes` is believed, so no buffer outgrows the input.
// With `contentsPlace`, a "Contents" stream that stands in `bytes` as one run of bytes (as in
// every file this program writes) is not copied: `out.contents` stays empty and the place tells
// where the stream is in `bytes`; otherwise the place is left at {-1, 0} and the stream copied.
struct CStreamPlace {
    qsizetype offset = -1;
    qsizetype size = 0;
};
CompoundReadResult ReadCompoundFile(const QByteArray& bytes, CCompoundFileStreams& out,
                                    QString* error = nullptr, CStreamPlace* contentsPlace = nullptr);

// Builds a compound file (version 3, 512-byte sectors, 64-byte mini sectors, no class
// identifier) whose root storage holds exactly the streams "Header" and "Contents" with the bytes
// of `streams`, and puts the whole file into `out`. Answers false, with `error` set and `out` left
// as it was, only when the container cannot be built.
bool WriteCompoundFile(const CCompoundFileStreams& streams, QByteArray& out,
                       QString* error = nullptr);

// A short English name of `result` for log lines and test output.
const char* CompoundReadResultName(CompoundReadResult result);
