// SPDX-License-Identifier: MIT
// The loader's two exported functions, which gdk-pixbuf looks up, and the
// calls they fill in. Everything else is hidden. Nothing may unwind into
// gdk-pixbuf's C: each call catches what the C++ below it throws.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <string>

#define GDK_PIXBUF_ENABLE_BACKEND
#include <gdk-pixbuf/gdk-pixbuf-io.h>
#undef GDK_PIXBUF_ENABLE_BACKEND

#include "common/xbm_status.h"
#include "pixbuf_reading.h"
#include "pixbuf_saving.h"

namespace {

void setMemoryError(GError **error)
{
    g_set_error(error, GDK_PIXBUF_ERROR, GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY, "not enough memory");
}

// A file of the process's own, open for reading and writing, whose name is
// gone from its folder as soon as it is made: nothing is left behind on any
// path, and the module reads it through /proc/self/fd.
int anonymousFile(Failure &failure)
{
    const char *folder = g_get_tmp_dir();
    int fd = open(folder, O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        // A file system without O_TMPFILE: made, then unlinked at once.
        std::string pattern = std::string(folder) + "/xbmflt-pixbuf-XXXXXX";
        fd = mkostemp(pattern.data(), O_CLOEXEC);
        if (fd >= 0)
            unlink(pattern.c_str());
    }
    if (fd < 0)
        failure = systemFailure("", "cannot make a temporary file", errno, FLT_ERR_OPEN);
    return fd;
}

bool writeAll(int fd, const guchar *bytes, size_t size, Failure &failure)
{
    while (size > 0) {
        const ssize_t wrote = write(fd, bytes, size);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0) {
            failure = systemFailure("", "cannot keep the image's bytes", errno, FLT_ERR_WRITE);
            return false;
        }
        bytes += wrote;
        size -= static_cast<size_t>(wrote);
    }
    return true;
}

