/*
 * Converts a storage to a compound file image and back using libgsf. Writing builds the file in a
 * memory sink; reading checks each child before taking its bytes into the map. Library failures
 * become one of two EBolero errors, and the smart pointers release the library's objects on each
 * way out.
 */
#include "olestorage.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <memory>

namespace {

struct Unref {
    // libgsf objects are reference counted through GObject, so they are released by giving up the
    // reference, not with delete.
    void operator()(gpointer p) const { g_object_unref(p); }
};
template <class T>
using GsfPtr = std::unique_ptr<T, Unref>;

[[noreturn]] void savingFailed()
{
    throw EBolero("Error saving embedded object");
}

[[noreturn]] void storageFailed()
{
    throw EBolero("Error creating storage");
}

} // namespace

QByteArray TOleStorage::toImage() const
{
    GsfPtr<GsfOutput> sink(gsf_output_memory_new());
    // Declared after the sink, so the root is released before the output it writes to.
    GsfPtr<GsfOutfile> root(gsf_outfile_msole_new(sink.get()));
    if (!root || !gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(root.get()), classId.data()))
        savingFailed();
    for (const auto &[name, bytes] : streams) {
        // FALSE asks for a stream, not a nested directory. Each child is closed before the next
        // begins and before the root is.
        GsfPtr<GsfOutput> child(gsf_outfile_new_child(root.get(), name.c_str(), FALSE));
        if (!child || !gsf_output_write(child.get(), std::size_t(bytes.size()),
                                        reinterpret_cast<const guint8 *>(bytes.constData())) ||
            !gsf_output_close(child.get()))
            savingFailed();
    }
    // Closing the root completes the file in the sink, including its directory, so the bytes may
    // not be taken earlier.
    if (!gsf_output_close(GSF_OUTPUT(root.get())))
        savingFailed();
    auto *memory = GSF_OUTPUT_MEMORY(sink.get());
    // The buffer belongs to the sink, which is released on return; this constructor makes a copy.
    return QByteArray(reinterpret_cast<const char *>(gsf_output_memory_get_bytes(memory)),
                      qsizetype(gsf_output_size(sink.get())));
}

TOleStorage TOleStorage::fromImage(const QByteArray &image)
{
    // FALSE leaves the bytes with the caller, so image must outlive source, as it does within this
    // call.
    GsfPtr<GsfInput> source(gsf_input_memory_new(reinterpret_cast<const guint8 *>(image.constData()),
                                                 image.size(), FALSE));
    GError *error = nullptr;
    GsfPtr<GsfInfile> root(source ? gsf_infile_msole_new(source.get(), &error) : nullptr);
    // The library allocates the error, so it is freed here although its details are not passed on.
    if (error)
        g_error_free(error);
    if (!root)
        storageFailed();
    TOleStorage storage;
    gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(root.get()), storage.classId.data());
    int count = gsf_infile_num_children(root.get());
    for (int i = 0; i < count; ++i) {
        // Plain streams report -1 children, so a count of 0 or more marks a nested storage, even
        // an empty one. The size test must precede the allocation below: a 4 KB image whose entry
        // claims 1 GB raises here without that memory being requested.
        GsfPtr<GsfInput> child(gsf_infile_child_by_index(root.get(), i));
        // Our objects keep flat streams; a sector chain cannot hold more than the file has.
        if (!child || !gsf_input_name(child.get()) ||
            (GSF_IS_INFILE(child.get()) && gsf_infile_num_children(GSF_INFILE(child.get())) >= 0) ||
            gsf_input_size(child.get()) > image.size())
            storageFailed();
        QByteArray bytes(qsizetype(gsf_input_size(child.get())), Qt::Uninitialized);
        // A zero-length stream has nothing to read and is kept as an empty entry.
        if (!bytes.isEmpty() &&
            !gsf_input_read(child.get(), std::size_t(bytes.size()), reinterpret_cast<guint8 *>(bytes.data())))
            storageFailed();
        // Assignment by name means that a later child with the same name replaces the earlier one.
        storage.streams[gsf_input_name(child.get())] = bytes;
    }
    return storage;
}
