/* The floor of a process that writes a picture: a bare C program that writes a 1 x 1
 * white PNG with libpng, for bench/targets.py to set velomarin-typeset's one-character
 * run against. */
#include <png.h>
#include <stdio.h>
int main(int argc, char** argv) {
    FILE* f = fopen(argc > 1 ? argv[1] : "bare.png", "wb");
    if (!f) return 1;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) return 1;
    png_init_io(png, f);
    png_set_IHDR(png, info, 1, 1, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_byte row[3] = {255, 255, 255};
    png_write_row(png, row);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return fclose(f) != 0;
}
