// SPDX-License-Identifier: MIT
// Where the output goes, by what OUT is: a missing or regular file is
// replaced whole, through a symbolic link the file it points to; a file
// with several links is rewritten in place; a FIFO or a device is written
// into; a folder is refused. The checks a redirection makes, for a user
// without root's rights; OUT names of every length a file system takes; a
// full disk.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>
#include <tuple>

#include "conversions.h"
#include "tool_runner.h"

namespace {

// The uid that stands for "somebody other than root" in the tests below. Some skip messages spell
// out 65534 as text, so a change here has to be made there too.
constexpr uid_t kOtherUser = 65534;
constexpr gid_t kOtherGroup = 65534;

// Describes the name itself, not what a link points to, because it uses lstat. When the name is
// missing the mode is 0, so S_ISREG, S_ISLNK and the like are all false and the caller's EXPECT
// fails without a separate error path.
struct stat linkStat(const std::string &path)
{
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0)
        info.st_mode = 0;
    return info;
}

std::string linkTarget(const std::string &path)
{
    char target[4096];
    // readlink adds no terminating zero, so the string is built from the returned length. A target
    // longer than the buffer would be cut to 4096 bytes without an error.
    const ssize_t length = readlink(path.c_str(), target, sizeof target);
    return length < 0 ? "" : std::string(target, static_cast<size_t>(length));
}

