// The program's own file source, unless it defines one (record_file.h): a
// file of its own, so that a program with its own takes none of the disk's
// code at the link.
#include "dos/disk_files.h"
#include "dos/record_file.h"

platform::FileSource& platform::DefaultFileSource() { return DiskFiles(); }
