#pragma once

#include "document/listfont.h"
#include "model/todoitem.h"

#include <QByteArray>

#include <cstdint>
#include <memory>
#include <vector>

class CViewFilter;

// The two streams of a list file, byte for byte.

// Oldest and newest document versions this program reads.
constexpr uint16_t kOldestDocVersion = 20007;
constexpr uint16_t kNewestDocVersion = 30003;
// Files from this version on store the user filter.
constexpr uint16_t kFilterDocVersion = 20027;

// The "Header" stream: 30 bytes.
struct CListHeader {
    QByteArray m_szAppVersion = QByteArray(16, '\0'); // exactly 16 bytes, zero-padded
    uint16_t m_wDocVersion = kNewestDocVersion;
    int32_t m_rcWindow[4] = {0, 0, 0, 0}; // left, top, right, bottom
    int16_t m_fMaximized = 0;
    int16_t m_fMinimized = 0;

    static constexpr int kStoredSize = 30;

    // The version text up to its first zero byte.
    QByteArray AppVersionText() const;
    // Zero bytes, then at most 16 bytes of `version`.
    void SetAppVersion(const QByteArray& version);
};

QByteArray EncodeHeader(const CListHeader& header);

enum class HeaderResult { ok, badVersion, damaged };
// `damaged`: fewer than 18 bytes (no version), or a good version but fewer than 30 bytes.
// `badVersion`: a version outside 20007..30003 (the version text is still read).
HeaderResult DecodeHeader(const QByteArray& bytes, CListHeader& out);

// The "Contents" stream: the font record, the user filter, the items as objects, and the
// count of embedded objects (always 0 here). Writing logs "Serialized %u entries".
QByteArray EncodeContents(const CListFont& font, const CViewFilter& filter, const std::vector<const CToDoItem*>& items);

struct CListContents {
    CListFont font;
    bool hasFilter = false; // the list's user filter is in `filter`: files older than 20027
                            // with contents store none
    std::vector<std::unique_ptr<CToDoItem>> items;
};
// Reads a stream written in the layout of `docVersion` into `out` (whose filter record the
// caller supplies, read into `filter` when the version has one). Throws CArchiveException:
// endOfFile for data that ends early, badClass for an unknown class name, badSchema for a wrong
// schema, badIndex for a reference to nothing read so far (or to an item already in the list).
// An empty stream reads as an empty list with the default font and a reset filter (hasFilter
// set, whatever the version).
// With `releaseRead`, the memory of the bytes already read is given back to the system as the
// items are read (the caller's buffer must be its own and is garbage afterwards).
void DecodeContents(const QByteArray& bytes, uint16_t docVersion, CListContents& out, CViewFilter& filter,
                    bool releaseRead = false);
