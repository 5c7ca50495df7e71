// SPDX-License-Identifier: MIT
// Programs started and waited for on Windows: CreateProcessW with the
// standard handles given, pipes fed and drained by threads. Arguments and
// the environment go in UTF-16, quoted as CommandLineToArgvW and the C
// runtime read them back.
#include <windows.h>

#include <stdexcept>

#include "tool_runner.h"

namespace {

std::wstring wide(const std::string &text)
{
    // MultiByteToWideChar treats a length of 0 as an error, so empty text is answered here. The
    // first call below counts the units and the second fills them; with the length given, no
    // closing NUL is counted.
    if (text.empty())
        return {};
    const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring result(static_cast<size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), units);
    return result;
}

std::string narrow(const wchar_t *text, size_t length)
{
    if (length == 0)
        return {};
    const int units = static_cast<int>(length);
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, units, nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, units, result.data(), bytes, nullptr, nullptr);
    return result;
}

// One argument as the C runtime splits a command line: quoted, each run of
// backslashes before a quote doubled, and the quote escaped.
void appendQuoted(std::wstring &line, const std::wstring &argument)
{
    // Every argument gets quotes, so that one with spaces stays whole and an empty one still
    // arrives as an argument.
    line += L'"';
    size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Before a quote, n backslashes become 2n + 1, so a\"b is written as a\\\"b. Before
        // another character they stand for themselves and keep their number.
        line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, L'\\');
    line += L'"';
}

HANDLE inheritableFile(const std::string &path, bool forWriting)
{
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    // For writing, the file is created or emptied; for reading, it must exist. The share flags let
    // others read, write or delete the file while this handle is open.
    const HANDLE file =
        CreateFileW(wide(path).c_str(), forWriting ? GENERIC_WRITE : GENERIC_READ,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                    forWriting ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot open " + path + " for the program");
    return file;
}

// A pipe whose end for the program is inheritable and whose end for this
// process is not.
void makePipe(HANDLE &programEnd, HANDLE &ownEnd, bool programReads)
{
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0))
        throw std::runtime_error("pipe failed");
    programEnd = programReads ? readEnd : writeEnd;
    ownEnd = programReads ? writeEnd : readEnd;
    // Without this, a program reading from the pipe would inherit a copy of its writing end and
    // never see the end of its input.
    SetHandleInformation(ownEnd, HANDLE_FLAG_INHERIT, 0);
}

} // namespace

std::vector<std::string> processEnvironment()
{
    std::vector<std::string> environment;
    wchar_t *block = GetEnvironmentStringsW();
    // The block is a row of NUL-terminated strings closed by an empty one. The null test covers a
    // failed call.
    for (const wchar_t *entry = block; entry != nullptr && *entry != L'\0'; entry += wcslen(entry) + 1) {
        // "=C:=C:\..." and their like: the drives' working folders, no
        // variables.
        if (*entry != L'=')
            environment.push_back(narrow(entry, wcslen(entry)));
    }
    FreeEnvironmentStringsW(block);
    return environment;
}

