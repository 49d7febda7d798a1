// Every test program gets a runtime folder of its own (XDG_RUNTIME_DIR): made before main, so before any
// application object reads it, closed to other users (mode 0700, as the desktop's would be) and removed when
// the program ends. The processes a test starts (the program itself, a second program on a shared file, the
// display and its window manager) inherit it. So nothing of the machine's session is used, no two test
// programs share a single-instance socket, and Qt has no missing runtime folder to warn about. A test that
// needs a folder of its own for its instances sets XDG_RUNTIME_DIR itself.
//
// Compiled into each test program itself (not the support library, from which an object nobody calls
// would be left out).

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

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
        const char *temporary = std::getenv("TMPDIR");
        std::string pattern = std::string(temporary && *temporary ? temporary : "/tmp") + "/tarv-test-runtime-XXXXXX";
        if (!mkdtemp(pattern.data()))
            return;
        folder_ = pattern;
        setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
        setenv(MadeMark, folder_.c_str(), 1);
    }
    ~PrivateRuntimeFolder()
    {
        // Only the program that made it removes it, not a child forked from it.
        if (folder_.empty() || getpid() != owner_)
            return;
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    PrivateRuntimeFolder(const PrivateRuntimeFolder &) = delete;
    PrivateRuntimeFolder &operator=(const PrivateRuntimeFolder &) = delete;

private:
    // Set in the environment of a test program that made its folder, and so in that of every process it starts.
    static constexpr const char *MadeMark = "TARV_TEST_RUNTIME_FOLDER";

    std::string folder_;
    pid_t owner_ = getpid();
};

const PrivateRuntimeFolder runtimeFolder;

} // namespace
