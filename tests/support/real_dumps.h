// The dumps taken from instruments and editors that tests may use: the ones
// in tests/fixtures, and those of the shared folder of real dumps beside the
// source tree, which stay there and are read by path only when it is there.
#pragma once

#include <string>
#include <vector>

namespace real_dumps {

// The shared folder of real dumps (k1-dumps beside the tree's parent or its
// grandparent), or empty when there is none.
std::string shared_folder();
// The path of a file of the shared folder, or empty when it is not there.
std::string shared_file(const std::string& name);
// Every .syx file of tests/fixtures and of the shared folder, by full path.
std::vector<std::string> all_files();

}  // namespace real_dumps