// The mask can be read only by setting it, so it is set to 0 and put straight back. A file created
// by another thread between the two calls would get no mask, so call this when no helper thread is
// creating files.
mode_t currentUmask()
{
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

// Takes a copy, so the caller's list keeps its order. Expected names pass through here because
// they are compared, as whole vectors, with folder listings.
std::vector<std::string> sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

RunOptions withTmpdir(const std::string &tmpdir)
{
    RunOptions options;
    options.environment = {{"TMPDIR", tmpdir}};
    return options;
}

using Names = std::vector<std::string>;

// Owns one descriptor and closes it when the object goes, also when an ASSERT leaves the test
// early. It must not be copied, since both copies would close the same number.
class OpenFile {
  public:
    ~OpenFile()
    {
        reset();
    }
    // Closes what is held before taking the new descriptor. Called without an argument it leaves
    // -1, so a second reset or the destructor then does nothing.
    void reset(int fd = -1)
    {
        if (fd_ >= 0)
            close(fd_);
        fd_ = fd;
    }
    bool valid() const
    {
        return fd_ >= 0;
    }

  private:
    int fd_ = -1;
};

std::string readDescriptor(int fd)
{
    std::string bytes;
    char buffer[4096];
    ssize_t got;
    // errno is looked at only after a failed read, and an interrupted one is tried again. The loop
    // ends at end of file or on another error, and the bytes read so far are returned in both
    // cases. On a FIFO, end of file comes only when no writer has it open.
    while ((got = read(fd, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR)) {
        if (got > 0)
            bytes.append(buffer, static_cast<size_t>(got));
    }
    return bytes;
}

// What OUT is before the tool runs. The test below switches on it twice, once to set OUT up and
// once to check the result, so a new kind needs a case in both switches and an entry in the
// instantiation.
enum class OutKind {
    Missing,
    RegularOfAnotherUser,
    Symlink,
    DanglingSymlink,
    HardLink,
    FifoWithReader,
    CharacterDevice,
    Folder
};

struct OutCase {
    const char *label;
    OutKind kind;
};

// GoogleTest finds this by argument-dependent lookup and prints the label in failure messages,
// where it would otherwise dump the bytes of the struct.
void PrintTo(const OutCase &c, std::ostream *os)
{
    *os << c.label;
}

class OutKinds : public ::testing::TestWithParam<std::tuple<Conversion, OutCase>> {};

// Sets OUT up as the kind asks, runs the conversion with TMPDIR pointing at an empty folder, then
// checks both folders for leftovers before it looks at OUT itself.
TEST_P(OutKinds, AreWrittenAsTheyShouldAndNoTemporaryStays)
{
    const Conversion &conversion = std::get<0>(GetParam());
    const OutKind kind = std::get<1>(GetParam()).kind;
    ScratchFolder dir;
    const std::string tmp = dir.file("tmp");
    ASSERT_EQ(mkdir(tmp.c_str(), 0700), 0);
    writeFile(dir.file(conversion.in), conversion.inBytes);
    const std::string out = dir.file(conversion.out);
    const std::string target = dir.file("target");
    const std::string expected = conversion.outBytes(conversion.out);
    // What the scratch folder must hold after the run. A case that makes a further name adds it
    // here, so any other name found there fails the test.
    Names entries = {conversion.in, conversion.out, "tmp"};
    std::thread reader;
    std::string readBack;
    OpenFile writerKept;
    switch (kind) {
    case OutKind::Missing:
        break;
    case OutKind::RegularOfAnotherUser:
        if (geteuid() != 0)
            GTEST_SKIP() << "needs root, to give OUT to another user";
        writeFile(out, "old");
        ASSERT_EQ(chown(out.c_str(), kOtherUser, kOtherGroup), 0) << std::strerror(errno);
        // The mode is set after the owner, because Linux clears the setuid bit of an executable
        // file when its owner changes, even when root does it. The other way round the file would
        // start without the bit whose loss is checked later.
        ASSERT_EQ(chmod(out.c_str(), 04751), 0);
        break;
    case OutKind::Symlink:
        writeFile(target, "old");
        // The two link cases differ only in whether the target already exists with old content.
        [[fallthrough]];
    case OutKind::DanglingSymlink:
        // The link's text is relative, so it is resolved from the folder that holds the link, and
        // linkTarget must later return exactly "target".
        ASSERT_EQ(symlink("target", out.c_str()), 0);
        entries.push_back("target");
        break;
    case OutKind::HardLink:
        writeFile(out, "old");
        ASSERT_EQ(link(out.c_str(), dir.file("twin").c_str()), 0);
        entries.push_back("twin");
        break;
    case OutKind::FifoWithReader: {
        ASSERT_EQ(mkfifo(out.c_str(), 0600), 0);
        // The test holds the FIFO open for writing too, so that the reader
        // sees its end only once the test lets go, whatever the tool did
        // with the name.
        writerKept.reset(open(out.c_str(), O_RDWR | O_CLOEXEC));
        // This open does not wait for a writer, since writerKept already holds the FIFO open for
        // writing. Opened first, it would block the test here.
        const int fd = open(out.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_TRUE(writerKept.valid() && fd >= 0) << std::strerror(errno);
        // The FIFO is drained while the tool runs. From here to the join below there must be no
        // ASSERT or other return, because destroying a thread that is still joinable ends the
        // whole test program.
        reader = std::thread([fd, &readBack] {
            readBack = readDescriptor(fd);
            close(fd);
        });
        break;
    }
    case OutKind::CharacterDevice:
        // A device like /dev/null, of the test's own.
        if (mknod(out.c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0)
            GTEST_SKIP() << "cannot make a character device here: " << std::strerror(errno);
        break;
    case OutKind::Folder:
        ASSERT_EQ(mkdir(out.c_str(), 0700), 0);
        break;
    }
    // Taken after the setup and before the run, so that a later comparison of inode numbers tells
    // a file rewritten in place from a new one under the same name.
    const struct stat before = linkStat(out);

    const RunResult r = runTool({conversion.command, dir.file(conversion.in), out}, withTmpdir(tmp));
    if (reader.joinable()) {
        // The test's own writing end has to be closed before the join: while it is open the reader
        // never sees end of file and the join would wait for ever. After the join, readBack can be
        // read without a lock.
        writerKept.reset();
        reader.join();
    }

    EXPECT_EQ(dir.entries(), sorted(entries));
    EXPECT_EQ(folderEntries(tmp), Names{});
    const struct stat after = linkStat(out);
    // A folder is the one kind that must fail, so it is settled here, and the success checks below
    // hold for the rest. The folder must also stay empty, with no temporary left inside it.
    if (kind == OutKind::Folder) {
        EXPECT_EQ(r.exitStatus, 1);
        EXPECT_EQ(r.err,
                  "xbmtool: " + out + ": cannot open for writing: Is a directory (FLT_ERR_OPEN, -10)\n");
        EXPECT_TRUE(S_ISDIR(after.st_mode));
        EXPECT_EQ(folderEntries(out), Names{});
        return;
    }
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.err, "");
    switch (kind) {
    case OutKind::Missing:
        EXPECT_TRUE(S_ISREG(after.st_mode));
        // The mode an ordinary newly created file gets: with a umask of 022 this is 0644. A
        // temporary file's private mode must not show through.
        EXPECT_EQ(after.st_mode & 07777, 0666 & ~currentUmask());
        EXPECT_EQ(readFile(out), expected);
        break;
    case OutKind::RegularOfAnotherUser:
        // Owner and group kept, as root may; setuid dropped.
        EXPECT_EQ(after.st_uid, kOtherUser);
        EXPECT_EQ(after.st_gid, kOtherGroup);
        // 04751 without the setuid bit 04000 leaves 0751.
        EXPECT_EQ(after.st_mode & 07777, 0751u);
        EXPECT_EQ(readFile(out), expected);
        break;
    case OutKind::Symlink:
    case OutKind::DanglingSymlink:
        EXPECT_TRUE(S_ISLNK(after.st_mode));
        EXPECT_EQ(linkTarget(out), "target");
        EXPECT_EQ(readFile(target), expected);
        break;
    case OutKind::HardLink:
        // The same inode with two links shows that the file was written in place. Had a new file
        // been renamed onto OUT, the twin would still hold "old" and the link count would be 1.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_nlink, 2u);
        EXPECT_EQ(readFile(out), expected);
        EXPECT_EQ(readFile(dir.file("twin")), expected);
        break;
    case OutKind::FifoWithReader:
        EXPECT_TRUE(S_ISFIFO(after.st_mode));
        EXPECT_EQ(readBack, expected);
        break;
    case OutKind::CharacterDevice:
        EXPECT_TRUE(S_ISCHR(after.st_mode));
        EXPECT_EQ(after.st_rdev, makedev(1, 3));
        // The same inode as before means that the device node was written into and not replaced by
        // another node.
        EXPECT_EQ(after.st_ino, before.st_ino);
        break;
    // Settled before this switch and listed so that each enumerator has a case.
    case OutKind::Folder:
        break;
    }
}

// Two conversions times eight kinds make 16 tests.
INSTANTIATE_TEST_SUITE_P(
    Outputs, OutKinds,
    ::testing::Combine(::testing::Values(kDecode, kEncode),
                       ::testing::Values(OutCase{"Missing", OutKind::Missing},
                                         OutCase{"RegularOfAnotherUser", OutKind::RegularOfAnotherUser},
                                         OutCase{"Symlink", OutKind::Symlink},
                                         OutCase{"DanglingSymlink", OutKind::DanglingSymlink},
                                         OutCase{"HardLink", OutKind::HardLink},
                                         OutCase{"FifoWithReader", OutKind::FifoWithReader},
                                         OutCase{"CharacterDevice", OutKind::CharacterDevice},
                                         OutCase{"Folder", OutKind::Folder})),
    [](const auto &info) {
        // The two labels joined become part of the test's name, so they may hold only letters,
        // digits and underscores, and each pair must be unique.
        return conversionLabel(std::get<0>(info.param)) + std::get<1>(info.param).label;
    });

class OtherUsersLink : public ::testing::TestWithParam<Conversion> {};

// Root runs the tool on a link that somebody else planted in a folder open to all. The kernel
// refuses to follow it even for root, and the tool must pass that refusal on and not get round it
// by replacing the link or resolving it itself.
TEST_P(OtherUsersLink, InAStickyFolderIsRefusedAsTheSystemRefusesIt)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to give the link to another user";
    if (readFile("/proc/sys/fs/protected_symlinks") != "1\n")
        GTEST_SKIP() << "fs.protected_symlinks is not 1 on this machine: the system follows such links for "
                        "everyone, so there is no refusal to respect";
    const Conversion &conversion = GetParam();
    ScratchFolder dir;
    writeFile(dir.file(conversion.in), conversion.inBytes);
    const std::string sticky = dir.file("sticky");
    ASSERT_EQ(mkdir(sticky.c_str(), 0700), 0);
    // mkdir's mode is cut by the umask (022 would turn 01777 into 01755), and the kernel's rule
    // applies only to folders that are both sticky and writable by others, so the mode is set
    // again with chmod.
    ASSERT_EQ(chmod(sticky.c_str(), 01777), 0);
    const std::string victim = dir.file("victim");
    writeFile(victim, "precious");
    const std::string out = sticky + "/" + conversion.out;
    ASSERT_EQ(symlink(victim.c_str(), out.c_str()), 0);
    // lchown changes the link, where chown would give away the victim. The link now belongs
    // neither to the user who follows it (root) nor to the folder's owner (root), and either match
    // would let the kernel follow it.
    ASSERT_EQ(lchown(out.c_str(), kOtherUser, kOtherGroup), 0);

    const RunResult r = runTool({conversion.command, dir.file(conversion.in), out});
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.err,
              "xbmtool: " + out + ": cannot open for writing: Permission denied (FLT_ERR_OPEN, -10)\n");
    EXPECT_EQ(readFile(victim), "precious");
    EXPECT_TRUE(S_ISLNK(linkStat(out).st_mode));
    EXPECT_EQ(folderEntries(sticky), Names{conversion.out});
}

INSTANTIATE_TEST_SUITE_P(Commands, OtherUsersLink, ::testing::Values(kDecode, kEncode),
                         [](const auto &info) { return conversionLabel(info.param); });

// What a user without root's rights may and may not do to OUT.
enum class UserKind { ReadOnlyFile, LinkToUnwritableFile, FileInReadOnlyFolder, RootsFileInStickyFolder };

struct UserCase {
    const char *label;
    UserKind kind;
};

void PrintTo(const UserCase &c, std::ostream *os)
{
    *os << c.label;
}

// Puts setpriv in front of the tool's own command line. Clearing the supplementary groups matters:
// root's groups would otherwise stay and might grant access that the user should not have. setpriv
// then becomes the tool, so the exit status is the tool's.
std::vector<std::string> asOtherUser(const std::vector<std::string> &args)
{
    std::vector<std::string> argv = {"setpriv", "--reuid=" + std::to_string(kOtherUser),
                                     "--regid=" + std::to_string(kOtherGroup), "--clear-groups"};
    const std::vector<std::string> tool = toolCommand(args);
    argv.insert(argv.end(), tool.begin(), tool.end());
    return argv;
}

// The first folder above path that other users may not enter, or "".
std::string closedFolderAbove(const std::string &path)
{
    // Tests each folder on the way down but not path itself: for "/a/b/c" it looks at "/a" and
    // then "/a/b". The search starts at 1 to skip the leading slash. A folder that cannot be
    // examined counts as closed.
    for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1)) {
        const std::string folder = path.substr(0, at);
        struct stat st;
        if (stat(folder.c_str(), &st) != 0 || (st.st_mode & S_IXOTH) == 0)
            return folder;
    }
    return "";
}

