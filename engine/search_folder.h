// A search path typed as a host path ("/home/me/src/*.c"): for the length of
// one run its folder becomes the root of a drive of its own, so that the DOS
// view's limit on the current directory (66 characters) counts from the
// folder searched and not from "/". The drive's letter is never shown: names
// are shown as host paths (shown_name.h).
#pragma once

#include <string>

class SearchFolderDrive {
public:
    enum class Result {
        notHostPath,  // a DOS path (or DOS names are shown): search it as it is
        mounted,      // dosPath names the pattern on the folder's drive
        noFolder,     // the folder is not a directory: folder names it, to be shown
        noDrive,      // every letter is in use: dosPath is the path's DOS full name, or empty
    };

    SearchFolderDrive() = default;
    // Takes the drive out of the table again (make another drive current first).
    ~SearchFolderDrive();
    SearchFolderDrive(const SearchFolderDrive&) = delete;
    SearchFolderDrive& operator=(const SearchFolderDrive&) = delete;

    // typed is a host path when it starts with "/", "./", "../" or "~/" (or
    // is "." or ".."). A host path that names a
    // folder searches every file in it ("*.*"); otherwise its last component is
    // the pattern. dosPath gets what the run searches, folder the host folder.
    Result mount(const std::string& typed, std::string& dosPath, std::string& folder);

    // The drive mounted (0 none), and the host names the path asks for: its
    // last component as typed ("*.c;*.h"), "*" for a folder.
    char letter() const { return letter_; }
    const std::string& pattern() const { return pattern_; }

private:
    char letter_ = 0;  // the drive mounted, 0 none
    std::string pattern_;
};
