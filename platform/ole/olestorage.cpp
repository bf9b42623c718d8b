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

// Writes the class id, the streams and the nested storages of storage into out.
void writeStorage(GsfOutfile *out, const TOleStorage &storage)
{
    if (!gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(out), storage.classId.data()))
        savingFailed();
    for (const auto &[name, bytes] : storage.streams) {
        GsfPtr<GsfOutput> child(gsf_outfile_new_child(out, name.c_str(), FALSE));
        if (!child || !gsf_output_write(child.get(), std::size_t(bytes.size()),
                                        reinterpret_cast<const guint8 *>(bytes.constData())) ||
            !gsf_output_close(child.get()))
            savingFailed();
    }
    for (const auto &[name, nested] : storage.storages) {
        GsfPtr<GsfOutput> child(gsf_outfile_new_child(out, name.c_str(), TRUE));
        if (!child)
            savingFailed();
        writeStorage(GSF_OUTFILE(child.get()), nested);
        if (!gsf_output_close(child.get()))
            savingFailed();
    }
}

constexpr int deepestNesting = 16;

// Reads the storage in; budget is what the streams may still hold in all.
TOleStorage readStorage(GsfInfile *in, int depth, gsf_off_t &budget)
{
    TOleStorage storage;
    gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(in), storage.classId.data());
    int count = gsf_infile_num_children(in);
    for (int i = 0; i < count; ++i) {
        GsfPtr<GsfInput> child(gsf_infile_child_by_index(in, i));
        if (!child || !gsf_input_name(child.get()))
            storageFailed();
        String name = gsf_input_name(child.get());
        if (GSF_IS_INFILE(child.get()) && gsf_infile_num_children(GSF_INFILE(child.get())) >= 0) {
            if (depth >= deepestNesting)
                storageFailed();
            storage.storages[name] = readStorage(GSF_INFILE(child.get()), depth + 1, budget);
            continue;
        }
        gsf_off_t size = gsf_input_size(child.get());
        if (size < 0 || size > budget)
            storageFailed();
        budget -= size;
        QByteArray bytes(qsizetype(size), Qt::Uninitialized);
        if (!bytes.isEmpty() &&
            !gsf_input_read(child.get(), std::size_t(bytes.size()), reinterpret_cast<guint8 *>(bytes.data())))
            storageFailed();
        storage.streams[name] = bytes;
    }
    return storage;
}

} // namespace

QByteArray TOleStorage::toImage() const
{
    GsfPtr<GsfOutput> sink(gsf_output_memory_new());
    GsfPtr<GsfOutfile> root(gsf_outfile_msole_new(sink.get()));
    if (!root)
        savingFailed();
    writeStorage(root.get(), *this);
    if (!gsf_output_close(GSF_OUTPUT(root.get())))
        savingFailed();
    auto *memory = GSF_OUTPUT_MEMORY(sink.get());
    return QByteArray(reinterpret_cast<const char *>(gsf_output_memory_get_bytes(memory)),
                      qsizetype(gsf_output_size(sink.get())));
}

TOleStorage TOleStorage::fromImage(const QByteArray &image)
{
    GsfPtr<GsfInput> source(gsf_input_memory_new(reinterpret_cast<const guint8 *>(image.constData()),
                                                 image.size(), FALSE));
    GError *error = nullptr;
    GsfPtr<GsfInfile> root(source ? gsf_infile_msole_new(source.get(), &error) : nullptr);
    if (error)
        g_error_free(error);
    if (!root)
        storageFailed();
    gsf_off_t budget = image.size();
    return readStorage(root.get(), 0, budget);
}
