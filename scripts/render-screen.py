#!/usr/bin/python3
"""Renders a terminal screen captured by `tmux capture-pane -p -e` as a PNG.

Usage: render-screen.py CAPTURE CURSOR_X CURSOR_Y OUT.png
Each character cell becomes one cell of a DejaVu Sans Mono grid, in the
colours of the xterm palette; the cursor is drawn as an underline.
"""
import sys

from PIL import Image, ImageDraw, ImageFont

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"
BOLD_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf"
SIZE = 16
COLUMNS, ROWS = 80, 25
BASIC = [(0, 0, 0), (205, 0, 0), (0, 205, 0), (205, 205, 0),
         (0, 0, 238), (205, 0, 205), (0, 205, 205), (229, 229, 229),
         (127, 127, 127), (255, 0, 0), (0, 255, 0), (255, 255, 0),
         (92, 92, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]
DEFAULT_FG, DEFAULT_BG = BASIC[7], BASIC[0]


def palette(index):
    """The xterm 256-colour palette."""
    if index < 16:
        return BASIC[index]
    if index < 232:
        index -= 16
        steps = [0, 95, 135, 175, 215, 255]
        return steps[index // 36], steps[index // 6 % 6], steps[index % 6]
    grey = 8 + (index - 232) * 10
    return grey, grey, grey


class Pen:
    def __init__(self):
        self.reset()

    def reset(self):
        self.fg, self.bg, self.bold, self.reverse = None, None, False, False

    def apply(self, params):
        codes = [int(p) if p else 0 for p in params.split(";")] if params else [0]
        i = 0
        while i < len(codes):
            code = codes[i]
            if code == 0:
                self.reset()
            elif code == 1:
                self.bold = True
            elif code == 22:
                self.bold = False
            elif code == 7:
                self.reverse = True
            elif code == 27:
                self.reverse = False
            elif 30 <= code <= 37:
                self.fg = BASIC[code - 30]
            elif 90 <= code <= 97:
                self.fg = BASIC[code - 90 + 8]
            elif 40 <= code <= 47:
                self.bg = BASIC[code - 40]
            elif 100 <= code <= 107:
                self.bg = BASIC[code - 100 + 8]
            elif code == 39:
                self.fg = None
            elif code == 49:
                self.bg = None
            elif code in (38, 48) and i + 1 < len(codes):
                if codes[i + 1] == 5 and i + 2 < len(codes):
                    colour = palette(codes[i + 2])
                    i += 2
                elif codes[i + 1] == 2 and i + 4 < len(codes):
                    colour = tuple(codes[i + 2:i + 5])
                    i += 4
                else:
                    colour = None
                if code == 38:
                    self.fg = colour
                else:
                    self.bg = colour
            i += 1

    def colours(self):
        fg, bg = self.fg or DEFAULT_FG, self.bg or DEFAULT_BG
        return (bg, fg) if self.reverse else (fg, bg)


def cells(capture):
    """The rows of (character, fg, bg, bold) cells of a capture."""
    pen = Pen()
    grid = []
    for line in capture.split("\n")[:ROWS]:
        row, i = [], 0
        while i < len(line):
            if line[i] == "\x1b" and line[i + 1:i + 2] == "[":
                end = i + 2
                while end < len(line) and not ("@" <= line[end] <= "~"):
                    end += 1
                if line[end:end + 1] == "m":
                    pen.apply(line[i + 2:end])
                i = end + 1
                continue
            fg, bg = pen.colours()
            row.append((line[i], fg, bg, pen.bold))
            i += 1
        # tmux leaves out the blanks at the end of a row: they keep the pen.
        fg, bg = pen.colours()
        row += [(" ", fg, bg, False)] * (COLUMNS - len(row))
        grid.append(row[:COLUMNS])
    while len(grid) < ROWS:
        grid.append([(" ", DEFAULT_FG, DEFAULT_BG, False)] * COLUMNS)
    return grid


def render(grid, cursor, out):
    font, bold = ImageFont.truetype(FONT, SIZE), ImageFont.truetype(BOLD_FONT, SIZE)
    width = round(font.getlength("M"))
    ascent, descent = font.getmetrics()
    height = ascent + descent
    image = Image.new("RGB", (COLUMNS * width, ROWS * height), DEFAULT_BG)
    draw = ImageDraw.Draw(image)
    for y, row in enumerate(grid):
        for x, (char, fg, bg, is_bold) in enumerate(row):
            box = (x * width, y * height, (x + 1) * width - 1, (y + 1) * height - 1)
            draw.rectangle(box, fill=bg)
            if char != " ":
                draw.text((x * width, y * height), char, font=bold if is_bold else font, fill=fg)
    x, y = cursor
    _, fg, _, _ = grid[y][x]
    draw.rectangle((x * width, (y + 1) * height - 3, (x + 1) * width - 1, (y + 1) * height - 1),
                   fill=fg)
    image.save(out, optimize=True)


def main():
    capture_path, cursor_x, cursor_y, out = sys.argv[1:5]
    with open(capture_path, encoding="utf-8") as capture:
        grid = cells(capture.read())
    render(grid, (int(cursor_x), int(cursor_y)), out)


if __name__ == "__main__":
    main()
