// Image regions: mask softening, the texture of a region and its text form.
#include "pathway/ImageProcessorSelection.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "model/TextConversions.h"
#include "model/TextFile.h"

namespace {

// Whole numbers of at most nine digits, so they always fit an int.
bool readWholeNumber(const std::string& text, int& value) {
    // Empty text and text longer than nine characters are refused before the digits are checked.
    // Signs and blanks are refused too, so a value read here is never negative: "-3" fails at the
    // '-'. This is why fromText only has to check upper bounds on the box.
    if (text.empty() || text.size() > 9) {
        return false;
    }
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    value = stringToInt(text);
    return true;
}

// Only the space character separates fields, so leading, trailing and repeated spaces give no
// empty fields, while a tab stays inside its field. For example, " 1  2 " gives {"1", "2"}.
Array<std::string> blankSeparatedFields(const std::string& line) {
    Array<std::string> fields;
    std::size_t pos = 0;
    while (pos < line.size()) {
        if (line[pos] == ' ') {
            ++pos;
            continue;
        }
        std::size_t end = line.find(' ', pos);
        if (end == std::string::npos) {
            end = line.size();
        }
        fields.push_back(line.substr(pos, end - pos));
        pos = end;
    }
    return fields;
}

// A null error pointer, which is fromText's default, drops the message.
void setError(std::string* error, const std::string& text) {
    if (error != nullptr) {
        *error = text;
    }
}

}  // namespace

ImageProcessorSelection::ImageProcessorSelection(float x0_, float y0_, float x1_, float y1_,
                                                 bool open_)
    : x0(x0_), y0(y0_), x1(x1_), y1(y1_), open(open_) {
    // Counts whole pixels of an inclusive box from the truncated corners: x0 = 2.7 and x1 = 5.2
    // truncate to 2 and 5, giving 4 columns. The sum is done in double, so a huge, infinite or NaN
    // corner is compared below instead of being converted to int. NaN fails n >= 1 and gives 0.
    const double w = std::trunc(static_cast<double>(x1)) - std::trunc(static_cast<double>(x0)) + 1;
    const double h = std::trunc(static_cast<double>(y1)) - std::trunc(static_cast<double>(y0)) + 1;
    // A reversed or absurd box has no cells rather than a huge allocation.
    auto count = [](double n) { return n >= 1 && n <= maxImageSide ? static_cast<int>(n) : 0; };
    resetMask(count(w), count(h));
}

// If either count is below 1, both become 0. This keeps columns_ * rows_ equal to cells_.size()
// and makes columns_ == 0 the single test for an empty mask, which growAndBlur and resample rely
// on.
void ImageProcessorSelection::resetMask(int columns, int rows) {
    if (columns < 1 || rows < 1) {
        columns = rows = 0;
    }
    columns_ = columns;
    rows_ = rows;
    cells_.assign(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_), 0.0);
}

