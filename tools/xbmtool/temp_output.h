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
    // folder/NAME, NAME being OUT's last component.
    const std::string &filePath() const
    {
        return file_;
    }
    bool commit(Failure &failure);

  private:
    std::string out_;
    std::string folder_;
    std::string file_;
};

// The last path component of out: empty when out ends in a slash.
std::string lastComponent(const std::string &out);

#endif
