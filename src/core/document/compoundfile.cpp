#include "document/compoundfile.h"

// Only the headers needed here: the umbrella header pulls in GIO, whose "signals" members clash
// with Qt's keyword macros.
#include <gsf/gsf-infile-impl.h>
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

#include <QStringList>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// The library logs its complaints about damaged files under these domains. While a read runs
// they are collected for its error text (and as a sign of damage) instead of going to stderr.
constexpr const char* kGsfLogDomains[] = {"libgsf", "libgsf:msole"};
thread_local QStringList* t_gsfMessages = nullptr;

void CollectGsfMessage(const gchar* domain, GLogLevelFlags level, const gchar* message,
                       gpointer userData) {
    if (t_gsfMessages != nullptr && (level & G_LOG_LEVEL_ERROR) == 0) {
        t_gsfMessages->append(QString::fromUtf8(message));
        return;
    }
    g_log_default_handler(domain, level, message, userData);
}

void EnsureGsf() {
    static const bool initialised = [] {
        gsf_init();
        for (const char* domain : kGsfLogDomains)
            g_log_set_handler(domain,
                              static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL |
                                                          G_LOG_FLAG_RECURSION),
                              CollectGsfMessage, nullptr);
        return true;
    }();
    (void)initialised;
}

// Collects the library's messages for as long as it lives.
class CGsfMessageScope {
public:
    CGsfMessageScope() : m_previous(t_gsfMessages) { t_gsfMessages = &m_messages; }
    ~CGsfMessageScope() { t_gsfMessages = m_previous; }
    CGsfMessageScope(const CGsfMessageScope&) = delete;
    CGsfMessageScope& operator=(const CGsfMessageScope&) = delete;
    const QStringList& Messages() const { return m_messages; }

private:
    QStringList m_messages;
    QStringList* m_previous;
};

struct CObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T> using GsfPtr = std::unique_ptr<T, CObjectUnref>;

struct CErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, CErrorFree>;

constexpr unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr int kHeaderSize = 512;
constexpr int kSectorShiftOffset = 0x1E;
// Our own files: version 3, 512-byte sectors, 64-byte mini sectors.
constexpr unsigned kSectorSize = 512;
constexpr unsigned kMiniSectorSize = 64;
// The largest stream a version-3 file may hold.
constexpr qsizetype kMaxStreamSize = qsizetype(1) << 31;

void SetError(QString* error, const QString& text) {
    if (error != nullptr)
        *error = text;
}

// `text` followed by the first few of the library's messages.
QString WithDetails(QString text, const QStringList& details) {
    constexpr int kShown = 3;
    if (details.isEmpty())
        return text;
    text += QStringLiteral(" (") + details.mid(0, kShown).join(QStringLiteral("; "));
    if (details.size() > kShown)
        text += QStringLiteral("; %1 more").arg(details.size() - kShown);
    return text + QLatin1Char(')');
}

uint32_t GetU16(const QByteArray& bytes, qsizetype at) {
    return static_cast<unsigned char>(bytes[at]) |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8;
}
uint32_t GetU32(const QByteArray& bytes, qsizetype at) {
    return GetU16(bytes, at) | GetU16(bytes, at + 2) << 16;
}

// The sector size of the compound file in `bytes` (at least a header long), or 0 when its
// sector shift is out of reason.
qint64 SectorSize(const QByteArray& bytes) {
    const uint32_t shift = GetU16(bytes, kSectorShiftOffset);
    return shift >= 6 && shift <= 30 ? qint64(1) << shift : 0;
}

// Whether the file is its header sector followed by whole sectors, as every complete compound
// file is.
bool HoldsWholeSectors(const QByteArray& bytes) {
    const qint64 sectorSize = SectorSize(bytes);
    if (sectorSize == 0)
        return false;
    const qint64 headerSector = std::max<qint64>(kHeaderSize, sectorSize);
    return bytes.size() >= headerSector && (bytes.size() - headerSector) % sectorSize == 0;
}

// The root entry has no siblings. The library follows sibling links of the root all the same:
// the entries it reaches that way are never freed, and having seen them once it leaves them out
// of the root storage. Answers where the root's two sibling links are when either is set, else
// -1.
qsizetype RootSiblingLinks(const QByteArray& bytes) {
    constexpr int kFirstDirectorySectorOffset = 0x30;
    constexpr int kLeftSiblingOffset = 68;
    constexpr uint32_t kNoStream = 0xFFFFFFFF;
    const qint64 sectorSize = SectorSize(bytes);
    if (sectorSize == 0)
        return -1;
    const qint64 links = std::max<qint64>(kHeaderSize, sectorSize) +
                         qint64(GetU32(bytes, kFirstDirectorySectorOffset)) * sectorSize +
                         kLeftSiblingOffset;
    if (links + 8 > bytes.size() ||
        (GetU32(bytes, links) == kNoStream && GetU32(bytes, links + 4) == kNoStream))
        return -1;
    return links;
}

enum class FindResult { found, missing, notStream, unreadable };

