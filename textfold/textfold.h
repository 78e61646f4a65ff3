// textfold: the upper-case sort key of the tables' indexes. MyUpper turns a
// code-page-850 text into a 7-bit key in which the Norwegian letters sort
// after Z (Æ/Ä "[", Ø/Ö "\", Å "]") and accented letters become their base
// letter, so that every spelling of a name shares one key. The table engine
// binds it as the index function UP; the program folds typed search texts
// with the same function before it seeks.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// Folds the first 255 bytes of a zero-terminated text. The result has as many
// bytes as were used and lives in one buffer of the library that the next
// call overwrites (not reentrant; callers copy it at once).
const char* MyUpper(const char* text);

// The library's file version, "major.minor.release.build".
const char* ZvFileVersion(void);

#ifdef __cplusplus
}
#endif
