#pragma once
// Work files written beside a target under a lock, and the removal of those that a killed writer left.
//
// A writer keeps a lock on each work file while it writes it; the lock is an open-file-description lock,
// so it is the writer's as long as its descriptor stays open, whatever process (in whatever process
// namespace, or on another machine over a shared folder) holds it, and it goes with a killed writer. A
// leftover is removed only when its lock can be taken: a name, a process number or an age never decide.
// The lock covers the file's first byte only, which a database engine never locks in its own file, so a
// work file may be a database that the engine opens while its writer holds the lock.

#include <filesystem>
#include <vector>

namespace rt {

// A descriptor of a work file that holds the writer's lock; closed (and the lock released) with it.
class LockedFile {
public:
    LockedFile() = default;
    explicit LockedFile(int fd) : fd_(fd) {}
    ~LockedFile();
    LockedFile(LockedFile &&other) noexcept : fd_(other.Release()) {}
    LockedFile &operator=(LockedFile &&other) noexcept;
    LockedFile(const LockedFile &) = delete;
    LockedFile &operator=(const LockedFile &) = delete;

    explicit operator bool() const { return fd_ >= 0; }
    int Fd() const { return fd_; }
    // The descriptor, which the caller now owns (with the lock).
    int Release();
    // Closes the descriptor, which releases the lock.
    void Close();

    // Makes the file `path`, which must not exist (with mode, less the umask), and takes its lock. An
    // empty LockedFile and errno when it cannot: EEXIST also when the name was taken, or when a removal
    // of leftovers took the new file away before its lock held; the caller then tries another name. On a
    // file system that keeps no locks the file is made without one (no removal can take it there).
    static LockedFile Create(const std::filesystem::path &path, unsigned mode);

private:
    int fd_ = -1;
};

// Takes the writer's lock on a file open for writing; false when another descriptor holds a lock on it.
bool LockWorkFile(int fd);

// Removes the leftover `path` when its lock can be taken, after the files in `members`, which belong to
// the same writer and go with it (a member without its file is removed under a lock on the file's name
// made for the purpose). Only regular files are removed; anything else is left as it is. True when
// nothing of them is left.
bool RemoveLeftover(const std::filesystem::path &path, const std::vector<std::filesystem::path> &members = {});

} // namespace rt