void ImageProcessorSelection::growAndBlur(int imageWidth, int imageHeight) {
    if (columns_ == 0) {
        return;
    }
    // A side grows only when the pixel beyond it exists. x0 >= 1 means column x0 - 1 is in the
    // image, and x1 + 1 < imageWidth means column x1 + 1 is. For example, box 0..9 in a 10-wide
    // image grows on neither horizontal side. An image size of 0 or less grows every side.
    const bool left = imageWidth <= 0 || x0 >= 1;
    const bool right = imageWidth <= 0 || x1 + 1 < imageWidth;
    const bool top = imageHeight <= 0 || y0 >= 1;
    const bool bottom = imageHeight <= 0 || y1 + 1 < imageHeight;

    const int newColumns = columns_ + (left ? 1 : 0) + (right ? 1 : 0);
    const int newRows = rows_ + (top ? 1 : 0) + (bottom ? 1 : 0);
    // New border cells start at 0, so after the blur the mask fades toward the added edge.
    Array<double> grown(static_cast<std::size_t>(newColumns) * static_cast<std::size_t>(newRows),
                        0.0);
    // dc and dr are the offsets of the old cells inside the new grid: one cell right when a left
    // column is added, one cell down when a top row is added.
    const int dc = left ? 1 : 0, dr = top ? 1 : 0;
    for (int c = 0; c < columns_; ++c) {
        // A column's cells are contiguous (index = column * rows_ + row). Each old column is
        // therefore copied as one block of rows_ values into new column c + dc, starting at row
        // dr, with newRows as the stride. index() here still uses the old rows_, which is why
        // cells_ and rows_ are replaced only after this loop.
        std::copy_n(cells_.begin() + static_cast<std::ptrdiff_t>(index(c, 0)), rows_,
                    grown.begin() + static_cast<std::ptrdiff_t>(
                                        static_cast<std::size_t>(c + dc) * newRows + dr));
    }
    // The box grows by exactly the cells added, so trunc(x1) - trunc(x0) + 1 still equals
    // columns_.
    x0 -= static_cast<float>(dc);
    y0 -= static_cast<float>(dr);
    x1 += right ? 1.0f : 0.0f;
    y1 += bottom ? 1.0f : 0.0f;
    // These must be set before the blur, because index() reads rows_.
    columns_ = newColumns;
    rows_ = newRows;
    cells_ = std::move(grown);

    // In place on purpose: cells already softened take part with their new
    // values, which is what gives the edge its one-sided falloff.
    for (int c = 0; c < columns_; ++c) {
        for (int r = 0; r < rows_; ++r) {
            double sum = 0;
            int count = 0;
            // The neighbourhood is clipped to the grid, so a corner cell averages 4 cells, an edge
            // cell 6 and an inner cell 9.
            for (int nc = std::max(c - 1, 0); nc <= std::min(c + 1, columns_ - 1); ++nc) {
                for (int nr = std::max(r - 1, 0); nr <= std::min(r + 1, rows_ - 1); ++nr) {
                    sum += cells_[index(nc, nr)];
                    ++count;
                }
            }
            // For example, an edge cell whose 6 neighbours include three at 1 and three at 0
            // becomes 1.2 * 3 / 6 = 0.6. A full block of ones gives 1.2, which is capped at 1.
            cells_[index(c, r)] = std::min(1.0, 1.2 * sum / count);
        }
    }
}

std::shared_ptr<Texture> ImageProcessorSelection::sampleTexture(const Image& image, bool setAlpha,
                                                                bool blacken) const {
    // An empty mask still gets a 1 x 1 piece, which the loops below never write.
    Image piece(std::max(columns_, 1), std::max(rows_, 1), 4);
    const int bx = static_cast<int>(x0), by = static_cast<int>(y0);
    // The pixel under the middle of each cell: the cell itself unless placeOn
    // spread the cells over a box of another size.
    const double pixelsPerColumn = columns_ > 0 ? (static_cast<int>(x1) - bx + 1.0) / columns_ : 1;
    const double pixelsPerRow = rows_ > 0 ? (static_cast<int>(y1) - by + 1.0) / rows_ : 1;
    for (int c = 0; c < columns_; ++c) {
        const int px = bx + static_cast<int>((c + 0.5) * pixelsPerColumn);
        for (int r = 0; r < rows_; ++r) {
            Color4uint8 p = image.pixel(px, by + static_cast<int>((r + 0.5) * pixelsPerRow));
            if (setAlpha) {
                // The cast truncates, so a mask value of 0.5 gives alpha 127.
                p.a = static_cast<std::uint8_t>(std::clamp(mask(c, r), 0.0, 1.0) * 255);
            }
            if (blacken) {
                p.r = p.g = p.b = 0;
            }
            piece.setPixel(c, r, p);
        }
    }
    return Texture::fromImage("name", piece);
}

