// Folders whose files are opened only beneath them. A process that serves
// a folder to others (the database server) confines it: from then on every
// file the engine opens there (tables, memos, indexes, their journals, swap
// and work files) is opened beneath a descriptor of the folder, with no
// symbolic link in any component of the name and no "..", so a link that a
// user of the share put in the folder cannot lead a read or a write to a
// file outside it. Paths outside every confined folder open as before.
#pragma once

#include <string>

namespace xb {

class Confinement {
public:
    // Confines `folder` (an existing folder; its real path is taken) while
    // the object lives. Throws Error(Io) when the folder cannot be opened.
    explicit Confinement(const std::string& folder);
    ~Confinement();
    Confinement(const Confinement&) = delete;
    Confinement& operator=(const Confinement&) = delete;
    const std::string& folder() const { return folder_; }

    // Whether `path` lies in a confined folder (by its name).
    static bool confines(const std::string& path);
    // Tests only: walks the name one component at a time as systems
    // without openat2 do.
    static void setWalkComponents(bool on);

private:
    std::string folder_;
    int fd_ = -1;
};

// open(2) for every file of the engine: beneath its confined folder when it
// has one. -1 with errno set on failure; a link met or a name that leaves
// the folder fails with ELOOP or EXDEV.
int openFile(const std::string& path, int flags, unsigned mode = 0);
// Whether a failed openFile of `path` with `err` was refused by confinement.
bool refusedByConfinement(const std::string& path, int err);
// What a failed openFile of `path` with `err` tells the user: the refusal
// of a confined folder, or the system's own text.
std::string openErrorText(const std::string& path, int err);

} // namespace xb
