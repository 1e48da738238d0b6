// placeholder
#include "batch/tools.h"
int write_check(const BatchOptions&, std::string&, const FileReporter&) {
    return 0;
}
int fix_checksums(const BatchOptions&, const FileReporter&) {
    return 0;
}