std::string ImageProcessorSelection::toText() const {
    std::string word;
    word.reserve(cells_.size() * 2);
    for (double cell : cells_) {
        // Each cell is clamped to 0..1, scaled to 0..255, truncated, then written as two base-16
        // letters from 'a'. For example, 0.5 gives 127 = 7 * 16 + 15, written "hp"; 1.0 gives 255,
        // written "pp".
        const int v = static_cast<int>(std::clamp(cell, 0.0, 1.0) * 255);
        word.push_back(static_cast<char>('a' + v / 16));
        word.push_back(static_cast<char>('a' + v % 16));
    }
    // After placeOn this is the stored box, which matches the stored cell count written below.
    const std::array<int, 4> box = textBox();
    return intToString(open ? 1 : 0) + " " + intToString(box[0]) + " " + intToString(box[1]) + " " +
           intToString(box[2]) + " " + intToString(box[3]) + " " + word;
}

bool ImageProcessorSelection::fromText(const std::string& text, int imageWidth, int imageHeight,
                                       std::string* error) {
    std::string line = text;
    stripCarriageReturn(line);
    const Array<std::string> fields = blankSeparatedFields(line);
    // The field count is checked first, so indexing fields 0 to 5 below stays in bounds.
    if (fields.size() != 6) {
        setError(error, "expected 6 fields, found " + intToString(static_cast<int>(fields.size())));
        return false;
    }
    int flag = 0, bx0 = 0, by0 = 0, bx1 = 0, by1 = 0;
    if (!readWholeNumber(fields[0], flag) || !readWholeNumber(fields[1], bx0) ||
        !readWholeNumber(fields[2], by0) || !readWholeNumber(fields[3], bx1) ||
        !readWholeNumber(fields[4], by1)) {
        setError(error, "the flag and the box must be whole numbers");
        return false;
    }
    // No number can be negative after readWholeNumber, so only ordering and upper bounds remain to
    // check.
    if (bx0 > bx1 || by0 > by1) {
        setError(error, "reversed box");
        return false;
    }
    // Bounding both corners by maxImageSide keeps columns and rows at most 2^20 each, so the cell
    // count below cannot overflow size_t.
    if (bx1 >= maxImageSide || by1 >= maxImageSide) {
        setError(error, "box beyond the largest image side of " + intToString(maxImageSide));
        return false;
    }
    // The box is inclusive, so a corner equal to the image size is already outside it.
    if ((imageWidth > 0 && bx1 >= imageWidth) || (imageHeight > 0 && by1 >= imageHeight)) {
        setError(error, "box outside the image");
        return false;
    }
    // The box is inclusive: 2..5 gives 4 columns.
    const int columns = bx1 - bx0 + 1;
    const int rows = by1 - by0 + 1;
    const std::size_t cells = static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
    const std::string& word = fields[5];
    // Both halving and parity are tested, because a 9-letter word halves to 4 and would otherwise
    // pass for 4 cells.
    if (word.size() / 2 != cells || word.size() % 2 != 0) {
        setError(error,
                 "mask of " +
                     intToString(static_cast<int>(std::min<std::size_t>(word.size(), 999999999))) +
                     " letters for " +
                     intToString(static_cast<int>(std::min<std::size_t>(cells, 999999999))) +
                     " cells");
        return false;
    }
    // Every check finishes before any member is written, which is how a refused line leaves the
    // selection unchanged.
    for (char c : word) {
        if (c < 'a' || c > 'p') {
            setError(error, "mask letter outside a to p");
            return false;
        }
    }

    open = flag != 0;
    // Clearing the grid size drops any earlier placeOn, so textBox and gridSize refer again to the
    // box just read.
    gridWidth_ = gridHeight_ = 0;
    x0 = static_cast<float>(bx0);
    y0 = static_cast<float>(by0);
    x1 = static_cast<float>(bx1);
    y1 = static_cast<float>(by1);
    resetMask(columns, rows);
    for (std::size_t k = 0; k < cells; ++k) {
        // Decodes the two letters back to 0..255 over 255. For example, "hp" gives 127 / 255,
        // about 0.498, not the 0.5 that was written.
        cells_[k] = ((word[2 * k] - 'a') * 16 + (word[2 * k + 1] - 'a')) / 255.0;
    }
    return true;
}

