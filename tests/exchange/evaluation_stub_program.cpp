// A stand-in for an outside evaluation program: writes the folder it runs in and its arguments, one a
// line, to the file named by TARV_EVALUATION_STUB_OUT (written beside it, then renamed, so that a reader
// sees all of it or nothing).

#include <cstdio>
#include <cstdlib>
#include <string>

#include <limits.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    const char *out = std::getenv("TARV_EVALUATION_STUB_OUT");
    if (!out || !*out)
        return 2;
    const std::string part = std::string(out) + ".part";
    std::FILE *file = std::fopen(part.c_str(), "wb");
    if (!file)
        return 3;
    char folder[PATH_MAX];
    if (!getcwd(folder, sizeof folder))
        folder[0] = '\0';
    std::fprintf(file, "%s\n", folder);
    for (int i = 1; i < argc; ++i)
        std::fprintf(file, "%s\n", argv[i]);
    if (std::fclose(file) != 0)
        return 4;
    return std::rename(part.c_str(), out) == 0 ? 0 : 5;
}
