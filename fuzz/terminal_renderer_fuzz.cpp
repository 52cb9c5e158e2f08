// Fuzzes the terminal renderer against libvterm: after every frame of a run of edits, the emulated
// terminal shows exactly the grid (glyphs and colours) and the cursor where and as the frame has it.
#include <vterm.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "console/cp437.h"
#include "platform/terminal/terminal_renderer.h"

namespace {

constexpr int kTerminalRows = 30;  // the taller of the two grids
constexpr int kLightGrey = 7;
constexpr int kBlack = 0;
constexpr int kMaxFrames = 24;  // the rest of a longer input is left unread: runs stay quick

[[noreturn]] void fail(const char* what, int frame, int row, int col) {
  std::fprintf(stderr, "renderer: %s after frame %d at row %d, column %d\n", what, frame, row, col);
  std::abort();
}

// The bytes of the fuzzer's input, one at a time; zeros once they run out.
class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool more() const { return at_ < size_; }
  std::uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }
  int upTo(int n) { return 1 + next() % n; }  // 1..n

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

struct Emulator {
  Emulator() : vt(vterm_new(kTerminalRows, cw::kColumns)) {
    vterm_set_utf8(vt, 1);
    screen = vterm_obtain_screen(vt);
    static VTermScreenCallbacks callbacks{};
    callbacks.settermprop = [](VTermProp prop, VTermValue* val, void* user) {
      if (prop == VTERM_PROP_CURSORVISIBLE) static_cast<Emulator*>(user)->cursorVisible = val->boolean != 0;
      return 1;
    };
    vterm_screen_set_callbacks(screen, &callbacks, this);
    vterm_screen_reset(screen, 1);
  }
  ~Emulator() { vterm_free(vt); }
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  VTerm* vt;
  VTermScreen* screen;
  bool cursorVisible = true;
};

bool isIndexed(const VTermColor& c, int index) { return VTERM_COLOR_IS_INDEXED(&c) && c.indexed.idx == index; }

// The glyph of every code, looked up once.
const std::array<char32_t, 256>& glyphs() {
  static const std::array<char32_t, 256> table = [] {
    std::array<char32_t, 256> t{};
    for (int code = 0; code < 256; ++code)
      t[static_cast<std::size_t>(code)] = cw::cp437ToUnicode(static_cast<std::uint8_t>(code));
    return t;
  }();
  return table;
}

// The emulated screen against the frame: rows below a shorter grid are blank. The comparison is
// kept out of the coverage the fuzzer steers by (it would only slow it down).
__attribute__((no_sanitize("coverage"))) void expectShown(const Emulator& e, const cw::TextGrid& grid, cw::Pos cursor,
                                                          bool cursorVisible, int frame) {
  const auto& glyph = glyphs();
  for (int r = 1; r <= kTerminalRows; ++r) {
    const std::string codes = r <= grid.rows() ? grid.row(r) : std::string(cw::kColumns, ' ');
    for (int c = 1; c <= cw::kColumns; ++c) {
      VTermScreenCell cell;
      vterm_screen_get_cell(e.screen, VTermPos{r - 1, c - 1}, &cell);
      const char32_t shown = cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
      const char32_t wanted = glyph[static_cast<std::uint8_t>(codes[static_cast<std::size_t>(c - 1)])];
      const bool combined = cell.chars[0] != 0 && cell.chars[1] != 0;  // chars ends at its first 0
      if (shown != wanted || combined || cell.width != 1) fail("another glyph", frame, r, c);
      if (!isIndexed(cell.fg, kLightGrey) || !isIndexed(cell.bg, kBlack)) fail("another colour", frame, r, c);
    }
  }
  if (e.cursorVisible != cursorVisible) fail("the cursor shown or hidden wrongly", frame, 0, 0);
  if (!cursorVisible) return;
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(e.vt), &pos);
  const int wantRow = std::min(cursor.row, grid.rows());
  const int wantCol = std::min(cursor.col, cw::kColumns);  // the column after the last shows at the last
  if (pos.row + 1 != wantRow || pos.col + 1 != wantCol) fail("the cursor elsewhere", frame, pos.row + 1, pos.col + 1);
}

// One edit of the grid or the cursor, chosen by the next byte; false when it asks for a frame.
// Edits of cells come most often, as on the program's screens, a frame after about ten edits.
bool edit(Reader& in, std::unique_ptr<cw::TextGrid>& grid, cw::Pos& cursor, bool& cursorVisible,
          cw::TerminalRenderer& r) {
  constexpr std::array<int, 16> kEditOf = {0, 0, 0, 0, 1, 1, 1, 1, 2, 3, 3, 4, 5, 6, 7, 7};
  switch (kEditOf[in.next() % kEditOf.size()]) {
    case 0: {
      const cw::Pos at{in.upTo(grid->rows()), in.upTo(cw::kColumns)};
      grid->set(at, in.next());
      return true;
    }
    case 1: {  // a run, as a line of text writes it
      const int row = in.upTo(grid->rows());
      const int first = in.upTo(cw::kColumns);
      const int length = in.upTo(cw::kColumns);
      const std::uint8_t code = in.next();
      for (int c = first; c <= std::min(cw::kColumns, first + length - 1); ++c) grid->set(cw::Pos{row, c}, code);
      return true;
    }
    case 2:
      grid->clear();
      return true;
    case 3:
      cursor = cw::Pos{in.upTo(grid->rows()), in.upTo(cw::kColumns + 1)};
      return true;
    case 4:
      cursorVisible = !cursorVisible;
      return true;
    case 5:
      r.invalidate();  // as after a resize or an image
      return true;
    case 6:  // the other screen: 25 rows of text, or the graphics screen's 30
      grid = std::make_unique<cw::TextGrid>(grid->rows() == cw::kTextRows ? kTerminalRows : cw::kTextRows);
      cursor = cw::Pos{std::min(cursor.row, grid->rows()), cursor.col};
      return true;
    default:
      return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in(data, size);
  Emulator e;
  cw::TerminalRenderer renderer;
  auto grid = std::make_unique<cw::TextGrid>(cw::kTextRows);
  cw::Pos cursor{1, 1};
  bool cursorVisible = false;
  int frame = 0;
  do {
    while (in.more() && edit(in, grid, cursor, cursorVisible, renderer)) {
    }
    const std::string bytes = renderer.render(*grid, cursor, cursorVisible);
    vterm_input_write(e.vt, bytes.data(), bytes.size());
    expectShown(e, *grid, cursor, cursorVisible, ++frame);
  } while (in.more() && frame < kMaxFrames);
  return 0;
}
