"""Stereo pairs that the tests and the demo run show over the browser area."""
import random


def pair_pixel(width):
    """A stereo pair of noise pictures: every pixel differs from its
    neighbours, so any shift, crop or channel error shows."""
    rng = random.Random(1234)
    table = [(rng.randrange(256), rng.randrange(256), rng.randrange(256)) for _ in range(4096)]
    half = width // 2

    def pixel(x, y):
        side = 0 if x < half else 7
        return table[(x * 31 + y * 977 + side * 131 + (x * y) % 17) % 4096]
    return pixel


def scene_pixel(width, height):
    """A stereo pair of a small scene: a sky gradient, a ground, and three
    discs at different depths (different shifts between the two halves)."""
    half = width // 2
    discs = [(0.30, 0.55, 0.16, 14, (220, 60, 40)), (0.62, 0.45, 0.12, 6, (250, 200, 40)),
             (0.45, 0.75, 0.10, -8, (40, 110, 220))]

    def pixel(x, y):
        side = 1 if x >= half else 0
        lx = x - side * half
        for fx, fy, fr, shift, colour in discs:
            cx = fx * half - (shift if side else 0)
            cy = fy * height
            r = fr * height
            if (lx - cx) ** 2 + (y - cy) ** 2 <= r * r:
                shade = 0.75 + 0.25 * (1 - ((lx - cx + r / 3) ** 2 + (y - cy + r / 3) ** 2) / (r * r * 2))
                return tuple(max(0, min(255, int(c * shade))) for c in colour)
        if y > height * 0.6:
            return (70 + (lx * 7 + y * 3) % 23, 140 + (lx * 5 + y * 11) % 31, 60)
        sky = int(150 + 90 * y / height)
        return (sky - 60, sky - 20, 255)
    return pixel
