/* The stb_image and stb_image_write implementations, built once. Only the
   JPEG and PNG decoders are compiled in (BMP has a reader of its own), and the
   decoder refuses sides above 65535 itself, besides the readers' own checks. */
#include <stdlib.h>
/* Zero-filled blocks: whatever a damaged file leaves undefined reads as zeros,
   the same on every platform, never as stale heap bytes. */
#define STBI_MALLOC(size) calloc(1, (size))
#define STBI_REALLOC(block, size) realloc((block), (size))
#define STBI_FREE(block) free(block)
#define STB_IMAGE_IMPLEMENTATION
#include "stb_image.h"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include "stb_image_write.h"
