/* The word search's yardstick: the least work a search of the back review file can do.
 *
 * Usage: refscan FILE KEY
 *
 * The file is read in blocks of 40 records of 256 bytes, the file opened and closed for each
 * block as the program does; in every whole record the 224-byte text that starts at byte 32 is
 * folded to capitals in place and searched for KEY (folded too). Prints how many records hold
 * it. Plain C with no tricks, built with gcc -O2. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

enum { kRecord = 256, kBlockRecords = 40, kTextStart = 32, kTextSize = 224 };

static void fold(unsigned char *bytes, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    if (bytes[i] >= 'a' && bytes[i] <= 'z') bytes[i] = (unsigned char)(bytes[i] - 'a' + 'A');
  }
}

int main(int argc, char **argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: refscan FILE KEY\n");
    return 2;
  }
  unsigned char key[kTextSize];
  const size_t key_size = strlen(argv[2]);
  if (key_size == 0 || key_size > sizeof key) return 2;
  memcpy(key, argv[2], key_size);
  fold(key, key_size);

  static unsigned char block[kBlockRecords * kRecord];
  long found = 0;
  for (off_t offset = 0;; offset += (off_t)sizeof block) {
    const int fd = open(argv[1], O_RDONLY);
    if (fd < 0) {
      perror(argv[1]);
      return 1;
    }
    const ssize_t got = pread(fd, block, sizeof block, offset);
    close(fd);
    if (got <= 0) break;
    for (ssize_t at = 0; at + kRecord <= got; at += kRecord) {
      unsigned char *text = block + at + kTextStart;
      fold(text, kTextSize);
      if (memmem(text, kTextSize, key, key_size) != NULL) ++found;
    }
    if (got < (ssize_t)sizeof block) break;
  }
  printf("%ld\n", found);
  return 0;
}
