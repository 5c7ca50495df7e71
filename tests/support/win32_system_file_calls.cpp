// SPDX-License-Identifier: MIT
#include <windows.h>

#include <atomic>
#include <filesystem>

#include "system_file_calls.h"

namespace systemfiles {

namespace {

// Does the tests' direct file and pipe operations through Win32 calls. The Pipe constructor
// creates the writing end of a named pipe, a reader then opens path(), connect confirms that
// reader, and put sends it bytes. Failures of writeSparse, connect and put come back as a plain
// false, while the constructor keeps its reason as text with the system's error number.
std::string lastError(const char *call)
{
    return std::string(call) + " failed with error " + std::to_string(GetLastError());
}

} // namespace

bool writeSparse(const std::string &path, int64_t offset, const std::string &bytes, int64_t size)
{
    const std::filesystem::path name(path);
    // Share mode 0 makes this fail while another handle to the file is open with write or read
    // access, so the file has to be closed first.
    const HANDLE file =
        CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    // NTFS fills what is skipped with zero bytes on the disk unless told
    // that the file is sparse.
    DWORD returned = 0;
    // The result is ignored on purpose: without sparse support the write below still gives the
    // same contents and only takes more room.
    DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
    OVERLAPPED at{};
    // The 64-bit offset goes in as two halves: 0x100000005 gives Offset 5 and OffsetHigh 1. The
    // handle was not opened for overlapped use, so the write still finishes before the call
    // returns.
    at.Offset = static_cast<DWORD>(static_cast<uint64_t>(offset));
    at.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
    DWORD put = 0;
    LARGE_INTEGER end;
    end.QuadPart = size;
    // SetEndOfFile cuts or extends at the file pointer, which the write has moved, so the pointer
    // is set to size first.
    const bool written = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &put, &at) &&
                         put == bytes.size() && SetFilePointerEx(file, end, nullptr, FILE_BEGIN) &&
                         SetEndOfFile(file);
    CloseHandle(file);
    return written;
}

bool moveHandleOffset(int32_t, int64_t, std::string &whyNot)
{
    whyNot = "a Windows handle is the kernel's own number, with no HANDLE a host could move";
    return false;
}

Pipe::Pipe(const std::string &)
{
    // Shared by the pipes of this process and atomic, so that two made on different threads get
    // different names; the process id keeps other processes apart. The folder is not used, as pipe
    // names have a namespace of their own.
    static std::atomic<unsigned> made{0};
    const std::string path =
        "\\\\.\\pipe\\xbm-test-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(made++);
    const HANDLE server = CreateNamedPipeA(path.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1,
                                           4096, 4096, 0, nullptr);
    if (server == INVALID_HANDLE_VALUE) {
        whyNot_ = lastError("CreateNamedPipeA");
        return;
    }
    end_ = reinterpret_cast<intptr_t>(server);
    path_ = path;
}

Pipe::~Pipe()
{
    if (end_ != -1)
        CloseHandle(reinterpret_cast<HANDLE>(end_));
}

// A reader that came before this call makes ConnectNamedPipe return zero with
// ERROR_PIPE_CONNECTED, which counts as success. With PIPE_WAIT the call blocks until a reader
// comes if there is none yet.
bool Pipe::connect()
{
    // The reading end opened it already: ConnectNamedPipe only confirms.
    return end_ != -1 && (ConnectNamedPipe(reinterpret_cast<HANDLE>(end_), nullptr) ||
                          GetLastError() == ERROR_PIPE_CONNECTED);
}

bool Pipe::put(const std::string &bytes)
{
    DWORD put = 0;
    return end_ != -1 &&
           WriteFile(reinterpret_cast<HANDLE>(end_), bytes.data(), static_cast<DWORD>(bytes.size()), &put,
                     nullptr) &&
           put == bytes.size();
}

} // namespace systemfiles
