// A disk that takes its time: fsync and fdatasync wait LUMIFA_FSYNC_DELAY_MS milliseconds (default
// 20) before doing their work. Preloaded into the app by save-stall.mjs, for that benchmark only.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdlib.h>
#include <time.h>

static void wait_for_the_disk(void) {
  const char* text = getenv("LUMIFA_FSYNC_DELAY_MS");
  const long ms = text ? atol(text) : 20;
  struct timespec pause = {ms / 1000, (ms % 1000) * 1000000L};
  while (nanosleep(&pause, &pause) != 0) {
  }
}

int fsync(int fd) {
  static int (*real)(int);
  if (!real) real = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
  wait_for_the_disk();
  return real(fd);
}

int fdatasync(int fd) {
  static int (*real)(int);
  if (!real) real = (int (*)(int))dlsym(RTLD_NEXT, "fdatasync");
  wait_for_the_disk();
  return real(fd);
}
