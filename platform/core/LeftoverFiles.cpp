#include "LeftoverFiles.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rt {
namespace {

// The lock of a work file (kind F_WRLCK for its writer, F_RDLCK to try whether a writer holds it),
// never waited for.
bool TakeLock(int fd, short kind)
{
    struct flock lock = {};
    lock.l_type = kind;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// Whether the open file is still the one that path names.
bool StillNamed(int fd, const std::filesystem::path &path)
{
    struct stat open = {}, named = {};
    return ::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

bool IsRegularFile(int fd)
{
    struct stat st = {};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

// Removes path when it is a regular file; true when it is gone.
bool RemoveRegularFile(const std::filesystem::path &path)
{
    struct stat st = {};
    if (::lstat(path.c_str(), &st) != 0)
        return errno == ENOENT;
    if (!S_ISREG(st.st_mode))
        return false;
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

// The leftover opened to try its lock; without it, when members are left, a file of that name made (and
// locked) for the purpose, so that no writer takes the name meanwhile.
struct OpenedLeftover {
    LockedFile file;
    bool made = false;
};

OpenedLeftover OpenLeftover(const std::filesystem::path &path, bool withMembers)
{
    OpenedLeftover out;
    out.file = LockedFile(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (!out.file && errno == ENOENT && withMembers) {
        out.file = LockedFile(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
        out.made = bool(out.file);
    }
    return out;
}

} // namespace

LockedFile::~LockedFile() { Close(); }

LockedFile &LockedFile::operator=(LockedFile &&other) noexcept
{
    if (this != &other) {
        Close();
        fd_ = other.Release();
    }
    return *this;
}

int LockedFile::Release()
{
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

void LockedFile::Close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

LockedFile LockedFile::Create(const std::filesystem::path &path, unsigned mode)
{
    LockedFile file(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode_t(mode)));
    if (!file)
        return {};
    // A removal of leftovers may have taken the file between its making and its lock. A file system
    // that keeps no locks leaves the file unlocked, and no removal of leftovers can take it.
    const bool locked = LockWorkFile(file.Fd());
    const bool taken = !locked && (errno == EAGAIN || errno == EACCES);
    if (taken || !StillNamed(file.Fd(), path)) {
        file.Close();
        errno = EEXIST;
        return {};
    }
    return file;
}

bool LockWorkFile(int fd) { return TakeLock(fd, F_WRLCK); }

bool RemoveLeftover(const std::filesystem::path &path, const std::vector<std::filesystem::path> &members)
{
    OpenedLeftover leftover = OpenLeftover(path, !members.empty());
    if (!leftover.file)
        return errno == ENOENT;
    const int fd = leftover.file.Fd();
    if (!IsRegularFile(fd) || !TakeLock(fd, leftover.made ? F_WRLCK : F_RDLCK) || !StillNamed(fd, path)) {
        if (leftover.made)
            ::unlink(path.c_str());
        return false;
    }
    bool gone = true;
    for (const auto &member : members)
        gone = RemoveRegularFile(member) && gone;
    return RemoveRegularFile(path) && gone;
}

} // namespace rt
