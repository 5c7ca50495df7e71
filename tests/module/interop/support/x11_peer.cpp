// SPDX-License-Identifier: MIT
#include "x11_peer.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "peers.h"

#if XBM_HAVE_X11
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

// Makes libX11 usable as a reader and a writer of bitmap files, the writer backed by a private
// Xvfb process. Constructing an XServer spawns Xvfb, waits for its display number on a pipe and
// then connects. A failure at any of these steps leaves display_ null and the reason in error_,
// which writeBitmap passes on to its caller. The destructor undoes whatever part of the startup
// succeeded.
extern char **environ;

namespace interop {

bool x11Available()
{
    return XBM_HAVE_X11 != 0;
}

std::string xvfbProgram()
{
    return findProgram({"Xvfb"});
}

#if XBM_HAVE_X11

bool readWithXlib(const std::string &path, Bitmap *image, int *xHot, int *yHot, std::string *error)
{
    unsigned int width = 0;
    unsigned int height = 0;
    unsigned char *data = nullptr;
    const int status = XReadBitmapFileData(path.c_str(), &width, &height, &data, xHot, yHot);
    if (status != BitmapSuccess) {
        *error = "XReadBitmapFileData returned " + std::to_string(status);
        return false;
    }
    *image = fromLsbFirstRows(data, static_cast<int>(width), static_cast<int>(height));
    // Xlib allocated the data, so it has to be released with XFree once the rows are converted.
    XFree(data);
    return true;
}

namespace {

// Reads the display number Xvfb writes once it accepts connections.
bool readDisplayNumber(int fd, std::string *number)
{
    // The limit holds for each wait for a byte, not for the whole startup, and begins anew after
    // an interrupted poll.
    constexpr int kStartupMilliseconds = 30000;
    for (;;) {
        pollfd waiting{fd, POLLIN, 0};
        const int ready = poll(&waiting, 1, kStartupMilliseconds);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        char c;
        const ssize_t got = read(fd, &c, 1);
        if (got < 0 && errno == EINTR)
            continue;
        // Zero bytes means that every write end is closed, as when Xvfb exits before it reports a
        // display.
        if (got <= 0)
            return false;
        if (c == '\n')
            return !number->empty();
        number->push_back(c);
    }
}

} // namespace

XServer::XServer()
{
    const std::string program = xvfbProgram();
    if (program.empty()) {
        error_ = "Xvfb is not installed";
        return;
    }
    int ready[2];
    if (pipe(ready) != 0) {
        error_ = "no pipe for Xvfb";
        return;
    }
    log_ = tmpfile();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child needs only the write end. That one stays open across the exec, since pipe sets no
    // close-on-exec flag, and its number is what -displayfd receives.
    posix_spawn_file_actions_addclose(&actions, ready[0]);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // Xvfb's messages are kept so that a failed start can quote them. Without a temporary file the
    // child simply inherits this process's stderr.
    if (log_ != nullptr)
        posix_spawn_file_actions_adddup2(&actions, fileno(log_), 2);
    const std::string fd = std::to_string(ready[1]);
    std::vector<std::string> argv = {program, "-displayfd", fd,  "-nolisten",
                                     "tcp",   "-screen",    "0", "64x64x8"};
    std::vector<char *> args;
    // The pointers refer to the strings in argv, which must therefore stay alive and unchanged
    // until posix_spawn has returned.
    for (std::string &arg : argv)
        args.push_back(arg.data());
    args.push_back(nullptr);
    const int spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its own write end, or the read end would never see end of file if Xvfb
    // died, and the wait would last the full 30 seconds.
    close(ready[1]);
    if (spawned != 0) {
        // The pid is unspecified after a failed spawn; -1 keeps the destructor from signalling an
        // unrelated process.
        pid_ = -1;
        close(ready[0]);
        error_ = "Xvfb could not be started";
        return;
    }
    std::string number;
    const bool started = readDisplayNumber(ready[0], &number);
    close(ready[0]);
    if (!started) {
        error_ = "Xvfb did not report a display";
        if (log_ != nullptr) {
            // The child wrote through a duplicate of this descriptor and so moved the shared file
            // offset; reading has to go back to the start.
            rewind(log_);
            char chunk[2048];
            const size_t got = fread(chunk, 1, sizeof chunk, log_);
            error_ += ": " + std::string(chunk, got);
        }
        // pid_ stays set here, so the destructor still stops and reaps the server.
        return;
    }
    const std::string name = ":" + number;
    display_ = XOpenDisplay(name.c_str());
    if (display_ == nullptr)
        error_ = "cannot connect to Xvfb on " + name;
}

XServer::~XServer()
{
    // The connection is closed while the server still runs; on a broken connection Xlib's default
    // I/O error handling would end the whole test program.
    if (display_ != nullptr)
        XCloseDisplay(static_cast<Display *>(display_));
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status;
        // Waiting again after an interruption makes sure that the child is reaped and does not
        // stay behind as a zombie.
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    if (log_ != nullptr)
        fclose(log_);
}

bool XServer::writeBitmap(const std::string &path, const Bitmap &image, int xHot, int yHot,
                          std::string *error)
{
    if (display_ == nullptr) {
        *error = error_;
        return false;
    }
    Display *display = static_cast<Display *>(display_);
    std::vector<uint8_t> data = toLsbFirstRows(image);
    const Pixmap pixmap = XCreateBitmapFromData(
        display, DefaultRootWindow(display), reinterpret_cast<const char *>(data.data()),
        static_cast<unsigned>(image.width), static_cast<unsigned>(image.height));
    if (pixmap == None) {
        *error = "XCreateBitmapFromData failed";
        return false;
    }
    const int status = XWriteBitmapFile(display, path.c_str(), pixmap, static_cast<unsigned>(image.width),
                                        static_cast<unsigned>(image.height), xHot, yHot);
    // Freed before the status is looked at, so that a failed write leaves no pixmap on the server
    // either.
    XFreePixmap(display, pixmap);
    XSync(display, False);
    if (status != BitmapSuccess) {
        *error = "XWriteBitmapFile returned " + std::to_string(status);
        return false;
    }
    return true;
}

#else // without libX11 every call reports the missing library

bool readWithXlib(const std::string &, Bitmap *, int *, int *, std::string *error)
{
    *error = "built without libX11";
    return false;
}

XServer::XServer() : error_("built without libX11") {}

XServer::~XServer()
{
    // Nothing was started; the fields exist for the libX11 build.
    static_cast<void>(pid_);
    static_cast<void>(display_);
    static_cast<void>(log_);
}

bool XServer::writeBitmap(const std::string &, const Bitmap &, int, int, std::string *error)
{
    *error = error_;
    return false;
}

#endif

} // namespace interop