// Reads the stream `name` of `root` into `data`. `limit` bounds the size believed. When the
// stream cannot be read, `reason` may get the library's explanation. With `place`, a stream that
// the library finds in one run of `source` (the buffer it reads) is not copied: `data` stays
// empty and `place` says where it is.
FindResult ReadStream(GsfInfile* root, const char* name, qsizetype limit, QByteArray& data,
                      QString& reason, const QByteArray* source = nullptr,
                      CStreamPlace* place = nullptr) {
    const int count = gsf_infile_num_children(root);
    int index = -1;
    for (int i = 0; i < count && index < 0; ++i) {
        const char* childName = gsf_infile_name_by_index(root, i);
        if (childName != nullptr && std::strcmp(childName, name) == 0)
            index = i;
    }
    if (index < 0)
        return FindResult::missing;

    // Through the class rather than gsf_infile_child_by_index(), which prints the reason of a
    // failure to stderr instead of answering it.
    GError* rawError = nullptr;
    GsfPtr<GsfInput> child(
        GSF_INFILE_CLASS(G_OBJECT_GET_CLASS(root))->child_by_index(root, index, &rawError));
    const ErrorPtr childError(rawError);
    if (!child) {
        if (childError && childError->message != nullptr)
            reason = QString::fromUtf8(childError->message);
        return FindResult::unreadable;
    }
    if (GSF_IS_INFILE(child.get()) && gsf_infile_num_children(GSF_INFILE(child.get())) >= 0)
        return FindResult::notStream;

    const gsf_off_t size = gsf_input_size(child.get());
    if (size < 0 || size > limit)
        return FindResult::unreadable;
    if (place != nullptr && source != nullptr && size > 0) {
        // Without a buffer the library answers its own bytes: those of the source when the
        // stream's sectors follow one another there, else a copy of its own.
        const auto* at = reinterpret_cast<const char*>(
            gsf_input_read(child.get(), static_cast<size_t>(size), nullptr));
        if (at == nullptr)
            return FindResult::unreadable;
        const char* begin = source->constData();
        if (at >= begin && at + size <= begin + source->size()) {
            *place = CStreamPlace{at - begin, static_cast<qsizetype>(size)};
            data = QByteArray();
        } else {
            data = QByteArray(at, static_cast<qsizetype>(size));
        }
        return FindResult::found;
    }
    QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
    if (size > 0 && gsf_input_read(child.get(), static_cast<size_t>(size),
                                   reinterpret_cast<guint8*>(bytes.data())) == nullptr)
        return FindResult::unreadable;
    data = std::move(bytes);
    return FindResult::found;
}

bool WriteStream(GsfOutfile* file, const char* name, const QByteArray& data, QString* error) {
    GsfPtr<GsfOutput> child(gsf_outfile_new_child(file, name, FALSE));
    if (!child) {
        SetError(error, QStringLiteral("cannot create the stream \"%1\"").arg(QLatin1String(name)));
        return false;
    }
    const bool written =
        data.isEmpty() || gsf_output_write(child.get(), static_cast<size_t>(data.size()),
                                           reinterpret_cast<const guint8*>(data.constData()));
    const bool closed = gsf_output_close(child.get());
    if (!written || !closed) {
        SetError(error, QStringLiteral("cannot write the stream \"%1\"").arg(QLatin1String(name)));
        return false;
    }
    return true;
}

// The answer for a stream that is not there. Without "Contents" the file is still a list (an
// empty one), so the "Header" already read goes to the caller with empty contents.
CompoundReadResult Missing(CompoundReadResult missing, CCompoundFileStreams&& streams,
                           CCompoundFileStreams& out) {
    if (missing == CompoundReadResult::missingContents) {
        streams.contents.clear();
        out = std::move(streams);
    }
    return missing;
}

} // namespace

const char* CompoundReadResultName(CompoundReadResult result) {
    switch (result) {
    case CompoundReadResult::ok:
        return "ok";
    case CompoundReadResult::notCompound:
        return "notCompound";
    case CompoundReadResult::missingHeader:
        return "missingHeader";
    case CompoundReadResult::missingContents:
        return "missingContents";
    case CompoundReadResult::damaged:
        return "damaged";
    }
    return "?";
}

