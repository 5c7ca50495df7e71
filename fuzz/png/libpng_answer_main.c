/* SPDX-License-Identifier: MIT */
/* libpng's answer for PNG files, one line each (libpng_answer.h):
 *   libpng_answer [--header] FILE...
 *   libpng_answer [--header] --paths    the files named on standard input,
 *                                       one a line, each answered as it comes
 * so that a script comparing many files starts the program once. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "libpng_answer.h"

/* Answers PNG files one after another: each path is read whole into memory, passed to libpngAnswer
   and its one line printed, until the first file that gets no answer ends the run with status 1. */
static unsigned char *readAll(const char *path, size_t *length)
{
    FILE *file = fopen(path, "rb");
    if (file == NULL)
        return NULL;
    size_t size = 65536, used = 0;
    unsigned char *bytes = malloc(size);
    while (bytes != NULL) {
        used += fread(bytes + used, 1, size - used, file);
        /* fread comes up short only at the end of the file or on an error, which ferror tells
           apart below. A file of exactly 65536 bytes fills the buffer, so it is doubled once and
           the next read returns 0. */
        if (used < size)
            break;
        unsigned char *grown = realloc(bytes, size * 2);
        if (grown == NULL) {
            free(bytes);
            bytes = NULL;
        }
        bytes = grown;
        size *= 2;
    }
    const int failed = ferror(file);
    fclose(file);
    if (failed) {
        free(bytes);
        return NULL;
    }
    *length = used;
    return bytes;
}

/* Returns 1 once a line is printed, a "refused" line included, and 0 when the file cannot be read
   or memory runs out. */
static int answer(const char *path, enum LibpngQuestion question)
{
    size_t length = 0;
    unsigned char *bytes = readAll(path, &length);
    if (bytes == NULL) {
        fprintf(stderr, "libpng_answer: cannot read %s\n", path);
        return 0;
    }
    char *line = libpngAnswer(bytes, length, question);
    free(bytes);
    if (line == NULL) {
        fprintf(stderr, "libpng_answer: no memory for the answer for %s\n", path);
        return 0;
    }
    printf("%s\n", line);
    /* On a pipe stdout is buffered, so without the flush a script that waits for each answer
       before naming the next file would hang. */
    fflush(stdout);
    free(line);
    return 1;
}

int main(int argc, char **argv)
{
    enum LibpngQuestion question = LIBPNG_IMAGE;
    int first = 1;
    if (first < argc && strcmp(argv[first], "--header") == 0) {
        question = LIBPNG_HEADER;
        ++first;
    }
    /* --paths must be the last argument. */
    if (first == argc || (strcmp(argv[first], "--paths") == 0 && first + 1 != argc)) {
        fprintf(stderr, "usage: libpng_answer [--header] FILE... | --paths\n");
        return 2;
    }
    if (strcmp(argv[first], "--paths") == 0) {
        char path[4096];
        while (fgets(path, sizeof path, stdin) != NULL) {
            /* Also right for a last line without a newline: strcspn then gives the string's
               length. */
            path[strcspn(path, "\n")] = '\0';
            if (!answer(path, question))
                return 1;
        }
        return 0;
    }
    for (int i = first; i < argc; ++i) {
        if (!answer(argv[i], question))
            return 1;
    }
    return 0;
}
