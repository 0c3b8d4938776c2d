// Data paths as the game writes them: backslash separators and any letter case, as on a Windows
// disc. Every component is matched against the real folder, ignoring ASCII case, so data copied
// from Windows opens unchanged. Relative paths start at the working directory.
#pragma once

#include <cstdio>
#include <string>

// The real path of a data path. Components that match nothing are kept as written (with '/'
// separators), so a file about to be created lands beside its resolved folder.
std::string ResolveDataPath(const char* path);

// fopen, remove and rename over data paths.
std::FILE* DataFileOpen(const char* path, const char* mode);
int DataFileRemove(const char* path);
int DataFileRename(const char* from, const char* to);
// A rename that never replaces: it fails when `to` exists, as the Windows C library's does.
int DataFileMove(const char* from, const char* to);

// Durable writes: DataFileSync flushes the stream and puts its data on the disk; DataFolderSync
// puts on the disk the entries of the folder that holds `path` (a file just renamed into it).
// 0 on success.
int DataFileSync(std::FILE* file);
int DataFolderSync(const char* path);
