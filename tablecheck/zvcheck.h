// zvcheck: the table-check library. It examines and repairs the tables of the
// data folder from the definition strings of the table dictionary: whether a
// table is in use elsewhere, whether its fields and tags agree with the
// dictionary, and it creates, renews and reindexes tables. The program loads
// it at run time and binds these entry points by name.
//
// Paths are full paths of .DBF files; Fields is a field-definition string
// ("NAME,C,10,0,ANTALL,N,5,0"), Indexes an index-definition string
// ("TAG,KEY,TAG2,KEY2{1}"). Every text is zero-terminated and owned by the
// caller. No entry point throws; every failure is shown through the host and
// reported in the result.
#pragma once

#ifndef __cplusplus
#include <stdbool.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

// True when no other program has the file open (or it does not exist).
// False when it is in use, or when that cannot be told.
bool AmAlone(const char* path);
// True when the table's fields agree with Fields (definitions beyond the
// table's last field are not examined), or when a missing table was created.
bool CheckStruct(const char* path, const char* fields, const char* indexes);
// As CheckStruct, and the number of fields must be equal too.
bool CheckStructEx(const char* path, const char* fields, const char* indexes);
// Compares the table's tags with Indexes and rebuilds a missing, different or
// damaged index. True when the index is (now) sound.
bool CheckIndex(const char* path, const char* indexes);
// Builds every tag anew; the record count, or -1 when anything failed.
int TabReindex(const char* path, const char* indexes);
// Creates the table, or renews it (every record copied into the new
// structure); the number of records copied, 0 for a new table, -1 on failure.
int TabForny(const char* path, const char* fields, const char* indexes);

// How the library talks to the user. The program installs its own message
// boxes and progress window; without a host, messages go to standard error,
// questions are answered No and progress is not shown.
typedef struct ZvCheckHost {
    void* context;
    // A message (UTF-8; "\r" separates lines).
    void (*message)(void* context, const char* text);
    // A Yes/No question; non-zero means Yes.
    int (*confirm)(void* context, const char* text);
    // The progress window: its caption, its status line, the percentage
    // done (0 to 100), and whether it is shown.
    void (*progressCaption)(void* context, const char* text);
    void (*progressStatus)(void* context, const char* text);
    void (*progressPercent)(void* context, int percent);
    void (*progressVisible)(void* context, int visible);
    // The registration file that binds the index function UP ("" or null:
    // UP is taken from the textfold library beside this one).
    const char* registrationFile;
} ZvCheckHost;

// Installs the host (copied; null restores the defaults).
void ZvCheckSetHost(const ZvCheckHost* host);

// The library's file version, "major.minor.release.build".
const char* ZvFileVersion(void);

#ifdef __cplusplus
}
#endif
