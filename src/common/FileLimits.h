#pragma once

#include <QtGlobal>

// The bounds every file a user can hand the program must keep before it is parsed. Each lies far above
// any file the program or the gateway family makes. Qt's DOM parser takes time that grows with the square
// of the nesting depth and of the attributes of one element; the depth and attribute limits cut those
// off. Within them its cost grows with the size, about a second and 60 MB for each megabyte of small
// elements or attributes, so the size limit is what bounds the longest wait.
namespace FileLimits {

// The largest file: the largest the family makes are access tables (two grids of 512 rows, some 400 kB)
// and M-Bus networks, which the gateway's process data keeps to about a thousand variables (under 1 MB);
// settings, ParGen.xml and jobs stay far below that.
inline constexpr qint64 MaxFileBytes = 8 * 1024 * 1024;

// A language file is plain text read in one linear pass, so it may be larger; a real one is a few
// hundred kilobytes.
inline constexpr qint64 MaxLanguageFileBytes = 64 * 1024 * 1024;

// Element nesting: the program's documents nest at most five deep.
inline constexpr int MaxXmlDepth = 256;

// Attributes of one element: a row of the widest access table has about twenty.
inline constexpr int MaxXmlAttributes = 256;

} // namespace FileLimits
