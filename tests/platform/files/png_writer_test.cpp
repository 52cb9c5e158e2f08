// Tests of the PNG writer and reader: round trip of a frame, the palette, failures without a crash.
#include "platform/files/png_writer.h"

#include <gtest/gtest.h>

#include <png.h>
#include <unistd.h>
#include "support/png_reader.h"
#include "support/temp_dir.h"

#include <filesystem>
#include <fstream>
#include <random>

namespace cw {
namespace {

namespace fs = std::filesystem;

// Frames of one palette index per byte, 0 to 15, are written with writePng into a temporary folder
// and then examined in one of two ways. readPngIndices turns the file back into indices for
// comparison, while libpng's own simplified API and the raw header bytes check the file without
// that reader. GoogleTest builds a new fixture for each test, so no file carries over from one
// test to another.
class PngWriterTest : public ::testing::Test {
 protected:
  std::string file(const std::string& name) const { return (dir_ / name).string(); }

  test::TempDir temp_;
  // Initialised from temp_, so it must stay declared below it: members are initialised in order of
  // declaration.
  const fs::path& dir_ = temp_.path();
};

// The same seed repeats the same frame, so a failure can be reproduced. The distribution draws int
// because the standard does not allow it an 8-bit type.
std::vector<std::uint8_t> randomFrame(unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> colour(0, 15);
  std::vector<std::uint8_t> px(static_cast<std::size_t>(kPixelWidth) * kPixelHeight);
  for (auto& p : px) p = static_cast<std::uint8_t>(colour(rng));
  return px;
}

// Only the pointer is handed over: px must outlive the view and hold at least width * height
// bytes, which is not checked here.
PixelView viewOf(const std::vector<std::uint8_t>& px, int width = kPixelWidth, int height = kPixelHeight) {
  return PixelView{px.data(), width, height};
}

TEST_F(PngWriterTest, WrittenFrameReadsBackEqual) {
  // A random mix, then frames made wholly of the lowest and the highest index.
  const std::vector<std::uint8_t> frames[] = {randomFrame(1), std::vector<std::uint8_t>(kPixelWidth * kPixelHeight, 0),
                                              std::vector<std::uint8_t>(kPixelWidth * kPixelHeight, 15)};
  for (const auto& px : frames) {
    const std::string path = file("frame.png");  // written over each time
    std::string error;
    ASSERT_TRUE(writePng(path, viewOf(px), &error)) << error;
    int w = 0, h = 0;
    const auto back = readPngIndices(path, &w, &h);
    ASSERT_TRUE(back);
    EXPECT_EQ(w, kPixelWidth);
    EXPECT_EQ(h, kPixelHeight);
    EXPECT_EQ(*back, px);
    EXPECT_FALSE(fs::exists(path + ".tmp"));
  }
}

TEST_F(PngWriterTest, IsAPaletteImageWithBlackAndWhiteAtZeroAndFifteen) {
  std::vector<std::uint8_t> px(kPixelWidth * kPixelHeight, 0);
  px[1] = 15;
  const std::string path = file("bw.png");
  ASSERT_TRUE(writePng(path, viewOf(px), nullptr));

  std::ifstream in(path, std::ios::binary);
  // 26 bytes just reach the colour type: 8 of signature, 4 of chunk length, 4 of chunk type, 4 of
  // width, 4 of height and 1 of bit depth put it at offset 25.
  std::vector<char> head(26);
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  ASSERT_TRUE(in);
  EXPECT_EQ(head[25], PNG_COLOR_TYPE_PALETTE);  // the IHDR colour type

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_NE(png_image_begin_read_from_file(&image, path.c_str()), 0) << image.message;
  // Set after the header is read, which fills in the file's own format, and before PNG_IMAGE_SIZE,
  // which computes the buffer from it.
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_NE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr), 0) << image.message;
  // Three bytes a pixel: rgb[0] to rgb[2] are pixel 0, index 0; rgb[3] to rgb[5] are pixel 1,
  // index 15.
  EXPECT_EQ((std::vector<int>{rgb[0], rgb[1], rgb[2]}), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ((std::vector<int>{rgb[3], rgb[4], rgb[5]}), (std::vector<int>{255, 255, 255}));
}

TEST_F(PngWriterTest, ReadsOtherPngsByColour) {
  // An RGB image: black, white, a palette colour and a colour from no palette.
  const std::vector<png_byte> rgb = {0, 0, 0, 255, 255, 255, 170, 0, 0, 12, 200, 99};
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = 4;
  image.height = 1;
  image.format = PNG_FORMAT_RGB;
  const std::string path = file("rgb.png");
  ASSERT_NE(png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr), 0) << image.message;
  int w = 0, h = 0;
  const auto back = readPngIndices(path, &w, &h);
  ASSERT_TRUE(back);
  EXPECT_EQ(w, 4);
  EXPECT_EQ(h, 1);
  // 170, 0, 0 is palette entry 4; 12, 200, 99 matches no entry and reads as 15.
  EXPECT_EQ(*back, (std::vector<std::uint8_t>{0, 15, 4, 15}));
}

TEST_F(PngWriterTest, UnwritablePlacesFailWithAReasonAndLeaveNoFile) {
  const std::vector<std::uint8_t> px(kPixelWidth * kPixelHeight, 0);
  fs::create_directories(dir_ / "taken");
  fs::create_directories(dir_ / "inner");
  std::ofstream(dir_ / "taken" / "keep.txt") << "x";
  struct Case {
    const char* name;
    std::string path;
  };
  const Case cases[] = {
      {"missing directory", file("no/such/dir/frame.png")},
      {"a non-empty directory is in the way", file("taken")},
      {"empty path", ""},
  };
  for (const Case& c : cases) {
    // Fresh for each case, so a reason left by an earlier one cannot satisfy the check.
    std::string error;
    EXPECT_FALSE(writePng(c.path, viewOf(px), &error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
    EXPECT_FALSE(fs::exists(c.path + ".tmp")) << c.name;
  }
}

TEST_F(PngWriterTest, RefusesFramesItCannotWrite) {
  std::vector<std::uint8_t> px(kPixelWidth * kPixelHeight, 0);
  std::string error;
  EXPECT_FALSE(writePng(file("a.png"), PixelView{}, &error));
  EXPECT_FALSE(error.empty());
  // 16 is the first value past the palette.
  px[1000] = 16;
  // Emptied so that the search for 16 sees only the second refusal's message.
  error.clear();
  EXPECT_FALSE(writePng(file("b.png"), viewOf(px), &error));
  EXPECT_NE(error.find("16"), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(file("b.png")));
}

TEST_F(PngWriterTest, ReadingWhatIsNoPngGivesNothing) {
  std::ofstream(file("text.png")) << "not a png at all";
  std::vector<std::uint8_t> px(kPixelWidth * kPixelHeight, 15);
  ASSERT_TRUE(writePng(file("whole.png"), viewOf(px), nullptr));
  const auto size = fs::file_size(file("whole.png"));
  fs::copy_file(file("whole.png"), file("cut.png"));
  // The first half keeps the PNG signature but loses the end, so the reader must fail after a
  // valid start, unlike with text.png.
  fs::resize_file(file("cut.png"), size / 2);
  for (const char* name : {"missing.png", "text.png", "cut.png"}) {
    int w = -1, h = -1;
    EXPECT_FALSE(readPngIndices(file(name), &w, &h)) << name;
  }
  // A folder in place of a file, with null for both sizes, must also give nothing.
  EXPECT_FALSE(readPngIndices(dir_.string(), nullptr, nullptr));
}

}  // namespace
}  // namespace cw
