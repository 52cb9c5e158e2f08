// Tests of finding and reading the font file: an override alone, gzip or plain, a clear error.
#include "platform/files/font_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>
#include "support/temp_dir.h"

#include <filesystem>
#include <fstream>

namespace cw {
namespace {

namespace fs = std::filesystem;

// Writes small fonts into a temporary folder and loads them back through loadFont, which takes one
// override path or an empty string for the system font, and loadFirstFont, which tries a list in
// order. Glyph rows filled with one known byte tell which file was really read. The failure tests
// look for each path in the error text together with its reason, and check that FIFOs, devices and
// folders are refused by kind.
constexpr const char* kConsoleFont = "/usr/share/consolefonts/default8x16.psf.gz";

// PSF1 bytes whose every glyph row is `row`.
std::string uniformPsf(std::uint8_t row) {
  // The PSF1 header: two magic bytes, mode 0 for 256 glyphs without a Unicode table, and 16 bytes
  // for each glyph. With the rows that makes 4100 bytes. The list of characters keeps the zero
  // byte, at which a plain string literal would end.
  std::string bytes = {'\x36', '\x04', '\x00', '\x10'};
  bytes.append(256 * 16, static_cast<char>(row));
  return bytes;
}

class FontFileTest : public ::testing::Test {
 protected:
  std::string writePlain(const std::string& name, const std::string& bytes) const {
    const std::string path = (dir_ / name).string();
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the path is handed to a loader.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::string writeGzip(const std::string& name, const std::string& bytes) const {
    const std::string path = (dir_ / name).string();
    gzFile f = gzopen(path.c_str(), "wb");
    gzwrite(f, bytes.data(), static_cast<unsigned>(bytes.size()));
    gzclose(f);
    return path;
  }
  test::TempDir temp_;
  // Refers to the path held by temp_, so temp_ must stay declared before it: members are
  // initialised in the order of declaration.
  const fs::path& dir_ = temp_.path();
};

TEST_F(FontFileTest, OverrideIsReadPlainOrGzipped) {
  for (const std::string& path :
       {writePlain("plain.psf", uniformPsf(0x81)), writeGzip("packed.psf.gz", uniformPsf(0x81))}) {
    std::string error;
    const auto font = loadFont(path, &error);
    ASSERT_TRUE(font) << error;
    EXPECT_EQ(font->glyph('A')[3], 0x81) << path;
  }
}

TEST_F(FontFileTest, WithoutOverrideTheConsoleFontIsUsed) {
  if (!fs::exists(kConsoleFont)) GTEST_SKIP() << kConsoleFont << " not installed (package console-data)";
  std::string error;
  const auto font = loadFont("", &error);
  ASSERT_TRUE(font) << error;
  for (std::uint8_t row : font->glyph(219)) EXPECT_EQ(row, 0xFF);  // the full block
}

TEST_F(FontFileTest, UnusableOverrideIsAnErrorEvenWithASystemFont) {
  // A missing file, a file that is no font and a folder. An override that fails must not fall back
  // to the installed font, or a mistyped path would go unnoticed.
  for (const std::string& path :
       {(dir_ / "missing.psf").string(), writePlain("junk.psf", "not a font"), dir_.string()}) {
    std::string error;
    EXPECT_FALSE(loadFont(path, &error)) << path;
    EXPECT_NE(error.find(path), std::string::npos) << error;
  }
}

TEST_F(FontFileTest, ErrorNamesEveryPathTriedWithItsReason) {
  const std::string junk = writePlain("junk.psf", "not a font");
  // The first 100 of the 4100 bytes: the header is whole and valid, but the glyph rows it promises
  // are not there.
  const std::string shortPsf = writeGzip("short.psf.gz", uniformPsf(0).substr(0, 100));
  const std::string missing = (dir_ / "missing.psf").string();
  std::string error;
  EXPECT_FALSE(loadFirstFont({junk, shortPsf, missing, dir_.string()}, &error));
  for (const std::string& part : {junk + ": line 1", shortPsf + ": truncated", missing + ": No such file",
                                  dir_.string() + ": ", std::string("install console-data")}) {
    EXPECT_NE(error.find(part), std::string::npos) << part << " in " << error;
  }
  // An empty list is a failure like any other, and a null error pointer is accepted.
  EXPECT_FALSE(loadFirstFont({}, nullptr));
}

TEST_F(FontFileTest, FirstUsableFontWins) {
  const std::string first = writePlain("first.psf", uniformPsf(0x11));
  const std::string second = writeGzip("second.psf.gz", uniformPsf(0x22));
  const auto font = loadFirstFont({(dir_ / "missing").string(), first, second}, nullptr);
  // The missing path is passed over, and of the two good fonts the earlier one gives the row 0x11,
  // not 0x22.
  ASSERT_TRUE(font);
  EXPECT_EQ(font->glyph(1)[0], 0x11);
}

// A FIFO (which would wait for a writer) or a device among the fonts is passed over at once.
TEST_F(FontFileTest, OnlyRegularFilesAreRead) {
  const std::string fifo = (dir_ / "font.fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string good = writePlain("good.psf", uniformPsf(0x33));
  std::string error;
  // Opening a FIFO for reading blocks until a writer comes, and /dev/zero never reaches its end,
  // so a loader that simply opened and read these would hang here.
  EXPECT_FALSE(loadFirstFont({fifo, "/dev/zero", dir_.string()}, &error));
  for (const std::string& part : {fifo + ": a FIFO, not a file", std::string("/dev/zero: a device, not a file"),
                                  dir_.string() + ": a folder, not a file"}) {
    EXPECT_NE(error.find(part), std::string::npos) << part << " in " << error;
  }
  EXPECT_TRUE(loadFirstFont({fifo, "/dev/zero", good}, nullptr));
  // The refusal is the bare reason without the path. Only the kind of file counts, so a missing
  // one gives no refusal either.
  EXPECT_EQ(namedFontRefusal(fifo), "a FIFO, not a file");
  EXPECT_EQ(namedFontRefusal(good), std::nullopt);
  EXPECT_EQ(namedFontRefusal((dir_ / "missing.psf").string()), std::nullopt);  // missing: fatal error 5 at the plot
}

}  // namespace
}  // namespace cw