// Why the tool cannot be run as another user on files in scratch, or ""
// when it can.
std::string whyNotAsOtherUser(const std::string &scratch)
{
    if (geteuid() != 0)
        return "the tests do not run as root, so there is no other user to become";
    // A harmless run that tries several things at once: that setpriv exists and may change the
    // user, that this user can execute the tool, and that it can read the source tree.
    const RunResult probe =
        runProgram(asOtherUser({"info", toolUnderTest().sourceDir + "/examples/house.xbm"}), {});
    if (probe.exitStatus != 0)
        return "setpriv cannot run the tool as uid 65534 here (exit " + std::to_string(probe.exitStatus) +
               ": " + probe.err + "); other users must be able to read the tree and the build, which " +
               "umask 077 or a private folder above them denies";
    // The probe reads nothing from the scratch folder, so the way there is checked separately. The
    // scratch folder's own mode is left out, because the test opens it afterwards.
    const std::string closed = closedFolderAbove(scratch);
    if (!closed.empty())
        return "uid 65534 cannot reach the scratch folder " + scratch + ": other users may not enter " +
               closed + " (give the tests a TMPDIR they may enter)";
    return "";
}

class AsAnotherUser : public ::testing::TestWithParam<std::tuple<Conversion, UserCase>> {};

// The test prepares the files as root and runs the tool as uid 65534. A refused OUT must stay
// exactly as it was; an allowed one must be rewritten in place, because in both allowed cases the
// user cannot rename a new file onto it.
TEST_P(AsAnotherUser, OutIsJudgedAsARedirectionWouldJudgeIt)
{
    const Conversion &conversion = std::get<0>(GetParam());
    const UserKind kind = std::get<1>(GetParam()).kind;
    ScratchFolder dir;
    const std::string why = whyNotAsOtherUser(dir.path());
    if (!why.empty())
        GTEST_SKIP() << why;
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    const std::string tmp = dir.file("tmp");
    ASSERT_EQ(mkdir(tmp.c_str(), 0700), 0);
    // Set with chmod because the umask would take the write bits off mkdir's mode, and the other
    // user has to be able to create temporaries here.
    ASSERT_EQ(chmod(tmp.c_str(), 01777), 0);
    writeFile(dir.file(conversion.in), conversion.inBytes);
    ASSERT_EQ(chmod(dir.file(conversion.in).c_str(), 0644), 0);
    // OUT's folder: the user's own, except where the case says otherwise.
    const std::string folder = dir.file("folder");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(chown(folder.c_str(), kOtherUser, kOtherGroup), 0);
    const std::string out = folder + "/" + conversion.out;
    const std::string target = dir.file("target");
    const std::string expected = conversion.outBytes(conversion.out);
    // Cases are refused unless they say otherwise, and refused ones must put "precious" in the
    // file, since the check after the run looks for that word.
    bool allowed = false;
    switch (kind) {
    case UserKind::ReadOnlyFile:
        writeFile(out, "precious");
        ASSERT_EQ(chown(out.c_str(), kOtherUser, kOtherGroup), 0);
        // The folder belongs to the user, so renaming a new file onto OUT would succeed. The
        // refusal therefore shows that the file's own mode was respected.
        ASSERT_EQ(chmod(out.c_str(), 0444), 0);
        break;
    case UserKind::LinkToUnwritableFile:
        // root's file, which the user may read but not write.
        writeFile(target, "precious");
        ASSERT_EQ(chmod(target.c_str(), 0644), 0);
        ASSERT_EQ(symlink(target.c_str(), out.c_str()), 0);
        ASSERT_EQ(lchown(out.c_str(), kOtherUser, kOtherGroup), 0);
        break;
    case UserKind::FileInReadOnlyFolder:
        writeFile(out, "old");
        ASSERT_EQ(chown(out.c_str(), kOtherUser, kOtherGroup), 0);
        // The user owns the file and can write it, but can create nothing beside it, so the tool
        // has to write into OUT directly.
        ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
        allowed = true;
        break;
    case UserKind::RootsFileInStickyFolder:
        // The user may write root's file but, the folder being sticky, not
        // rename anything onto it.
        ASSERT_EQ(chown(folder.c_str(), 0, 0), 0);
        ASSERT_EQ(chmod(folder.c_str(), 01777), 0);
        writeFile(out, "old");
        ASSERT_EQ(chmod(out.c_str(), 0666), 0);
        allowed = true;
        break;
    }
    const struct stat before = linkStat(out);

    const RunResult r =
        runProgram(asOtherUser({conversion.command, dir.file(conversion.in), out}), withTmpdir(tmp));
    const struct stat after = linkStat(out);
    EXPECT_EQ(folderEntries(folder), Names{conversion.out});
    EXPECT_EQ(folderEntries(tmp), Names{});
    if (!allowed) {
        EXPECT_EQ(r.exitStatus, 1);
        EXPECT_EQ(r.err,
                  "xbmtool: " + out + ": cannot open for writing: Permission denied (FLT_ERR_OPEN, -10)\n");
        // readFile follows a link, so for LinkToUnwritableFile this reads root's target, while the
        // two checks below describe the link itself.
        EXPECT_EQ(readFile(out), "precious");
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_ino, before.st_ino);
        return;
    }
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(readFile(out), expected);
    // Rewritten in place: the same file, its owner and mode unchanged.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_mode, before.st_mode);
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, AsAnotherUser,
    ::testing::Combine(::testing::Values(kDecode, kEncode),
                       ::testing::Values(UserCase{"ReadOnlyFile", UserKind::ReadOnlyFile},
                                         UserCase{"LinkToUnwritableFile", UserKind::LinkToUnwritableFile},
                                         UserCase{"FileInReadOnlyFolder", UserKind::FileInReadOnlyFolder},
                                         UserCase{"RootsFileInStickyFolder",
                                                  UserKind::RootsFileInStickyFolder})),
    [](const auto &info) {
        return conversionLabel(std::get<0>(info.param)) + std::get<1>(info.param).label;
    });

