/*
 * Turns the bytes of a compound file into a list's header, filter and items, or into an error. The
 * container is split into streams first, then the header is decoded, then the contents, whose
 * decoding needs the header's document version. A stage that fails ends the read through a helper
 * that fills the error and returns false.
 */
#include "document/listreader.h"

#include "app/diagnosticlog.h"
#include "document/archive.h"
#include "document/compoundfile.h"
#include "resources/stringtable.h"

#include <QFileInfo>

namespace {

enum : unsigned {
    IDS_INCOMPATIBLE_BUILD = 35104,
    IDS_FAILED_TO_OPEN = 61697,
};

// Kinds that pass here share one message for the person; `kind` and `reason` tell them apart.
bool Refuse(CListReadError& error, CListReadError::Kind kind, const QString& reason) {
    error.kind = kind;
    error.messageId = IDS_FAILED_TO_OPEN;
    error.message = LoadString(IDS_FAILED_TO_OPEN);
    error.reason = reason;
    return false;
}

bool RefuseVersion(CListReadError& error, const QString& path, const CListHeader& header) {
    const QString name = QFileInfo(path).fileName();
    error.kind = CListReadError::incompatibleVersion;
    error.messageId = IDS_INCOMPATIBLE_BUILD;
    // `error.appVersion` must be filled before this call. A path without a file name, such as one
    // ending in a slash, is shown as "File".
    error.message =
        IncompatibleBuildMessage(name.isEmpty() ? QStringLiteral("File") : name, error.appVersion);
    error.reason = QStringLiteral("incompatible document version %1").arg(header.m_wDocVersion);
    return false;
}

} // namespace

QString IncompatibleBuildMessage(const QString& what, const QString& version) {
    QString text = LoadString(IDS_INCOMPATIBLE_BUILD);
    text.replace(QStringLiteral("%1"), what);
    text.replace(QStringLiteral("%2"), version);
    return text;
}

bool ReadListFile(const QString& path, QByteArray bytes, CListFileData& out,
                  CListReadError& error, bool keepContentsBytes) {
    error = CListReadError();
    CCompoundFileStreams streams;
    QString reason;
    CStreamPlace place;
    const CompoundReadResult result = ReadCompoundFile(bytes, streams, &reason, &place);
    if (place.offset >= 0) {
        // The stream stands in the file's bytes: they become the stream, without a copy (the
        // buffer is ours alone, so cutting off its start and end moves nothing).
        bytes.remove(0, place.offset);
        // The size counts from the new start, so the front goes first: offset 512 and size 4096
        // keep bytes 512 to 4607.
        bytes.truncate(place.size);
        streams.contents = std::move(bytes);
    }
    bytes = QByteArray(); // the streams hold what is read from here on
    // A missing contents stream is no refusal: reading goes on and `contentsMissing` records it.
    if (result != CompoundReadResult::ok && result != CompoundReadResult::missingContents)
        return Refuse(error, CListReadError::notAList,
                      reason.isEmpty() ? QString::fromLatin1(CompoundReadResultName(result))
                                       : reason);

    const HeaderResult header = DecodeHeader(streams.header, out.header);
    // Copied before the switch, so that a refusal carries them too.
    error.docVersion = out.header.m_wDocVersion;
    error.appVersion = DecodeWindows1252(out.header.AppVersionText());
    switch (header) {
    case HeaderResult::badVersion:
        return RefuseVersion(error, path, out.header);
    case HeaderResult::damaged:
        return Refuse(error, CListReadError::damagedHeader, QStringLiteral("invalid header"));
    case HeaderResult::ok:
        break;
    }
    WriteLog("ReadHeader: appVersion = %s, docVersion = %lu, enFileType = %u\n",
             out.header.AppVersionText().constData(),
             static_cast<unsigned long>(out.header.m_wDocVersion), 0u);

    out.contentsMissing = result == CompoundReadResult::missingContents;
    try {
        DecodeContents(streams.contents, out.header.m_wDocVersion, out.contents, out.filter,
                       !keepContentsBytes);
    } catch (const CArchiveException& e) {
        // Items decoded before the exception are dropped, so the caller never gets part of a list.
        out.contents.items.clear();
        return Refuse(error, CListReadError::damagedContents, QString::fromLatin1(e.what()));
    }
    // Moved out after decoding, which still reads the stream.
    if (keepContentsBytes)
        out.contentsBytes = std::move(streams.contents);
    return true;
}
