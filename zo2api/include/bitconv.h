#pragma once
// Texture bit conversion: 4-bit and 8-bit indexed texels rearranged so that
// a 32-bit upload puts every texel where the 4-bit or 8-bit arrangement of
// video memory expects it.
#include <cstdint>

enum {
    BITCONV_FORMAT_4 = 4,
    BITCONV_FORMAT_8 = 5,
    BITCONV_FORMAT_4_AS_32 = 6,
    BITCONV_FORMAT_8_AS_32 = 7,
};

struct BitConvTextureDesc {
    int32_t format;
    int32_t width;
    int32_t height;
    int16_t levels; // mip levels; negative: relabel only
    uint8_t *data;  // the levels one after the other
};

void BitConvTexture(BitConvTextureDesc *tex);
int BitConvLevel4(int width, int height, const uint8_t *src, uint8_t *dst);
int BitConvLevel8(int width, int height, const uint8_t *src, uint8_t *dst);
void BitConvPage4(int width, int height, const uint8_t *src, uint8_t *dst);
void BitConvPage8(int width, int height, const uint8_t *src, uint8_t *dst);
void BitConvBlock4(const uint8_t *src, uint8_t *dst);
void BitConvBlock8(const uint8_t *src, uint8_t *dst);
