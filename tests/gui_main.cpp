// One GUI runtime for the whole test binary, on Qt's offscreen platform.
#include "gui/gui.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

constexpr char ownFolderVariable[] = "VELOMARIN_TESTS_OWN_FOLDER";

// The program writes its picture beside itself, and ctest runs many of these processes
// at once: each runs as a link to this binary in a folder of its own, so that a test
// reading the picture back reads its own. Returns -1 when that can't be set up, and
// the tests then run where they are.
int runInOwnFolder(char** argv)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (error)
        return -1;
    std::string pattern = (self.parent_path() / ".gui-tests-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        return -1;
    const fs::path folder = pattern;
    const fs::path linked = folder / self.filename();
    int status = -1;
    if (::link(self.c_str(), linked.c_str()) == 0) {
        ::setenv(ownFolderVariable, folder.c_str(), 1);
        const pid_t child = ::fork();
        if (child == 0) {
            ::execv(linked.c_str(), argv);
            ::_exit(127);
        }
        int raw = 0;
        if (child > 0 && ::waitpid(child, &raw, 0) == child)
            status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    }
    fs::remove_all(folder, error);
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv(ownFolderVariable)) {
        const int status = runInOwnFolder(argv);
        if (status >= 0)
            return status;
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    testing::InitGoogleTest(&argc, argv);
    gui::Runtime runtime(&gui::windowsPart());
    if (!gui::start(argc, argv))
        return 1;
    const int result = RUN_ALL_TESTS();
    gui::shutdown();
    return result;
}
