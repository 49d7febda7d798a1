// Every test program gets a runtime folder of its own (XDG_RUNTIME_DIR): made before main, so before any
// application object reads it, closed to other users (mode 0700, as the desktop's would be) and removed when
// the program ends, however it ends. The processes a test starts (the program itself, a second program on a
// shared file, the display and its window manager) inherit it. So nothing of the machine's session is used, no
// two test programs share a single-instance socket, and Qt has no missing runtime folder to warn about. A test
// that needs a folder of its own for its instances sets XDG_RUNTIME_DIR itself; what a test writes for itself
// alone (a stand-in program, a window manager's home) goes into this folder, so that a kill leaves nothing.
//
// Compiled into each test program itself (not the support library, from which an object nobody calls
// would be left out).

#include "EventWait.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class PrivateRuntimeFolder {
public:
    PrivateRuntimeFolder()
    {
        // A test program started by another one (a second instance of itself, say) keeps the folder it was
        // given, so that both find each other's single-instance socket.
        if (std::getenv(MadeMark))
            return;
        // In the temporary folder, unless its path is so long that the local sockets made in the runtime folder
        // (a single instance's, a compositor's) would not fit the 107 bytes of a socket's address: then in /tmp.
        const char *temporary = std::getenv("TMPDIR");
        std::string pattern = std::string(temporary && *temporary ? temporary : "/tmp") + "/tarv-test-runtime-XXXXXX";
        if (pattern.size() > LongestFolder)
            pattern = "/tmp/tarv-test-runtime-XXXXXX";
        if (!mkdtemp(pattern.data()))
            return;
        folder_ = pattern;
        setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
        setenv(MadeMark, folder_.c_str(), 1);
        StartKeeper();
    }
    ~PrivateRuntimeFolder()
    {
        // Only the program that made it removes it, not a child forked from it.
        if (folder_.empty() || getpid() != owner_)
            return;
        std::error_code failed;
        std::filesystem::remove_all(folder_, failed);
        // The keeper has nothing left to do, unless a process that this program started still writes into the
        // folder: the keeper then tries again once the program has ended.
        if (keeper_ > 0 && !failed) {
            kill(keeper_, SIGKILL);
            while (waitpid(keeper_, nullptr, 0) < 0 && errno == EINTR) {
            }
        }
    }
    PrivateRuntimeFolder(const PrivateRuntimeFolder &) = delete;
    PrivateRuntimeFolder &operator=(const PrivateRuntimeFolder &) = delete;

private:
    // The longest runtime folder: a single instance's socket adds its name, its process and a random number.
    static constexpr size_t LongestFolder = 50;

    // A program that is killed (SIGKILL too) runs none of its own code: a small process of its own, started
    // here while the program has no threads yet, removes the folder once the program has ended. It waits for
    // the end of a pipe that only the program holds open (a process the program starts closes it when it
    // runs its program), runs in a session of its own so that a Ctrl-C or a kill of the program's process
    // group passes it by, and holds none of the program's other descriptors (its output included, which
    // whoever reads the program's output waits for). At a normal end the program removes the folder itself
    // and ends the keeper.
    void StartKeeper()
    {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0)
            return;
        const pid_t keeper = fork();
        if (keeper == 0) {
            setsid();
            for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE})
                std::signal(signal, SIG_IGN);
            if (const int null = open("/dev/null", O_RDWR); null >= 0) {
                dup2(null, STDIN_FILENO);
                dup2(null, STDOUT_FILENO);
                dup2(null, STDERR_FILENO);
            }
            const unsigned wait = unsigned(ends[0]);
            close_range(STDERR_FILENO + 1, wait - 1, 0);
            close_range(wait + 1, ~0U, 0);
            char byte;
            ssize_t got;
            do
                got = read(int(wait), &byte, 1);
            while (got > 0 || (got < 0 && errno == EINTR));
            // A process that the program started may write into the folder for a moment after the program's end
            // (one that ends when its input closes, a display told to end then): the removal is tried again
            // until nothing is left, for as long as a test waits for a process to end.
            std::error_code failed;
            for (int waited = 0;; waited += RetryMs) {
                failed.clear();
                std::filesystem::remove_all(folder_, failed);
                if (!failed || waited >= tarv::test::EventWaitMs)
                    break;
                usleep(RetryMs * 1000);
            }
            _exit(0);
        }
        close(ends[0]);
        if (keeper < 0) {
            close(ends[1]);
            return;
        }
        keeper_ = keeper;   // ends[1] stays open for the program's whole life
    }

    static constexpr int RetryMs = 100;
    // Set in the environment of a test program that made its folder, and so in that of every process it starts.
    static constexpr const char *MadeMark = "TARV_TEST_RUNTIME_FOLDER";

    std::string folder_;
    pid_t owner_ = getpid();
    pid_t keeper_ = 0;
};

const PrivateRuntimeFolder runtimeFolder;

} // namespace