// OUT names of 1 to 255 bytes: the temporary names stay short whatever
// OUT's is.
class LongOutName : public ::testing::TestWithParam<std::tuple<Conversion, int>> {};

TEST_P(LongOutName, WorksUpToTheFileSystemsLimit)
{
    const Conversion &conversion = std::get<0>(GetParam());
    const size_t length = static_cast<size_t>(std::get<1>(GetParam()));
    const std::string extension = conversion.encodes ? ".xbm" : ".pbm";
    // A name shorter than 5 bytes has no room for a letter before a four-byte extension, so length
    // 1 gives just "n". Length 255 gives 251 letters and the extension.
    const std::string name = length < 5 ? std::string(length, 'n') : std::string(length - 4, 'n') + extension;
    ASSERT_EQ(name.size(), length);
    ScratchFolder dir;
    writeFile(dir.file(conversion.in), conversion.inBytes);
    const std::string out = dir.file(name);
    std::vector<std::string> args = {conversion.command, dir.file(conversion.in), out};
    // Goes in right after the command, giving decode --to pbm IN OUT. The name "n" has no
    // extension from which a format could be told.
    if (!conversion.encodes)
        args.insert(args.begin() + 1, {"--to", "pbm"});

    const RunResult r = runTool(args);
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(dir.entries(), sorted({conversion.in, name}));
    if (!conversion.encodes) {
        EXPECT_EQ(readFile(out), kTenByThreeP4);
        return;
    }
    // Named after OUT, as far as the module takes a name.
    const std::string text = readFile(out);
    // Skips the 8 characters of "#define " and takes the start of the image's name: 1 character
    // for the one-letter OUT, and 200 for OUT names of 239 bytes and more.
    const std::string image = conversion.outBytes(name).substr(8, std::min<size_t>(length, 200));
    EXPECT_EQ(text.rfind("#define " + image, 0), 0u) << text.substr(0, 80);
    // The text must also be readable again, so a long name may not break the XBM that carries it.
    const RunResult back = runTool({"decode", out, "-"});
    EXPECT_EQ(back.exitStatus, 0) << back.err;
    EXPECT_EQ(back.out, kTenByThreeP4);
}

