// The TGA reader used by tile-map atlases: uncompressed true-colour and grey images (types 2 and 3) and
// run-length true-colour images (type 10), 8, 16, 24 or 32 bits per pixel.
#pragma once

namespace tern2d {

enum
{
    TGA_OK = 0,
    TGA_ERROR_FILE_OPEN = 1, // not produced: an unreadable file gives no structure at all
    TGA_ERROR_READING_FILE = 2,
    TGA_ERROR_INDEXED_COLOR = 3,
    TGA_ERROR_MEMORY = 4, // also: a header that is short or describes no readable picture
    TGA_ERROR_COMPRESSED_FILE = 5,
};

// Allocated with the C allocator; release with tgaDestroy.
struct sImageTGA
{
    int status;
    unsigned char type;
    unsigned char pixelDepth; // bits per pixel
    unsigned short width;     // the file's sizes are unsigned 16-bit values
    unsigned short height;
    // width x height x pixelDepth / 8 bytes (C allocator), 24- and 32-bit pixels in R, G, B(, A) order,
    // rows bottom to top once loaded; null when the pixels could not be read.
    unsigned char *imageData;
    int flipped; // 1 while the rows are in top-to-bottom order
};

// Reads the fixed 18-byte header: type, sizes, depth and the top-to-bottom flag. False when the buffer
// is shorter than a header.
bool tgaLoadHeader(const unsigned char *buffer, unsigned long bufSize, sImageTGA *info);
// Copies the uncompressed pixels that follow the header, the image-ID field and any colour map into
// info->imageData (already allocated for the header's sizes), swapping BGR to RGB. False when the
// buffer does not hold them all or the header's depth is not 8, 16, 24 or 32.
bool tgaLoadImageData(const unsigned char *buffer, unsigned long bufSize, sImageTGA *info);
// Reads a file through the file utilities (descrambled when the switch is on). Null only when the file
// cannot be read; otherwise the structure with its status.
sImageTGA *tgaLoad(const char *fileName);
// tgaLoad's work on bytes already in memory; null only when the structure cannot be allocated.
sImageTGA *tgaLoadBuffer(const unsigned char *buffer, unsigned long bufSize);
// Reverses the row order and clears `flipped`; status TGA_ERROR_MEMORY when no row buffer can be had.
void tgaFlipImage(sImageTGA *info);
// Frees the pixels and the structure; null is ignored.
void tgaDestroy(sImageTGA *info);

} // namespace tern2d