RunningProgram::RunningProgram(const std::vector<std::string> &args, const RunOptions &options)
{
    if (options.closeOutputPipe || options.ownSession || !options.ignoredSignals.empty())
        throw std::runtime_error("Windows has no signals or sessions to set up");
    std::wstring line;
    for (const std::string &arg : args) {
        if (!line.empty())
            line += L' ';
        appendQuoted(line, wide(arg));
    }
    std::wstring environment;
    for (const std::string &entry : toolEnvironment(options.environment)) {
        environment += wide(entry);
        environment += L'\0';
    }
    // Each entry brings its own NUL and this one closes the block: A=1 and B=2 give
    // "A=1\0B=2\0\0".
    environment += L'\0';

    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    HANDLE feedEnd = nullptr;
    // Set just for a handle opened here, since the test's own standard input must not be closed
    // after the start.
    HANDLE ownIn = nullptr;
    if (options.inputThroughPipe) {
        makePipe(ownIn, feedEnd, true);
        in = ownIn;
    } else if (!options.inputFile.empty()) {
        ownIn = inheritableFile(options.inputFile, false);
        in = ownIn;
    }
    HANDLE out = nullptr;
    HANDLE drainEnd = nullptr;
    if (options.outputThroughPipe)
        makePipe(out, drainEnd, false);
    else
        out = inheritableFile(capture_.file("stdout"), true);
    const HANDLE err = inheritableFile(capture_.file("stderr"), true);

    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = in;
    start.hStdOutput = out;
    start.hStdError = err;
    PROCESS_INFORMATION started{};
    // Without an application name, CreateProcessW takes the program from the first argument in
    // line and searches for it. It may write into the command line, so the buffer has to be
    // writable. TRUE lets the program inherit the three standard handles.
    const BOOL made = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                                     environment.data(), nullptr, &start, &started);
    // The program has its own copies by now. If this process kept the pipes' far ends, the drainer
    // would never see the output end, nor the feeder notice that the reader went.
    if (ownIn != nullptr)
        CloseHandle(ownIn);
    CloseHandle(out);
    CloseHandle(err);
    if (!made) {
        if (feedEnd != nullptr)
            CloseHandle(feedEnd);
        if (drainEnd != nullptr)
            CloseHandle(drainEnd);
        throw std::runtime_error("cannot start " + args.front());
    }
    CloseHandle(started.hThread);
    process_ = started.hProcess;
    pid_ = static_cast<int>(started.dwProcessId);
    if (feedEnd != nullptr) {
        // Feeding from a thread keeps a program that writes much before it reads everything from
        // blocking against this process. The bytes are copied, so options need not outlive the
        // constructor.
        feeder_ = std::thread([feedEnd, bytes = options.standardInput] {
            size_t done = 0;
            while (done < bytes.size()) {
                DWORD put = 0;
                // At most 1 MiB is asked for at a time, which fits a DWORD: 2.5 MiB need at least
                // three writes.
                const DWORD asked = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1 << 20));
                if (!WriteFile(feedEnd, bytes.data() + done, asked, &put, nullptr) || put == 0)
                    break; // the reader went: what it did not take is its business
                done += put;
            }
            CloseHandle(feedEnd);
        });
    }
    if (drainEnd != nullptr) {
        outputPiped_ = true;
        // The thread appends through this, so the object has to stay alive until collect has
        // joined it.
        drainer_ = std::thread([this, drainEnd] {
            char buffer[65536];
            DWORD got = 0;
            while (ReadFile(drainEnd, buffer, sizeof buffer, &got, nullptr) && got > 0)
                drained_.append(buffer, got);
            CloseHandle(drainEnd);
        });
    }
}

RunningProgram::~RunningProgram()
{
    // wait() also joins the threads; destroying a std::thread that is still joinable would end the
    // whole test process.
    if (!waited_) {
        TerminateProcess(process_, 1);
        wait();
    }
}

RunResult RunningProgram::wait()
{
    // To be called once, as it closes process_. collect then sets waited_, which keeps the
    // destructor from using the closed handle.
    WaitForSingleObject(process_, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    CloseHandle(process_);
    RunResult result;
    result.exitStatus = static_cast<int>(code);
    return collect(result);
}

std::string missingLibraryWords()
{
    wchar_t *words = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                           FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK,
                       nullptr, ERROR_MOD_NOT_FOUND, 0, reinterpret_cast<wchar_t *>(&words), 0, nullptr);
    std::string text = narrow(words, length);
    LocalFree(words);
    while (!text.empty() &&
           (text.back() == ' ' || text.back() == '\r' || text.back() == '\n' || text.back() == '.'))
        text.pop_back();
    return text;
}

bool fileNamesTakeAnyByte()
{
    return false;
}

bool fileExists(const std::string &path)
{
    // Folders have attributes too, so this is true for a folder as well as for a file.
    return GetFileAttributesW(wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}
