// SPDX-License-Identifier: MIT
// Loads the library with dlopen, uses every side of its lock (which
// registers its fork handlers), unloads it, and forks: the C library must
// have forgotten the handlers of the unloaded code. Exits 0 when the fork
// went well.
#include <snag.h>

#include <cstdio>
#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

template <typename Function>
Function *symbol(void *library, const char *name) {
    return reinterpret_cast<Function *>(dlsym(library, name));
}

int fail(const char *what) {
    std::fprintf(stderr, "unload_then_fork: %s\n", what);
    return 1;
}

} // namespace

int main() {
    void *library = dlopen(SNAG_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        return fail(dlerror());
    }
    auto *lock = symbol<int()>(library, "et_list_lock");
    auto *unlock = symbol<int()>(library, "et_list_unlock");
    auto *add = symbol<error_code(const error_table *)>(library, "add_error_table");
    auto *remove = symbol<error_code(const error_table *)>(library, "remove_error_table");
    auto *message = symbol<const char *(error_code)>(library, "error_message");
    if (!lock || !unlock || !add || !remove || !message) {
        return fail("a function is missing");
    }
    static const char *const texts[] = {"loaded"};
    const error_table table{texts, 0x12300, 1};
    if (add(&table) != 0 || message(0x12300) != texts[0] || remove(&table) != 0 || lock() != 0 ||
        unlock() != 0) {
        return fail("the loaded library does not work");
    }
    if (dlclose(library) != 0) {
        return fail(dlerror());
    }
    if (dlopen(SNAG_LIBRARY_FILE, RTLD_NOW | RTLD_NOLOAD) != nullptr) {
        return fail("dlclose left the library loaded; nothing to check");
    }
    const pid_t pid = fork();
    if (pid < 0) {
        return fail("fork failed");
    }
    if (pid == 0) {
        _exit(0);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return fail("the child did not exit cleanly");
    }
    return 0;
}
