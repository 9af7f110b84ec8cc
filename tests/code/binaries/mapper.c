/* SPDX-License-Identifier: MIT */
/* A program that maps files as data, as a database maps its files: each
 * file named as an argument, whole and read-only, in the order given, and
 * closed again. It says "ready" and waits until its standard input ends. */
#include <fcntl.h>
#include <stdio.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char **argv) {
    for (int i = 1; i < argc; ++i) {
        const int fd = open(argv[i], O_RDONLY | O_CLOEXEC);
        struct stat status;
        if (fd < 0 || fstat(fd, &status) != 0) {
            perror(argv[i]);
            return 1;
        }
        const size_t size = status.st_size > 0 ? (size_t)status.st_size : 1;
        if (mmap(NULL, size, PROT_READ, MAP_PRIVATE, fd, 0) == MAP_FAILED) {
            perror(argv[i]);
            return 1;
        }
        close(fd);
    }
    puts("ready");
    fflush(stdout);
    while (getchar() != EOF) {
    }
    return 0;
}
