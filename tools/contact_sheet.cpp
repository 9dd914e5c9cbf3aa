// lumi_contact_sheet OUT.png COLUMNS CELL_W CELL_H PICTURE...   ("-" for an empty cell)
#include <cstdio>
#include <cstdlib>

#include "engine/platform/contact_sheet.h"

// Fills a ContactSheet from the command line and hands it to WriteContactSheet, exiting with 2 for
// too few arguments, 1 when writing fails.
int main(int argc, char** argv) {
    // Six counts the program name, four settings and at least one picture.
    if (argc < 6) {
        std::fprintf(stderr, "usage: %s OUT.png COLUMNS CELL_W CELL_H PICTURE... (- for an empty cell)\n", argv[0]);
        return 2;
    }
    lumi::ContactSheet sheet;
    sheet.output = argv[1];
    sheet.columns = std::atoi(argv[2]);
    sheet.cellW = std::atoi(argv[3]);
    sheet.cellH = std::atoi(argv[4]);
    // A "-" still adds an entry, so later pictures keep their places.
    for (int i = 5; i < argc; ++i) sheet.pictures.push_back(std::string(argv[i]) == "-" ? "" : argv[i]);
    std::string error;
    if (!lumi::WriteContactSheet(sheet, &error)) {
        std::fprintf(stderr, "%s: %s\n", sheet.output.c_str(), error.c_str());
        return 1;
    }
    return 0;
}
