#pragma once
// Many screenshots scaled into one PNG, in rows of `columns` cells (the art gallery's contact sheets).
#include <string>
#include <vector>

namespace lumi {

struct ContactSheet {
    std::vector<std::string> pictures;  // PNG files, row by row; "" leaves its cell empty
    int columns = 8;
    int cellW = 135, cellH = 240;
    int gap = 4;
    std::string output;
};

// False with the reason in *error; a picture that cannot be read leaves its cell empty.
bool WriteContactSheet(const ContactSheet& sheet, std::string* error = nullptr);

}  // namespace lumi