CompoundReadResult ReadCompoundFile(const QByteArray& bytes, CCompoundFileStreams& out,
                                    QString* error, CStreamPlace* contentsPlace) {
    if (contentsPlace != nullptr)
        *contentsPlace = CStreamPlace();
    if (bytes.size() < static_cast<qsizetype>(sizeof kSignature) ||
        std::memcmp(bytes.constData(), kSignature, sizeof kSignature) != 0) {
        SetError(error, bytes.isEmpty() ? QStringLiteral("the file is empty")
                                        : QStringLiteral("not a compound file"));
        return CompoundReadResult::notCompound;
    }
    if (bytes.size() < kHeaderSize) {
        SetError(error, QStringLiteral("the compound file is truncated"));
        return CompoundReadResult::damaged;
    }

    EnsureGsf();
    CGsfMessageScope messages;

    // The library reads the caller's buffer, which outlives every object made here; or a copy
    // without the root's sibling links, when they are set.
    QByteArray unlinked;
    const QByteArray* source = &bytes;
    if (const qsizetype links = RootSiblingLinks(bytes); links >= 0) {
        unlinked = QByteArray(bytes.constData(), bytes.size());
        unlinked.replace(links, 8, QByteArray(8, '\xFF'));
        source = &unlinked;
    }
    GsfPtr<GsfInput> input(gsf_input_memory_new(
        reinterpret_cast<const guint8*>(source->constData()), source->size(), FALSE));
    if (!input) {
        SetError(error, QStringLiteral("cannot read the buffer"));
        return CompoundReadResult::damaged;
    }
    GError* rawError = nullptr;
    GsfPtr<GsfInfile> root(gsf_infile_msole_new(input.get(), &rawError));
    const ErrorPtr openError(rawError);
    if (!root) {
        QString text = QStringLiteral("damaged compound file");
        if (openError && openError->message != nullptr)
            text += QStringLiteral(": ") + QString::fromUtf8(openError->message);
        SetError(error, WithDetails(text, messages.Messages()));
        return CompoundReadResult::damaged;
    }

    CCompoundFileStreams streams;
    struct Wanted {
        const char* name;
        QByteArray* data;
        CompoundReadResult missing;
    };
    // In place only in the caller's own buffer, not in the copy without the sibling links.
    CStreamPlace place;
    CStreamPlace* wantedPlace = contentsPlace != nullptr && source == &bytes ? &place : nullptr;
    for (const Wanted& wanted :
         {Wanted{kHeaderStreamName, &streams.header, CompoundReadResult::missingHeader},
          Wanted{kContentsStreamName, &streams.contents, CompoundReadResult::missingContents}}) {
        const QString name = QLatin1String(wanted.name);
        QString reason;
        const bool contents = wanted.data == &streams.contents;
        switch (ReadStream(root.get(), wanted.name, bytes.size(), *wanted.data, reason,
                           contents ? source : nullptr, contents ? wantedPlace : nullptr)) {
        case FindResult::found:
            break;
        case FindResult::missing:
            // The library drops directory entries it cannot make sense of. A stream absent from
            // a file it complained about, or from a truncated file, may well have been there:
            // call that damage, so that nobody takes the file for one without that stream.
            if (!messages.Messages().isEmpty() || !HoldsWholeSectors(bytes)) {
                SetError(error, WithDetails(QStringLiteral("the compound file is damaged: no "
                                                           "readable \"%1\" stream")
                                                .arg(name),
                                            messages.Messages()));
                return CompoundReadResult::damaged;
            }
            SetError(error, QStringLiteral("the compound file has no \"%1\" stream").arg(name));
            return Missing(wanted.missing, std::move(streams), out);
        case FindResult::notStream:
            SetError(
                error,
                QStringLiteral("\"%1\" in the compound file is a storage, not a stream").arg(name));
            return Missing(wanted.missing, std::move(streams), out);
        case FindResult::unreadable:
            SetError(
                error,
                WithDetails(
                    QStringLiteral("the \"%1\" stream of the compound file is damaged").arg(name),
                    reason.isEmpty() ? messages.Messages()
                                     : messages.Messages() + QStringList{reason}));
            return CompoundReadResult::damaged;
        }
    }
    out = std::move(streams);
    if (wantedPlace != nullptr)
        *contentsPlace = place;
    return CompoundReadResult::ok;
}

bool WriteCompoundFile(const CCompoundFileStreams& streams, QByteArray& out, QString* error) {
    if (streams.header.size() > kMaxStreamSize || streams.contents.size() > kMaxStreamSize) {
        SetError(error, QStringLiteral("a stream is too large for a compound file"));
        return false;
    }
    EnsureGsf();
    GsfPtr<GsfOutput> sink(gsf_output_memory_new());
    if (!sink) {
        SetError(error, QStringLiteral("cannot create the memory buffer"));
        return false;
    }
    GsfPtr<GsfOutfile> file(gsf_outfile_msole_new_full(sink.get(), kSectorSize, kMiniSectorSize));
    if (!file) {
        SetError(error, QStringLiteral("cannot create the compound file"));
        return false;
    }
    if (!WriteStream(file.get(), kHeaderStreamName, streams.header, error) ||
        !WriteStream(file.get(), kContentsStreamName, streams.contents, error))
        return false;
    if (!gsf_output_close(GSF_OUTPUT(file.get()))) {
        const GError* closeError = gsf_output_error(GSF_OUTPUT(file.get()));
        QString text = QStringLiteral("cannot complete the compound file");
        if (closeError != nullptr && closeError->message != nullptr)
            text += QStringLiteral(": ") + QString::fromUtf8(closeError->message);
        SetError(error, text);
        return false;
    }
    file.reset();

    const gsf_off_t size = gsf_output_size(sink.get());
    const guint8* data = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink.get()));
    if (size < kHeaderSize || data == nullptr) {
        SetError(error, QStringLiteral("the compound file came out incomplete"));
        return false;
    }
    out = QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    return true;
}
