#pragma once
// Draws a 16-colour picture file (4 bits per pixel, in the BMP layout) pixel
// by pixel. A picture of width w and height h drawn at (x, y) covers columns
// x..x+w-1 and rows y+1..y+h: its top row lands one row below y.
#include <cstdint>
#include <string_view>

// Picture colour index to screen colour: bits 0 and 2 exchanged, which turns
// the usual 16-colour BMP palette order into the screen's numbering.
extern const uint8_t PictureColourMap[16];

// h when drawn (also when h is 0 or negative and nothing was), -2 when bits
// per pixel is not 4, -1 when the file cannot be opened. A file that ends
// early ends the program with run-time error 100.
int16_t DrawPicture(int16_t x, int16_t y, std::string_view name, uint8_t transparent);
