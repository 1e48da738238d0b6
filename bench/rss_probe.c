/* Runs a program and writes its peak resident memory in KiB, and how it
 * ended, to a file. Kept small and in C, so that the memory it has itself
 * when it starts the program (which the kernel counts into the program's
 * peak) stays below any program's own.
 *
 * Usage: vellumtone-bench-rss RESULT-FILE PROGRAM [ARGUMENT...] */
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 3) {
        fputs("usage: vellumtone-bench-rss RESULT-FILE PROGRAM [ARGUMENT...]\n", stderr);
        return 2;
    }
    pid_t child = fork();
    if (child < 0) {
        perror("fork");
        return 1;
    }
    if (child == 0) {
        execv(argv[2], argv + 2);
        perror(argv[2]);
        _exit(127);
    }
    int status = 0;
    struct rusage usage;
    if (wait4(child, &status, 0, &usage) != child) {
        perror("wait4");
        return 1;
    }
    FILE* result = fopen(argv[1], "w");
    if (result == NULL) {
        perror(argv[1]);
        return 1;
    }
    fprintf(result, "%ld %d\n", usage.ru_maxrss, status);
    return fclose(result) == 0 ? 0 : 1;
}
