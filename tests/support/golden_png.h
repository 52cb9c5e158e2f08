// Comparing a PNG a test made with its golden file, pixel by pixel (CW_UPDATE_GOLDEN=1 rewrites the golden).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/png_reader.h"

namespace cw::test {

// Reports the first ten pixels that differ; with CW_UPDATE_GOLDEN set, the made file first
// replaces the golden one (look at it before committing).
inline void expectMatchesGolden(const std::filesystem::path& made, const std::filesystem::path& golden) {
  if (std::getenv("CW_UPDATE_GOLDEN") != nullptr)
    std::filesystem::copy_file(made, golden, std::filesystem::copy_options::overwrite_existing);
  int w = 0, h = 0, gw = 0, gh = 0;
  const auto got = readPngIndices(made.string(), &w, &h);
  const auto want = readPngIndices(golden.string(), &gw, &gh);
  ASSERT_TRUE(got) << made;
  ASSERT_TRUE(want) << golden;
  ASSERT_EQ(w, gw);
  ASSERT_EQ(h, gh);
  int differing = 0;
  for (std::size_t i = 0; i < got->size(); ++i)
    if ((*got)[i] != (*want)[i] && differing++ < 10)
      ADD_FAILURE() << golden.filename() << ": pixel " << i % static_cast<std::size_t>(w) << ","
                    << i / static_cast<std::size_t>(w) << " is " << int((*got)[i]) << ", golden " << int((*want)[i]);
  EXPECT_EQ(differing, 0) << golden.filename();
}

}  // namespace cw::test