std::unique_ptr<ImageProcessorSelection> ImageProcessorSelection::parse(const std::string& line,
                                                                        int imageWidth,
                                                                        int imageHeight,
                                                                        std::string* error) {
    // A zero box is built and then filled by fromText. On refusal the unique_ptr frees it and null
    // is returned.
    auto selection = std::make_unique<ImageProcessorSelection>(0, 0, 0, 0, false);
    if (!selection->fromText(line, imageWidth, imageHeight, error)) {
        return nullptr;
    }
    return selection;
}

void ImageProcessorSelection::resample(int fromWidth, int fromHeight, int toWidth, int toHeight) {
    // An empty mask is also left as it is.
    if (fromWidth <= 0 || fromHeight <= 0 || toWidth <= 0 || toHeight <= 0 ||
        (fromWidth == toWidth && fromHeight == toHeight) || columns_ == 0) {
        return;
    }
    const double sx = static_cast<double>(toWidth) / fromWidth;
    const double sy = static_cast<double>(toHeight) / fromHeight;
    const int ox0 = static_cast<int>(x0), oy0 = static_cast<int>(y0);
    // The corners are scaled and truncated, and the far corner is clamped to at least the near
    // one, so the box never reverses. For example, x0 = 10 and x1 = 19 with sx = 0.5 become 5..9.
    const int nx0 = std::clamp(static_cast<int>(x0 * sx), 0, toWidth - 1);
    const int ny0 = std::clamp(static_cast<int>(y0 * sy), 0, toHeight - 1);
    const int nx1 = std::clamp(static_cast<int>(x1 * sx), nx0, toWidth - 1);
    const int ny1 = std::clamp(static_cast<int>(y1 * sy), ny0, toHeight - 1);

    // Built through the constructor, so the new mask has nx1 - nx0 + 1 columns of zeros.
    ImageProcessorSelection scaled(static_cast<float>(nx0), static_cast<float>(ny0),
                                   static_cast<float>(nx1), static_cast<float>(ny1), open);
    // Each new cell is the mean of the old cells under it (one cell when growing).
    auto span = [](int n, double s, int o, int count) {
        // New pixel n covers old pixels floor(n / s) through ceil((n + 1) / s) - 1, taken relative
        // to the old box and clamped into the old mask. For example, shrinking with s = 0.5, n = 5
        // and o = 10 covers old cells 0..1. Growing with s = 2, n = 21 and o = 10 covers cell 0
        // only.
        int first = static_cast<int>(std::floor(n / s)) - o;
        int last = static_cast<int>(std::ceil((n + 1) / s)) - 1 - o;
        first = std::clamp(first, 0, count - 1);
        last = std::clamp(last, first, count - 1);
        return std::pair<int, int>(first, last);
    };
    for (int c = 0; c < scaled.columns_; ++c) {
        const auto [c0, c1] = span(nx0 + c, sx, ox0, columns_);
        for (int r = 0; r < scaled.rows_; ++r) {
            const auto [r0, r1] = span(ny0 + r, sy, oy0, rows_);
            double sum = 0;
            for (int oc = c0; oc <= c1; ++oc) {
                for (int orow = r0; orow <= r1; ++orow) {
                    sum += mask(oc, orow);
                }
            }
            scaled.mask(c, r) = sum / ((c1 - c0 + 1) * (r1 - r0 + 1));
        }
    }
    // Only the box, counts and cells are taken over. open, the end points and the grid fields stay
    // as they were.
    x0 = scaled.x0;
    y0 = scaled.y0;
    x1 = scaled.x1;
    y1 = scaled.y1;
    columns_ = scaled.columns_;
    rows_ = scaled.rows_;
    cells_ = std::move(scaled.cells_);
}

