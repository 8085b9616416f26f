// The text form of a network: a directory with a "conf" file and raw float32 weight files.
//
// conf is read line by line; only blanks (0x20) separate tokens. Header lines (NAME, VERSION,
// DESCRIPTION, ID, ALPHA, VOLUME, SPEED, MULPITCH) and empty lines are skipped; "INPUT n" sets the
// input width; every other line is "TYPE outdim name [extra]" and builds one layer whose files are
// named from dir + "/" + name.
#pragma once

#include <cstdint>
#include <string>

// From pos, skips blanks; the token runs to the next blank or the end; pos is left at that delimiter.
std::string getStringToken(const std::string& line, int& pos);
// getStringToken, then std::stoi / std::stof (which throw std::invalid_argument or std::out_of_range).
int getIntToken(const std::string& line, int& pos);
float getFloatToken(const std::string& line, int& pos);

// Size in bytes of a file, or -1 when it cannot be taken.
int64_t get_file_size(const char* path);
