/* A small library of user functions for the expression tests: it exports
   functions the way an upper-case sort-key library does (zero-terminated text
   in, a static buffer out). */
#include <stddef.h>
#include <string.h>

static char buffer[256];

const char* MyUpper(const char* text)
{
    size_t i = 0;
    for (; text[i] && i < 255; ++i) {
        char c = text[i];
        buffer[i] = (c >= 'a' && c <= 'z') ? (char)(c - 32) : c;
    }
    buffer[i] = 0;
    return buffer;
}

const char* MyJoin(const char* a, const char* b)
{
    size_t n = strlen(a);
    if (n > 127) n = 127;
    memcpy(buffer, a, n);
    buffer[n] = '|';
    size_t m = strlen(b);
    if (m > 127) m = 127;
    memcpy(buffer + n + 1, b, m);
    buffer[n + 1 + m] = 0;
    return buffer;
}
