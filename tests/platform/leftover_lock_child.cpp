// A writer that holds the lock of a work file, as a process of its own: argument the file, which it makes
// when missing. It prints "locked" once the lock holds and keeps it until its input ends or it is killed.

#include "LeftoverFiles.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    rt::LockedFile file = rt::LockedFile::Create(argv[1], 0644);
    if (!file && errno == EEXIST) {
        file = rt::LockedFile(::open(argv[1], O_RDWR | O_CLOEXEC));
        if (file && !rt::LockWorkFile(file.Fd()))
            return 4;
    }
    if (!file)
        return 3;
    std::printf("locked\n");
    std::fflush(stdout);
    char c;
    while (::read(0, &c, 1) > 0) {
    }
    return 0;
}