void ImageProcessorSelection::placeOn(int storedWidth, int storedHeight, int pictureWidth,
                                      int pictureHeight) {
    if (storedWidth <= 0 || storedHeight <= 0 ||
        (storedWidth == pictureWidth && storedHeight == pictureHeight)) {
        return;
    }
    // On a later call this is storedBox_, so every placeOn maps from the file's box, never from a
    // box already mapped.
    const std::array<int, 4> box = textBox();
    // Only the first call records the grid and box. It records them even when the picture size
    // below turns out to be unusable.
    if (gridWidth_ == 0) {
        gridWidth_ = storedWidth;
        gridHeight_ = storedHeight;
        storedBox_ = box;
    }
    if (pictureWidth <= 0 || pictureHeight <= 0) {
        return;
    }
    // Whole pixels covering the stored cells, in integers so that an exact
    // ratio maps exactly.
    auto first = [](int at, int picture, int stored) {
        return static_cast<int>(static_cast<std::int64_t>(at) * picture / stored);
    };
    auto last = [](int at, int picture, int stored) {
        return static_cast<int>(((static_cast<std::int64_t>(at) + 1) * picture + stored - 1) /
                                stored) -
               1;
    };
    // The mapped box is clamped inside the picture, and the far corner is kept at or beyond the
    // near one.
    const int nx0 = std::clamp(first(box[0], pictureWidth, storedWidth), 0, pictureWidth - 1);
    const int ny0 = std::clamp(first(box[1], pictureHeight, storedHeight), 0, pictureHeight - 1);
    x0 = static_cast<float>(nx0);
    y0 = static_cast<float>(ny0);
    x1 = static_cast<float>(
        std::clamp(last(box[2], pictureWidth, storedWidth), nx0, pictureWidth - 1));
    y1 = static_cast<float>(
        std::clamp(last(box[3], pictureHeight, storedHeight), ny0, pictureHeight - 1));
}

std::array<int, 4> ImageProcessorSelection::textBox() const {
    // gridWidth_ above 0 marks that placeOn has run. Otherwise the box is the truncated corners.
    if (gridWidth_ > 0) {
        return storedBox_;
    }
    return {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1), static_cast<int>(y1)};
}

std::pair<int, int> ImageProcessorSelection::gridSize(int pictureWidth, int pictureHeight) const {
    if (gridWidth_ > 0) {
        return {gridWidth_, gridHeight_};
    }
    return {pictureWidth, pictureHeight};
}

std::string ImageProcessorSelection::toTextOn(int gridWidth, int gridHeight, int pictureWidth,
                                              int pictureHeight) const {
    const auto [ownWidth, ownHeight] = gridSize(pictureWidth, pictureHeight);
    // Falls back to plain toText when any size is unknown or when the requested grid is the
    // region's own.
    if (gridWidth <= 0 || gridHeight <= 0 || ownWidth <= 0 || ownHeight <= 0 ||
        (gridWidth == ownWidth && gridHeight == ownHeight)) {
        return toText();
    }
    const std::array<int, 4> box = textBox();
    // Works on a copy so this selection is not changed. The copy gets the text box with the
    // matching cells and has no grid size, so resample maps it from its own grid and its toText
    // writes the mapped box.
    ImageProcessorSelection copy(0, 0, 0, 0, open);
    copy.x0 = static_cast<float>(box[0]);
    copy.y0 = static_cast<float>(box[1]);
    copy.x1 = static_cast<float>(box[2]);
    copy.y1 = static_cast<float>(box[3]);
    copy.columns_ = columns_;
    copy.rows_ = rows_;
    copy.cells_ = cells_;
    copy.resample(ownWidth, ownHeight, gridWidth, gridHeight);
    return copy.toText();
}
