// A small program the kernel layer's tests start as a child process.
//
//   win32_testchild args FILE          writes its arguments (as received, and as
//                                      CommandLineToArgvW(GetCommandLineW()) gives them) to FILE
//   win32_testchild exit CODE          exits with CODE
//   win32_testchild cwd FILE           writes its current folder to FILE
//   win32_testchild mutex NAME         exit 1 when creating NAME says ERROR_ALREADY_EXISTS, else 0
//   win32_testchild openmutex NAME     exit 0 when NAME can be opened, 2 for ERROR_FILE_NOT_FOUND
//   win32_testchild trylock NAME       exit 0 when NAME could be owned at once, 3 when not
//   win32_testchild holdmutex NAME     takes NAME and exits without releasing it
//   win32_testchild block              waits until killed

#include "windows.h"
#include "winutf.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

constexpr int kUsage = 64;

std::u16string Wide(const char* text)
{
    return win32::FromUtf8(text);
}

int WriteArguments(int argc, char** argv, const char* file)
{
    std::ofstream out(file, std::ios::binary);
    for (int i = 0; i < argc; ++i)
        out << argv[i] << '\0';
    out << '\n';
    int count = 0;
    LPWSTR* split = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 0; i < count; ++i)
        out << win32::ToUtf8(split[i]) << '\0';
    free(split);
    return argc;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return kUsage;
    std::string mode = argv[1];
    if (mode == "args" && argc >= 3)
        return WriteArguments(argc, argv, argv[2]);
    if (mode == "exit" && argc == 3)
        return atoi(argv[2]);
    if (mode == "cwd" && argc == 3) {
        char folder[4096] {};
        if (!getcwd(folder, sizeof folder))
            return 1;
        std::ofstream(argv[2]) << folder;
        return 0;
    }
    if (mode == "mutex" && argc == 3) {
        HANDLE mutex = CreateMutexW(nullptr, FALSE, Wide(argv[2]).c_str());
        bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
        if (!mutex)
            return 4;
        CloseHandle(mutex);
        return existed ? 1 : 0;
    }
    if (mode == "openmutex" && argc == 3) {
        HANDLE mutex = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, Wide(argv[2]).c_str());
        if (!mutex)
            return GetLastError() == ERROR_FILE_NOT_FOUND ? 2 : 4;
        CloseHandle(mutex);
        return 0;
    }
    if (mode == "trylock" && argc == 3) {
        HANDLE mutex = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, Wide(argv[2]).c_str());
        if (!mutex)
            return 4;
        DWORD result = WaitForSingleObject(mutex, 0);
        if (result == WAIT_OBJECT_0)
            ReleaseMutex(mutex);
        CloseHandle(mutex);
        return result == WAIT_OBJECT_0 ? 0 : result == WAIT_TIMEOUT ? 3 : 4;
    }
    if (mode == "holdmutex" && argc == 3) {
        HANDLE mutex = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, Wide(argv[2]).c_str());
        return mutex && WaitForSingleObject(mutex, INFINITE) == WAIT_OBJECT_0 ? 0 : 4;
    }
    if (mode == "block") {
        for (;;)
            pause();
    }
    return kUsage;
}
