// Linked into the fuzz targets that save files: a sync to the disk costs
// milliseconds and tells a fuzzer nothing, so it is left out here.
extern "C" int fdatasync(int) { return 0; }
extern "C" int fsync(int) { return 0; }
