// Build-time tool: renders the game's SVG icon to a square PNG of the given size, for the desktop
// icon theme (which wants raster sizes beside the SVG).
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: lumi_render_icon ICON.svg SIZE OUT.png\n");
        return 2;
    }
    int size = std::atoi(argv[2]);
    if (size < 8 || size > 1024) {
        std::fprintf(stderr, "lumi_render_icon: size %s is out of range\n", argv[2]);
        return 2;
    }
    SDL_RWops* in = SDL_RWFromFile(argv[1], "rb");
    SDL_Surface* icon = in ? IMG_LoadSizedSVG_RW(in, size, size) : nullptr;
    if (in) SDL_RWclose(in);
    if (!icon || IMG_SavePNG(icon, argv[3]) != 0) {
        std::fprintf(stderr, "lumi_render_icon: %s\n", SDL_GetError());
        return 1;
    }
    SDL_FreeSurface(icon);
    return 0;
}
