/*
 * Both directions run wholly in memory: streams pass through WriteChild into a memory sink, and
 * bytes pass through ReadChild back into streams. Each entry point calls EnsureGsf first, which
 * routes library messages to a handler that counts them in g_complaints. The reader zeroes that
 * counter before it opens the file and turns it into its flag at the end. The counter is a plain
 * global, so two reads must not overlap on different threads.
 */
#include "gsfreference.h"

// Only the headers needed here: the umbrella header pulls in GIO, whose "signals" members clash
// with Qt's keyword macros.
#include <gsf/gsf-infile-impl.h>
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

#include <cstring>
#include <memory>

namespace {

int g_complaints = 0;

void CountComplaint(const gchar*, GLogLevelFlags, const gchar*, gpointer) {
    ++g_complaints;
}

// The initialiser of the static local runs once, however many calls are made. A handler is found
// only when its mask covers the message's flags, so the fatal and recursion bits are included.
void EnsureGsf() {
    static const bool initialised = [] {
        gsf_init();
        for (const char* domain : {"libgsf", "libgsf:msole", "GLib-GObject", "GLib"})
            g_log_set_handler(domain,
                              static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL |
                                                          G_LOG_FLAG_RECURSION),
                              CountComplaint, nullptr);
        return true;
    }();
    (void)initialised;
}

struct CObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T> using GsfPtr = std::unique_ptr<T, CObjectUnref>;

// An empty stream still gets its child entry, only without a write. The close comes before the
// test of `written`, so a child is closed even after a failed write.
bool WriteChild(GsfOutfile* file, const char* name, const QByteArray& data) {
    GsfPtr<GsfOutput> child(gsf_outfile_new_child(file, name, FALSE));
    if (!child)
        return false;
    const bool written =
        data.isEmpty() || gsf_output_write(child.get(), static_cast<size_t>(data.size()),
                                           reinterpret_cast<const guint8*>(data.constData()));
    return gsf_output_close(child.get()) && written;
}

bool ReadChild(GsfInfile* root, const char* name, QByteArray& data) {
    int index = -1;
    for (int i = 0; i < gsf_infile_num_children(root) && index < 0; ++i) {
        const char* childName = gsf_infile_name_by_index(root, i);
        if (childName != nullptr && std::strcmp(childName, name) == 0)
            index = i;
    }
    if (index < 0)
        return false;
    GError* error = nullptr;
    // Calling the class slot directly hands the error back here, where it has to be freed.
    GsfPtr<GsfInput> child(
        GSF_INFILE_CLASS(G_OBJECT_GET_CLASS(root))->child_by_index(root, index, &error));
    if (error != nullptr)
        g_error_free(error);
    // A plain stream may also be a GsfInfile here, but its child count is negative. Zero or more
    // means a storage, which has no bytes to return.
    if (!child ||
        (GSF_IS_INFILE(child.get()) && gsf_infile_num_children(GSF_INFILE(child.get())) >= 0))
        return false;
    const gsf_off_t size = gsf_input_size(child.get());
    QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
    if (size > 0 && gsf_input_read(child.get(), static_cast<size_t>(size),
                                   reinterpret_cast<guint8*>(bytes.data())) == nullptr)
        return false;
    data = bytes;
    return true;
}

} // namespace

QByteArray GsfWrittenFile(const CCompoundFileStreams& streams) {
    EnsureGsf();
    GsfPtr<GsfOutput> sink(gsf_output_memory_new());
    GsfPtr<GsfOutfile> file(gsf_outfile_msole_new_full(sink.get(), 512, 64));
    if (!WriteChild(file.get(), kHeaderStreamName, streams.header) ||
        !WriteChild(file.get(), kContentsStreamName, streams.contents) ||
        !gsf_output_close(GSF_OUTPUT(file.get())))
        return QByteArray();
    file.reset();
    const guint8* data = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink.get()));
    // Copies the bytes, because the sink that owns them is released on return.
    return QByteArray(reinterpret_cast<const char*>(data),
                      static_cast<qsizetype>(gsf_output_size(sink.get())));
}

bool GsfReadStreams(const QByteArray& bytes, CCompoundFileStreams& out, bool& complained) {
    EnsureGsf();
    g_complaints = 0;
    bool read = false;
    // FALSE leaves the buffer with the caller, so `bytes` must outlive `input` and `root`.
    GsfPtr<GsfInput> input(gsf_input_memory_new(reinterpret_cast<const guint8*>(bytes.constData()),
                                                bytes.size(), FALSE));
    GError* error = nullptr;
    GsfPtr<GsfInfile> root(input ? gsf_infile_msole_new(input.get(), &error) : nullptr);
    if (error != nullptr)
        g_error_free(error);
    if (root) {
        // Reading into a local keeps `out` untouched unless both streams were read.
        CCompoundFileStreams streams;
        read = ReadChild(root.get(), kHeaderStreamName, streams.header) &&
               ReadChild(root.get(), kContentsStreamName, streams.contents);
        if (read)
            out = streams;
    }
    complained = g_complaints > 0;
    return read;
}
