// The image dump: every image registered with the application, its buffers measured and listed
// largest first in "_dump/imagelist.html", with a 64 x 64 JPEG thumbnail and a PNG of each (the
// pictures encoded and written by the writer thread, FileWriteQueue.h).
#include "framework/app/PavoAppBase.h"

#include "framework/app/FileWriteQueue.h"

#include "framework/base/AnsiText.h"
#include "framework/base/StrUtil.h"
#include "framework/graphics/ImageTextureSet.h"
#include "framework/images/DDImage.h"
#include "platform/win32/Win32.h"

#include <algorithm>
#include <cstring>

namespace Pavo {

namespace {

constexpr int32_t kThumbSize = 64;
// The folder is made again while the making succeeds; a folder that keeps vanishing stops here.
constexpr int32_t kMaxCreateAttempts = 20;

// Null means the dump heading uses the current time; tests set it through
// SetDumpTimeSourceForTest.
DumpTimeSource gDumpTime = nullptr;

std::string Cell(const std::string& content)
{
    return "<TD>" + content + "</TD>\n";
}

std::string PartCell(const char* label, uint64_t bytes)
{
    // An empty part gets a non-breaking space so the cell is never empty.
    return Cell(bytes > 0 ? std::string(label) + "<BR>" + std::to_string(bytes) : "&nbsp;");
}

std::string FlagCell(const char* label, bool on)
{
    return Cell(on ? label : "&nbsp;");
}

const char* TextureFormatName(int32_t format)
{
    // The values are single bits, matching the buckets of the Video Stats box; any other value
    // gives an empty name.
    switch (format) {
    case 1:
        return "A8R8G8B8";
    case 2:
        return "A4R4G4B4";
    case 4:
        return "R5G6B5";
    case 8:
        return "Palette8";
    default:
        return "";
    }
}

// A copy of the image's pixels, exactly width x height of them; empty when it has none.
std::vector<uint32_t> CopyPixels(MemoryImage& image)
{
    const size_t count = static_cast<size_t>(std::max(image.mWidth, 0)) * static_cast<size_t>(std::max(image.mHeight, 0));
    if (count == 0)
        return {};
    DDImage* surfaceImage = dynamic_cast<DDImage*>(&image);
    // A surface-backed image without its own pixel buffer is read through a second DDImage
    // attached to the same surface, which is detached again afterwards. A size that does not match
    // the image's gives an empty result.
    if (surfaceImage && !surfaceImage->mBits && surfaceImage->mSurface && surfaceImage->mDDInterface) {
        DDImage reader(surfaceImage->mDDInterface);
        reader.SetSurface(surfaceImage->mSurface);
        const uint32_t* pixels = reader.GetPixels();
        std::vector<uint32_t> out;
        if (pixels && reader.mWidth == image.mWidth && reader.mHeight == image.mHeight)
            out.assign(pixels, pixels + count);
        reader.SetSurface(nullptr);
        return out;
    }
    // Otherwise the pixels come from a copy of the image; a copy of another size, or one without
    // pixels, gives an empty result.
    MemoryImage copy(image);
    const uint32_t* pixels = copy.mWidth == image.mWidth && copy.mHeight == image.mHeight ? copy.GetPixels() : nullptr;
    return pixels ? std::vector<uint32_t>(pixels, pixels + count) : std::vector<uint32_t>();
}

} // namespace

void SetDumpTimeSourceForTest(DumpTimeSource source)
{
    gDumpTime = source;
}

uint64_t ImageDumpRow::Total() const
{
    return mPixelBytes + mSurfaceBytes + mPaletteBytes + mNativeBytes + mAlphaRunBytes + mAdditiveRunBytes +
           mTextureBytes;
}

ImageDumpRow MeasureImage(MemoryImage& image)
{
    ImageDumpRow row;
    row.mWidth = image.mWidth;
    row.mHeight = image.mHeight;
    // Sizes are estimated from the area: a 100 x 50 image with a pixel buffer counts 20000 bytes,
    // and if palettised it adds 5000 + 1024 = 6024. Negative sizes count as zero.
    const uint64_t area = static_cast<uint64_t>(std::max(image.mWidth, 0)) * static_cast<uint64_t>(std::max(image.mHeight, 0));
    if (image.mBits)
        row.mPixelBytes = area * 4;
    if (DDImage* surfaceImage = dynamic_cast<DDImage*>(&image); surfaceImage && surfaceImage->mSurface)
        row.mSurfaceBytes = area * 4;
    const bool palettised = image.mPaletteIndices != nullptr;
    if (palettised)
        row.mPaletteBytes = area + 1024;
    if (image.mNativeAlpha)
        row.mNativeBytes = palettised ? 1024 : area * 4;
    if (image.mRLAlpha)
        row.mAlphaRunBytes = area;
    if (image.mRLAdditive)
        row.mAdditiveRunBytes = area;
    if (const ImageTextureSet* textures = image.mTextureSet) {
        row.mTextureFormat = textures->mFormat;
        // A negative texture byte count is listed as zero.
        row.mTextureBytes = static_cast<uint64_t>(std::max(textures->mTextureBytes, 0));
    }
    row.mVolatile = image.mVolatile;
    row.mForced = image.mForced;
    row.mHasAlpha = image.mHasAlpha;
    row.mHasTrans = image.mHasTrans;
    row.mPath = image.mFilePath;
    return row;
}

std::string ImageListHtml(const std::vector<ImageDumpRow>& rows, const std::string& timeText)
{
    ImageDumpRow sums;
    uint64_t total = 0;
    // Each column is summed for the totals row; `total` is the sum of every row's Total, texture
    // bytes included.
    for (const ImageDumpRow& row : rows) {
        total += row.Total();
        sums.mPixelBytes += row.mPixelBytes;
        sums.mPaletteBytes += row.mPaletteBytes;
        sums.mSurfaceBytes += row.mSurfaceBytes;
        sums.mTextureBytes += row.mTextureBytes;
        sums.mNativeBytes += row.mNativeBytes;
        sums.mAlphaRunBytes += row.mAlphaRunBytes;
        sums.mAdditiveRunBytes += row.mAdditiveRunBytes;
    }
    std::string html = "<HTML><BODY BGCOLOR=EEEEFF><CENTER><FONT SIZE=+2><B>" + timeText + "</B></FONT><BR>\n";
    html += "Total Image Allocation: " + GroupThousands(total) + " bytes<BR>";
    html += "<TABLE BORDER=1 CELLSPACING=0 CELLPADDING=4>";
    for (size_t k = 0; k < rows.size(); ++k) {
        const ImageDumpRow& row = rows[k];
        const int index = static_cast<int>(k);
        html += "<TR>\n";
        // Row k links to img<k>.png and thumb<k>.jpg with four digits. These are the names
        // DumpImages writes for the k-th image in the same sorted order, so the two must change
        // together.
        html += FormatString("<TD><A HREF=img%04d.png><IMG SRC=thumb%04d.jpg WIDTH=%d HEIGHT=%d></A></TD>\n", index,
                             index, kThumbSize, kThumbSize);
        html += FormatString("<TD ALIGN=RIGHT>%d x %d<BR>%s bytes</TD>\n", row.mWidth, row.mHeight,
                             GroupThousands(row.Total()).c_str());
        html += PartCell("mBits", row.mPixelBytes);
        html += PartCell("Palletized", row.mPaletteBytes);
        html += PartCell("DDSurface", row.mSurfaceBytes);
        html += Cell(row.mTextureBytes > 0 ? std::string("Texture<BR>") + TextureFormatName(row.mTextureFormat) +
                                                 "<BR>" + std::to_string(row.mTextureBytes)
                                           : "&nbsp;");
        html += FlagCell("Volatile", row.mVolatile);
        html += FlagCell("Forced", row.mForced);
        html += FlagCell("HasAlpha", row.mHasAlpha);
        html += FlagCell("HasTrans", row.mHasTrans);
        html += PartCell("NativeAlpha", row.mNativeBytes);
        html += PartCell("RLAlpha", row.mAlphaRunBytes);
        html += PartCell("RLAdditive", row.mAdditiveRunBytes);
        html += Cell(row.mPath.empty() ? "&nbsp;" : row.mPath);
        html += "</TR>\n";
    }
    // The totals row lines up with the data columns: Totals under the thumbnail, the grand total
    // under the size, then the four byte columns, four blanks under the flags, the three alpha and
    // run columns, and a blank under the path.
    html += Cell("Totals");
    for (uint64_t value : {total, sums.mPixelBytes, sums.mPaletteBytes, sums.mSurfaceBytes, sums.mTextureBytes})
        html += Cell(std::to_string(value));
    for (int i = 0; i < 4; ++i)
        html += Cell("&nbsp;");
    for (uint64_t value : {sums.mNativeBytes, sums.mAlphaRunBytes, sums.mAdditiveRunBytes})
        html += Cell(std::to_string(value));
    html += Cell("&nbsp;");
    html += "</TABLE></CENTER></BODY></HTML>\n";
    return html;
}

std::vector<uint32_t> SampleThumbnail(const uint32_t* pixels, int32_t width, int32_t height)
{
    std::vector<uint32_t> thumb(static_cast<size_t>(kThumbSize) * kThumbSize);
    for (int32_t y = 0; y < kThumbSize; ++y) {
        // Nearest sampling at pixel centres: for width 200, x 0 reads column (0.5 * 200) / 64 = 1
        // and x 63 reads (63.5 * 200) / 64 = 198. Smaller images are repeated up, so width 10 maps
        // x 63 to column 9. Needs a width and height above zero and width x height pixels.
        const int32_t sy = static_cast<int32_t>((y + 0.5) * height) / kThumbSize;
        for (int32_t x = 0; x < kThumbSize; ++x) {
            const int32_t sx = static_cast<int32_t>((x + 0.5) * width) / kThumbSize;
            thumb[static_cast<size_t>(y) * kThumbSize + x] = pixels[static_cast<size_t>(sy) * width + sx];
        }
    }
    return thumb;
}

void PavoAppBase::DumpImages()
{
    // "_dump" is appended to the user data folder as it is, with no separator added.
    const std::string folder = WideToAnsiText(GetUserDataFolder()) + "_dump";
    // The last dump's files are written before its folder goes.
    WaitForFileWrites();
    // Links inside are removed, never followed: nothing outside the folder is touched.
    DeleteFolderTree(folder);
    for (int32_t attempt = 0; attempt < kMaxCreateAttempts && CreateDirectoryA(folder.c_str(), nullptr); ++attempt)
        Sleep(100);

    std::vector<std::pair<ImageDumpRow, MemoryImage*>> listed;
    {
        // Only the measuring runs under the display lock; the pixels are copied after the lock is
        // released.
        DisplayLock lock(this);
        for (MemoryImage* image : mImageSet)
            listed.emplace_back(MeasureImage(*image), image);
    }
    // Largest total first; the stable sort keeps registration order among equal totals, and this
    // same order numbers the files below.
    std::stable_sort(listed.begin(), listed.end(),
                     [](const auto& a, const auto& b) { return a.first.Total() > b.first.Total(); });

    std::vector<ImageDumpRow> rows;
    for (const auto& entry : listed)
        rows.push_back(entry.first);
    const time_t now = gDumpTime ? gDumpTime() : time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    char timeText[64];
    // asctime's text ends in a newline, which goes into the heading as it is.
    asctime_r(&local, timeText);
    const std::string html = ImageListHtml(rows, timeText);
    FILE* file = nullptr;
    // A list file that cannot be opened is skipped, and the pictures are still queued.
    if (fopen_s(&file, (folder + "/imagelist.html").c_str(), "wb") == 0 && file) {
        fwrite(html.data(), 1, html.size(), file);
        fclose(file);
    }

    for (size_t k = 0; k < listed.size(); ++k) {
        MemoryImage& image = *listed[k].second;
        std::vector<uint32_t> pixels = CopyPixels(image);
        // An image with no readable pixels keeps its row and links in the list but gets no files.
        if (pixels.empty())
            continue;
        // The thumbnail is sampled here on the calling thread; both pictures are then encoded and
        // written by the writer thread, thumbnail first.
        QueueImageWrite(SampleThumbnail(pixels.data(), image.mWidth, image.mHeight), kThumbSize, kThumbSize,
                        folder + FormatString("/thumb%04d.jpg", static_cast<int>(k)), ImageFileKind::Jpeg);
        QueueImageWrite(std::move(pixels), image.mWidth, image.mHeight,
                        folder + FormatString("/img%04d.png", static_cast<int>(k)), ImageFileKind::Png);
    }
}

} // namespace Pavo
