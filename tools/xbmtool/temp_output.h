// Output that appears under its final name only when it is complete: it is
// written beside OUT under a private name and renamed onto OUT on success,
// so a failed run leaves an existing OUT as it was and no partial file.
#ifndef XBMTOOL_TEMP_OUTPUT_H
#define XBMTOOL_TEMP_OUTPUT_H

#include <cstdio>
#include <string>

#include "failure.h"

// A temporary file beside OUT, written through a stdio stream.
class TempFile {
  public:
    TempFile() = default;
    TempFile(const TempFile &) = delete;
    TempFile &operator=(const TempFile &) = delete;
    ~TempFile(); // removes the file unless committed

    bool create(const std::string &out, Failure &failure);
    FILE *stream() const
    {
        return stream_;
    }
    // Closes the stream, checking every write, and renames the file onto OUT.
    bool commit(Failure &failure);

  private:
    std::string out_;
    std::string path_;
    FILE *stream_ = nullptr;
};

// A private folder beside OUT holding a file of OUT's own name, for writers
// (such as fltSave) that open the path themselves and take a name from it.
class TempFolder {
  public:
    TempFolder() = default;
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;
    ~TempFolder(); // removes the folder and its file unless committed

    bool create(const std::string &out, Failure &failure);
    const std::string &folder() const
    {
        return folder_;
    }
    // OUT's last component: the file to write inside the folder.
    const std::string &fileName() const
    {
        return name_;
    }
    bool commit(Failure &failure);

  private:
    std::string out_;
    std::string folder_;
    std::string name_;
    std::string file_;
};

// Makes a folder the working folder for as long as the object lives.
class WorkingFolder {
  public:
    WorkingFolder() = default;
    WorkingFolder(const WorkingFolder &) = delete;
    WorkingFolder &operator=(const WorkingFolder &) = delete;
    ~WorkingFolder(); // goes back to the folder it came from

    bool enter(const std::string &folder, const std::string &out, Failure &failure);

  private:
    int previous_ = -1;
};

// The last path component of out: empty when out ends in a slash.
std::string lastComponent(const std::string &out);

#endif
