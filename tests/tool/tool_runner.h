// Running xbmtool as a user would, and the files its tests work on.
#ifndef XBMTOOL_TESTS_TOOL_RUNNER_H
#define XBMTOOL_TESTS_TOOL_RUNNER_H

#include <string>
#include <utility>
#include <vector>

// The xbmtool under test: the one in the build tree, or the one installed
// into the test prefix (--installed).
struct ToolUnderTest {
    std::string tool;
    std::string module;    // the module it finds by itself
    std::string kernel;    // a library without the entry points
    std::string sourceDir; // the project's sources, for the sample
};
const ToolUnderTest &toolUnderTest();
void selectInstalledTool(bool installed);

struct RunResult {
    int exitStatus = -1;
    std::string out;
    std::string err;
};

// This process's environment without XBMTOOL_MODULE, LD_LIBRARY_PATH or
// COLUMNS, plus the extra variables given: what xbmtool runs in.
std::vector<std::string> toolEnvironment(const std::vector<std::pair<std::string, std::string>> &extra);

// Runs xbmtool with args in toolEnvironment(extraEnvironment).
RunResult runTool(const std::vector<std::string> &args,
                  const std::vector<std::pair<std::string, std::string>> &extraEnvironment = {});

// A fresh folder, removed with everything in it when the object goes.
class ScratchFolder {
  public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;
    const std::string &path() const
    {
        return path_;
    }
    std::string file(const std::string &name) const
    {
        return path_ + "/" + name;
    }
    // Names in the folder, sorted.
    std::vector<std::string> entries() const;

  private:
    std::string path_;
};

void writeFile(const std::string &path, const std::string &bytes);
std::string readFile(const std::string &path);
bool fileExists(const std::string &path);

#endif
