// Settings files as maps of key to int, so tests compare a whole set of keys at once.
#pragma once

#include <map>
#include <string>

using Values = std::map<std::string, int>;

inline constexpr int Absent = -12345;  // the value shown for a key that is not stored

bool StoreValues(const std::string &path, const Values &values);
// The stored values of the keys of wanted (Absent for a missing key); empty
// when the file cannot be read.
Values StoredValues(const std::string &path, const Values &wanted);
