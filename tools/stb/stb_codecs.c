/* The stb_image and stb_image_write implementations, built once. Only the
   JPEG and PNG decoders are compiled in (BMP has a reader of its own), and the
   decoder refuses sides above 65535 itself, besides the readers' own checks. */
#define STB_IMAGE_IMPLEMENTATION
#include "stb_image.h"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include "stb_image_write.h"
