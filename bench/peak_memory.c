/* Runs a program and writes its peak resident memory in kB to a file. A
   child counts in its peak the pages of the process it was forked from,
   until its exec: the benchmark, megabytes large, forks this small static
   program, whose own pages are few, and this forks the one measured.

   usage: peak_memory FIGURE-FILE PROGRAM [ARGUMENT...] */
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const pid_t child = fork();
  if (child == 0) {
    execvp(argv[2], argv + 2);
    _exit(127);
  }
  int status = 0;
  struct rusage usage;
  if (child < 0 || wait4(child, &status, 0, &usage) != child) return 2;
  FILE* figure = fopen(argv[1], "w");
  if (figure == NULL) return 2;
  fprintf(figure, "%ld\n", usage.ru_maxrss);
  fclose(figure);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
