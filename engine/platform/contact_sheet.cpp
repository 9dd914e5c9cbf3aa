/*
 * Lays pictures out as a grid on one surface and saves it as a PNG. The surface is filled with
 * dark grey, then each picture is loaded, converted to the surface's format and stretched to fill
 * its cell, whatever its proportions. A gap runs around the outer edge as well as between cells.
 */
#include "engine/platform/contact_sheet.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>

namespace lumi {

bool WriteContactSheet(const ContactSheet& sheet, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (sheet.columns <= 0 || sheet.cellW <= 0 || sheet.cellH <= 0) return fail("columns and cell size must be positive");
    // Rounded up: ten pictures in 8 columns give (10 + 7) / 8 = 2 rows. With the default sizes,
    // picture 9 then lands at x 143, y 248.
    int rows = (static_cast<int>(sheet.pictures.size()) + sheet.columns - 1) / sheet.columns;
    int gap = sheet.gap;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, sheet.columns * (sheet.cellW + gap) + gap,
                                                      std::max(1, rows) * (sheet.cellH + gap) + gap, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return fail(SDL_GetError());
    SDL_FillRect(out, nullptr, SDL_MapRGB(out->format, 40, 40, 48));
    for (size_t i = 0; i < sheet.pictures.size(); ++i) {
        if (sheet.pictures[i].empty()) continue;  // a hole: that picture was not taken
        SDL_Surface* loaded = IMG_Load(sheet.pictures[i].c_str());
        if (!loaded) continue;
        SDL_Surface* picture = SDL_ConvertSurface(loaded, out->format, 0);
        SDL_FreeSurface(loaded);
        if (!picture) continue;
        int col = static_cast<int>(i) % sheet.columns, row = static_cast<int>(i) / sheet.columns;
        SDL_Rect to{gap + col * (sheet.cellW + gap), gap + row * (sheet.cellH + gap), sheet.cellW, sheet.cellH};
        // Copies alpha as it is instead of blending the picture with the grey.
        SDL_SetSurfaceBlendMode(picture, SDL_BLENDMODE_NONE);
        SDL_BlitScaled(picture, nullptr, out, &to);
        SDL_FreeSurface(picture);
    }
    bool ok = IMG_SavePNG(out, sheet.output.c_str()) == 0;
    std::string why = ok ? "" : IMG_GetError();
    SDL_FreeSurface(out);
    return ok || fail(why);
}

}  // namespace lumi
