// SPDX-License-Identifier: MIT
// The name encode gives the image. fltSave names it after the file it
// writes, each byte other than a letter, digit or underscore becoming an
// underscore; encode therefore has the module write a file of the name
// wanted, in a private folder.
#ifndef XBMHOST_IMAGE_NAME_H
#define XBMHOST_IMAGE_NAME_H

#include <string>

// The file name to give the module: --name's value (nameOption) made an
// identifier when given; else outFileName, OUT's own last component, as
// it is; else, for standard output (outFileName empty), IN's last component
// without its extension, or "noname" for standard input.
std::string imageFileName(const std::string &nameOption, const std::string &in,
                          const std::string &outFileName);

#endif