INSTANTIATE_TEST_SUITE_P(Lengths, LongOutName,
                         ::testing::Combine(::testing::Values(kDecode, kEncode),
                                            ::testing::Values(1, 239, 240, 255)),
                         [](const auto &info) {
                             return conversionLabel(std::get<0>(info.param)) +
                                    std::to_string(std::get<1>(info.param));
                         });

// A tmpfs of the test's own, mounted in its scratch folder and unmounted
// when the object goes.
class SmallDisk {
  public:
    // Declare the object after the ScratchFolder that holds the mount point, as the tests do:
    // locals are destroyed in reverse order, so the disk is then unmounted first. MNT_DETACH takes
    // it out of the tree even if something on it is still open.
    ~SmallDisk()
    {
        if (mounted_)
            umount2(path_.c_str(), MNT_DETACH);
    }
    // Empty on success, else why no disk could be had.
    std::string mount(const std::string &path, size_t bytes)
    {
        path_ = path;
        if (mkdir(path.c_str(), 0700) != 0)
            return std::string("mkdir: ") + std::strerror(errno);
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
        // The leading :: is needed, as a plain mount would name this member function. Mounting
        // takes privileges that the tests may lack, so a failure comes back as a reason to skip.
        if (::mount("xbmtool-test", path.c_str(), "tmpfs", 0, options.c_str()) != 0)
            return std::string("cannot mount a tmpfs here (") + std::strerror(errno) +
                   "), so no disk to fill";
        mounted_ = true;
        return "";
    }
    // Fills the disk with the file name, then shortens that file by left
    // bytes (whole pages), so that exactly that much room is free.
    bool fillLeaving(const std::string &name, size_t left)
    {
        const int fd = open((path_ + "/" + name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        const std::string chunk(64 * 1024, 'f');
        off_t size = 0;
        ssize_t put;
        // The last write that finds some room may be a short one; its bytes are counted too. The
        // write after it fails and ends the loop.
        while ((put = write(fd, chunk.data(), chunk.size())) > 0)
            size += put;
        const bool full = put < 0 && errno == ENOSPC;
        // The filler counts only if the disk really ran out of space and the file is at least as
        // long as the room wanted, which keeps the new length from going negative. A filler of
        // 65536 bytes with 4096 to leave is cut to 61440.
        const bool freed =
            full && size >= static_cast<off_t>(left) && ftruncate(fd, size - static_cast<off_t>(left)) == 0;
        close(fd);
        return freed;
    }

  private:
    std::string path_;
    bool mounted_ = false;
};

// w x h pixels of 0x55 bytes, as XBM text and as binary PBM: 1024 x 256
// makes 32 KiB of PBM rows and over 200 KiB of text.
std::string stripedXbm(int width, int height)
{
    std::string text = "#define w_width " + std::to_string(width) + "\n#define w_height " +
                       std::to_string(height) + "\nstatic unsigned char w_bits[] = {\n";
    // Rows are rounded up to whole bytes: 1024 x 256 gives 128 bytes times 256 rows, 32768 values.
    // At five characters each they take 163840 characters, reserved below in one go.
    const int values = (width + 7) / 8 * height;
    text.reserve(text.size() + 5 * static_cast<size_t>(values) + 4);
    for (int i = 0; i < values; ++i)
        text += "0x55,";
    return text + "};\n";
}

std::string stripedPbm(int width, int height)
{
    // XBM puts a byte's first pixel in the lowest bit and PBM in the highest, so the same 0x55
    // bytes are shifted stripes here. Use the two for their sizes, not to compare pixels.
    return "P4\n" + std::to_string(width) + " " + std::to_string(height) + "\n" +
           std::string(static_cast<size_t>((width + 7) / 8 * height), '\x55');
}

std::string stripedInput(const Conversion &conversion, int width, int height)
{
    return conversion.encodes ? stripedPbm(width, height) : stripedXbm(width, height);
}

// A file system too small for the output: a tmpfs of 16 KiB.
class FullDisk : public ::testing::TestWithParam<Conversion> {};

// IN and TMPDIR lie outside the small disk, so the shortage can arise only where OUT is. The old
// OUT has to survive, which rules out truncating it before the new output is complete.
TEST_P(FullDisk, GivesAWriteFailureAndKeepsOut)
{
    const Conversion &conversion = GetParam();
    ScratchFolder dir;
    SmallDisk small;
    const std::string disk = dir.file("disk");
    const std::string why = small.mount(disk, 16 * 1024);
    if (!why.empty())
        GTEST_SKIP() << why;
    const std::string in = dir.file(conversion.in);
    writeFile(in, stripedInput(conversion, 1024, 256));
    const std::string tmp = dir.file("tmp");
    ASSERT_EQ(mkdir(tmp.c_str(), 0700), 0);
    const std::string out = disk + "/" + conversion.out;
    // Written after the mount; made earlier, the file would be hidden beneath the mounted disk.
    writeFile(out, "precious");

    const RunResult r = runTool({conversion.command, in, out}, withTmpdir(tmp));
    EXPECT_EQ(r.exitStatus, 1);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The wording between the name and the error code is left open here.
    EXPECT_EQ(r.err.rfind("xbmtool: " + out + ": ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("(FLT_ERR_WRITE, -5)\n"), std::string::npos) << r.err;
    EXPECT_EQ(readFile(out), "precious");
    EXPECT_EQ(folderEntries(disk), Names{conversion.out});
    EXPECT_EQ(folderEntries(tmp), Names{});
}

INSTANTIATE_TEST_SUITE_P(Commands, FullDisk, ::testing::Values(kDecode, kEncode),
                         [](const auto &info) { return conversionLabel(info.param); });

// A disk with a little room left. encode's text goes through the kernel's
// 1 MiB write buffer: an output far smaller than that reaches the disk only
// when the module closes its file, where the module never sees the write
// fail, and a large one fails at a flush in the middle of the save, after
// others have gone through.
struct NearlyFullCase {
    const char *label;
    const Conversion *conversion;
    int width;
    int height;
    // In the large case, 2560 KiB takes two full 1 MiB buffers but not a third, so the failure
    // comes after some writes have succeeded.
    size_t roomLeft;
    bool toStandardOutput; // OUT '-', with $TMPDIR on the disk
};

void PrintTo(const NearlyFullCase &c, std::ostream *os)
{
    *os << c.label;
}

class NearlyFullDisk : public ::testing::TestWithParam<NearlyFullCase> {};

TEST_P(NearlyFullDisk, GivesTheSystemsWriteFailureAndKeepsOut)
{
    const NearlyFullCase &c = GetParam();
    const Conversion &conversion = *c.conversion;
    ScratchFolder dir;
    SmallDisk small;
    const std::string disk = dir.file("disk");
    // The extra 64 KiB is for the filler, which must be at least as long as the room it gives
    // back. With 4096 to leave, the disk has 68 KiB; OUT's old content takes one page of it.
    const std::string why = small.mount(disk, c.roomLeft + 64 * 1024);
    if (!why.empty())
        GTEST_SKIP() << why;
    const std::string in = dir.file(conversion.in);
    writeFile(in, stripedInput(conversion, c.width, c.height));
    std::string out = "-";
    std::string tmp = dir.file("tmp");
    Names onDisk = {"filler"};
    if (c.toStandardOutput) {
        // For standard output, the place that runs full is the one where encode first makes its
        // text, so TMPDIR moves onto the disk.
        tmp = disk + "/tmp";
        onDisk.push_back("tmp");
    } else {
        out = disk + "/" + conversion.out;
        writeFile(out, "precious");
        onDisk.push_back(conversion.out);
    }
    ASSERT_EQ(mkdir(tmp.c_str(), 0700), 0);
    // Has to come after OUT and the temporary folder are made: anything written to the disk later
    // would eat into the measured room.
    ASSERT_TRUE(small.fillLeaving("filler", c.roomLeft)) << std::strerror(errno);

    const RunResult r = runTool({conversion.command, in, out}, withTmpdir(tmp));
    const std::string name = c.toStandardOutput ? "standard output" : out;
    const std::string what = conversion.encodes ? "the output" : "the PBM image";
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.err, "xbmtool: " + name + ": cannot write " + what +
                         ": No space left on device (FLT_ERR_WRITE, -5)\n");
    // With "-" this shows that no part of the text was sent on when making it had failed.
    EXPECT_EQ(r.out, "");
    if (!c.toStandardOutput) {
        EXPECT_EQ(readFile(out), "precious");
    }
    EXPECT_EQ(folderEntries(disk), sorted(onDisk));
    EXPECT_EQ(folderEntries(tmp), Names{});
}

// 256 x 256 pixels make 8 KiB of PBM and about 45 KiB of XBM text, 4096 x
// 2048 about 7 MiB of text.
INSTANTIATE_TEST_SUITE_P(
    Outputs, NearlyFullDisk,
    ::testing::Values(
        NearlyFullCase{"DecodeSmallOutput", &kDecode, 256, 256, 4096, false},
        NearlyFullCase{"EncodeTextFarSmallerThanTheBuffer", &kEncode, 256, 256, 4096, false},
        NearlyFullCase{"EncodeTextFarSmallerThanTheBufferToStandardOutput", &kEncode, 256, 256, 4096, true},
        NearlyFullCase{"EncodeLargeSaveFailingInItsMiddle", &kEncode, 4096, 2048, 2560 * 1024, false}),
    [](const auto &info) { return std::string(info.param.label); });

// A device that takes no byte, like /dev/full, of the test's own: decode
// streams into it, encode copies the text made under $TMPDIR into it, and
// both must see the copy fail.
class FullDevice : public ::testing::TestWithParam<Conversion> {};

// The device opens normally and fails only on writing, so this reaches the write error without a
// mount. OUT's node must still be there afterwards, and nothing may be left under TMPDIR.
TEST_P(FullDevice, GivesTheSystemsWriteFailure)
{
    const Conversion &conversion = GetParam();
    ScratchFolder dir;
    const std::string tmp = dir.file("tmp");
    ASSERT_EQ(mkdir(tmp.c_str(), 0700), 0);
    writeFile(dir.file(conversion.in), conversion.inBytes);
    const std::string out = dir.file(conversion.out);
    std::string whyNot;
    if (!makeFullDevice(out, whyNot))
        GTEST_SKIP() << whyNot;

    const RunResult r = runTool({conversion.command, dir.file(conversion.in), out}, withTmpdir(tmp));
    const std::string what = conversion.encodes ? "the output" : "the PBM image";
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.err, "xbmtool: " + out + ": cannot write " + what +
                         ": No space left on device (FLT_ERR_WRITE, -5)\n");
    EXPECT_EQ(dir.entries(), sorted({conversion.in, conversion.out, "tmp"}));
    EXPECT_EQ(folderEntries(tmp), Names{});
}

INSTANTIATE_TEST_SUITE_P(Commands, FullDevice, ::testing::Values(kDecode, kEncode),
                         [](const auto &info) { return conversionLabel(info.param); });

} // namespace