GdkPixbuf *loadFile(FILE *file, GError **error)
{
    try {
        Failure failure;
        struct stat info {};
        GdkPixbuf *pixbuf = nullptr;
        if (fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode)) {
            pixbuf = readXbmDescriptor(fileno(file), failure);
        } else {
            // A stream: its bytes kept in a file of the loader's own first.
            const int fd = anonymousFile(failure);
            if (fd >= 0) {
                guchar buffer[65536];
                size_t got;
                bool kept = true;
                while (kept && (got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
                    kept = writeAll(fd, buffer, got, failure);
                if (kept)
                    pixbuf = readXbmDescriptor(fd, failure);
                close(fd);
            }
        }
        if (pixbuf == nullptr)
            setPixbufError(error, failure);
        return pixbuf;
    } catch (...) {
        setMemoryError(error);
        return nullptr;
    }
}

// An incremental load: the bytes go to an anonymous file as they come, and
// the module reads it when they end.
struct Increments {
    GdkPixbufModuleSizeFunc size;
    GdkPixbufModulePreparedFunc prepared;
    GdkPixbufModuleUpdatedFunc updated;
    gpointer userData;
    int fd;
};

gpointer beginLoad(GdkPixbufModuleSizeFunc size, GdkPixbufModulePreparedFunc prepared,
                   GdkPixbufModuleUpdatedFunc updated, gpointer userData, GError **error)
{
    try {
        Failure failure;
        const int fd = anonymousFile(failure);
        if (fd < 0) {
            setPixbufError(error, failure);
            return nullptr;
        }
        return new Increments{size, prepared, updated, userData, fd};
    } catch (...) {
        setMemoryError(error);
        return nullptr;
    }
}

gboolean loadIncrement(gpointer context, const guchar *bytes, guint size, GError **error)
{
    try {
        Failure failure;
        if (!writeAll(static_cast<Increments *>(context)->fd, bytes, size, failure)) {
            setPixbufError(error, failure);
            return FALSE;
        }
        return TRUE;
    } catch (...) {
        setMemoryError(error);
        return FALSE;
    }
}

gboolean stopLoad(gpointer context, GError **error)
{
    Increments *increments = static_cast<Increments *>(context);
    gboolean loaded = FALSE;
    try {
        Failure failure;
        GdkPixbuf *pixbuf = readXbmDescriptor(increments->fd, failure);
        if (pixbuf == nullptr) {
            setPixbufError(error, failure);
        } else {
            int width = gdk_pixbuf_get_width(pixbuf);
            int height = gdk_pixbuf_get_height(pixbuf);
            // The size is told for the caller to know it; the image is
            // given whole, and GdkPixbufLoader scales it if asked to.
            if (increments->size != nullptr)
                increments->size(&width, &height, increments->userData);
            if (increments->prepared != nullptr)
                increments->prepared(pixbuf, nullptr, increments->userData);
            if (increments->updated != nullptr)
                increments->updated(pixbuf, 0, 0, gdk_pixbuf_get_width(pixbuf), gdk_pixbuf_get_height(pixbuf),
                                    increments->userData);
            g_object_unref(pixbuf);
            loaded = TRUE;
        }
    } catch (...) {
        setMemoryError(error);
    }
    close(increments->fd);
    delete increments;
    return loaded;
}

bool toFile(const char *bytes, size_t size, void *file)
{
    return std::fwrite(bytes, 1, size, static_cast<FILE *>(file)) == size;
}

struct Callback {
    GdkPixbufSaveFunc save;
    gpointer userData;
};

bool toCallback(const char *bytes, size_t size, void *context)
{
    const Callback *callback = static_cast<const Callback *>(context);
    // The callback's own error is not ours to report: ours says the bytes
    // could not be written.
    GError *error = nullptr;
    const bool taken = size == 0 || callback->save(bytes, size, &error, callback->userData) != FALSE;
    if (error != nullptr)
        g_error_free(error);
    return taken;
}

gboolean save(FILE *file, GdkPixbuf *pixbuf, gchar **keys, gchar **values, GError **error)
{
    try {
        Failure failure;
        if (!savePixbuf(toFile, file, outputFileName(file), pixbuf, keys, values, failure)) {
            setPixbufError(error, failure);
            return FALSE;
        }
        return TRUE;
    } catch (...) {
        setMemoryError(error);
        return FALSE;
    }
}

// To a buffer or a stream, where the image has no file to be named after.
gboolean saveToCallback(GdkPixbufSaveFunc saveFunction, gpointer userData, GdkPixbuf *pixbuf, gchar **keys,
                        gchar **values, GError **error)
{
    try {
        Failure failure;
        Callback callback{saveFunction, userData};
        if (!savePixbuf(toCallback, &callback, "", pixbuf, keys, values, failure)) {
            setPixbufError(error, failure);
            return FALSE;
        }
        return TRUE;
    } catch (...) {
        setMemoryError(error);
        return FALSE;
    }
}

gboolean saveOption(const gchar *key)
{
    return saveOptionKnown(key) ? TRUE : FALSE;
}

} // namespace

extern "C" {

G_MODULE_EXPORT void fill_vtable(GdkPixbufModule *module);
G_MODULE_EXPORT void fill_info(GdkPixbufFormat *info);

void fill_vtable(GdkPixbufModule *module)
{
    module->load = loadFile;
    module->begin_load = beginLoad;
    module->load_increment = loadIncrement;
    module->stop_load = stopLoad;
    module->save = save;
    module->save_to_callback = saveToCallback;
    module->is_save_option_supported = saveOption;
}

void fill_info(GdkPixbufFormat *info)
{
    // gdk-pixbuf's own XBM loader's signature: XBM text opens with a
    // #define or a comment.
    static GdkPixbufModulePattern signature[] = {
        {const_cast<gchar *>("#define "), nullptr, 100},
        {const_cast<gchar *>("/*"), nullptr, 50},
        {nullptr, nullptr, 0},
    };
    static const gchar *mimeTypes[] = {"image/x-xbitmap", nullptr};
    static const gchar *extensions[] = {"xbm", nullptr};
    // Named "xbm" as gdk-pixbuf's own loader is, so that a save to "xbm"
    // and a load of type "xbm" come here when this loader is listed after
    // it in loaders.cache (docs/gdk-pixbuf.md).
    info->name = const_cast<gchar *>("xbm");
    info->signature = signature;
    info->description = const_cast<gchar *>("XBM (libxbmflt)");
    info->mime_types = const_cast<gchar **>(mimeTypes);
    info->extensions = const_cast<gchar **>(extensions);
    // Not thread-safe: the host kernel's palette and write buffering are the
    // process's, so gdk-pixbuf calls the loader under its lock.
    info->flags = GDK_PIXBUF_FORMAT_WRITABLE;
    info->license = const_cast<gchar *>("MIT");
}

} // extern "C"
