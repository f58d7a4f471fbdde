#include "storedlist.h"

#include "app/diagnosticlog.h"
#include "app/userinterface.h"
#include "document/archive.h"
#include "document/compoundfile.h"
#include "document/import1.h"
#include "document/liststorage.h"
#include "document/tododoc.h"
#include "resources/stringtable.h"

#include <QFileInfo>


namespace {

enum : unsigned {
    IDS_INCOMPATIBLE_BUILD = 35104,
    IDS_FAILED_TO_OPEN = 61697,
};


// The load-error report: the log line, then "Failed to open document." with the reason.
void ReportRefusal(const QString& path, const QString& reason) {
    WriteLog("Failed to open '%s': %s\n", qUtf8Printable(path), qUtf8Printable(reason));
    ShowMessage(LoadString(IDS_FAILED_TO_OPEN) + QStringLiteral(" (") + QFileInfo(path).fileName() +
                    QStringLiteral(": ") + reason + u')',
                MB_ICONEXCLAMATION);
}

} // namespace

bool LoadStoredList(const QString& path, CStoredList& out) {
    WriteLog("Attempting to open '%s'\n", qUtf8Printable(path));
    QByteArray bytes;
    CFileError fileError;
    if (!ReadWholeFile(path, bytes, fileError)) {
        CToDoDoc::ReportFileException(path, fileError, false, IDS_FAILED_TO_OPEN);
        return false;
    }

    CCompoundFileStreams streams;
    QString reason;
    const CompoundReadResult result = ReadCompoundFile(bytes, streams, &reason);
    if (result != CompoundReadResult::ok && result != CompoundReadResult::missingContents) {
        if (reason.isEmpty())
            reason = QString::fromLatin1(CompoundReadResultName(result));
        ReportRefusal(path, reason);
        return false;
    }

    switch (DecodeHeader(streams.header, out.header)) {
    case HeaderResult::badVersion: {
        QString text = LoadString(IDS_INCOMPATIBLE_BUILD);
        const QString name = QFileInfo(path).fileName();
        text.replace(QStringLiteral("%1"), name.isEmpty() ? QStringLiteral("File") : name);
        text.replace(QStringLiteral("%2"), DecodeWindows1252(out.header.AppVersionText()));
        WriteLog("Failed to open '%s': incompatible document version %u\n", qUtf8Printable(path),
                 unsigned(out.header.m_wDocVersion));
        ShowMessage(text, MB_ICONEXCLAMATION);
        return false;
    }
    case HeaderResult::damaged:
        ReportRefusal(path, QStringLiteral("invalid header"));
        return false;
    case HeaderResult::ok:
        break;
    }
    WriteLog("ReadHeader: appVersion = %s, docVersion = %lu, enFileType = %u\n",
             out.header.AppVersionText().constData(),
             static_cast<unsigned long>(out.header.m_wDocVersion), 0u);

    try {
        DecodeContents(streams.contents, out.header.m_wDocVersion, out.contents, out.filter);
    } catch (const CArchiveException& e) {
        out.contents.items.clear();
        ReportRefusal(path, QString::fromLatin1(e.what()));
        return false;
    }
    return true;
}

bool IsVersion1Path(const QString& path) {
    return QFileInfo(path).suffix().compare(QStringLiteral("tdo"), Qt::CaseInsensitive) == 0;
}

bool LoadVersion1Items(const QString& path, CToDoDoc& list, bool& complete) {
    complete = false;
    WriteLog("Attempting to open '%s'\n", qUtf8Printable(path));
    QByteArray bytes;
    CFileError fileError;
    if (!ReadWholeFile(path, bytes, fileError)) {
        CToDoDoc::ReportFileException(path, fileError, false, IDS_FAILED_TO_OPEN);
        return false;
    }
    Version1Read read = Version1Read::complete;
    AddVersion1Items(list, bytes, &read);
    switch (read) {
    case Version1Read::complete:
        complete = true;
        break;
    case Version1Read::truncated:
    case Version1Read::damaged:
        ReportVersion1Damage(path, read);
        break;
    }
    return true;
}

void FillListFromStored(CStoredList& stored, CToDoDoc& list, const QString& path) {
    list.SetFont(stored.contents.font);
    if (stored.contents.hasFilter) {
        list.UserFilter().Reset();
        list.UserFilter().CopyFrom(stored.filter);
    }
    for (auto& item : stored.contents.items)
        list.AppendStoredItem(std::move(item));
    stored.contents.items.clear();
    list.SetPathName(QFileInfo(path).absoluteFilePath(), false);
}
