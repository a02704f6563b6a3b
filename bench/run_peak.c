/* One run of a command: its wall time and its peak resident memory.
 *
 * Usage: run_peak PROGRAM [ARGUMENT...]
 *
 * Runs PROGRAM once, its standard output and error to /dev/null, and prints one line: the
 * seconds from the fork to its end, and its peak resident memory in kB (ru_maxrss of wait4). A
 * small program of its own, because the kernel counts in a child's ru_maxrss the memory of the
 * process it was forked from until the exec: forked from Python, every command would show
 * Python's 10 MB or more; forked from this one, its 1 MB at most. Exits 1 when the command
 * fails. Built with gcc -O2. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double Now(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec + now.tv_nsec / 1e9;
}

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: run_peak PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  const double began = Now();
  const pid_t pid = fork();
  if (pid < 0) return 1;
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execv(argv[1], argv + 1);
    _exit(127);
  }
  int status;
  struct rusage usage;
  if (wait4(pid, &status, 0, &usage) != pid) return 1;
  const double took = Now() - began;
  printf("%.6f %ld\n", took, usage.ru_maxrss);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}
