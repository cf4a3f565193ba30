/*
 * Runs the desktop program on a virtual X display beside a local service, sends it mouse and
 * keyboard input through xdotool, and reads the result back from the screen. A reading goes from a
 * screenshot file through an enlarged, negated copy to tesseract, whose text or word boxes the
 * waiting functions compare with what a test expects. The steps share no state but the display and
 * the picture files, so using a name again in the same directory replaces the earlier picture. The
 * service has to be up before the client starts, and signing in has to come before the catalogue
 * can be fetched with the stored token.
 */
#include "tests/e2e/desktop.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "data/session/token_store.hpp"
#include "tests/support/eventually.hpp"
#include "tests/support/run_task.hpp"
#include "tests/support/screenshot.hpp"

namespace e2e {

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The fraction is cut off, not rounded: 12.9 gives "12". The tools are given whole pixels.
std::string number(float v) { return std::to_string(static_cast<int>(v)); }

// ImageMagick's geometry of a rectangle: WxH+X+Y.
std::string geometry(ui::Rectangle r) {
  // A rectangle at x 640, y 0, 640 wide and 48 high gives "640x48+640+0".
  return number(r.width) + "x" + number(r.height) + "+" + number(r.x) + "+" + number(r.y);
}

// The words of tesseract's tsv output, their boxes scaled back by `factor`.
std::vector<Word> words_of(const std::string& tsv, float factor) {
  std::istringstream lines(tsv);
  std::vector<Word> words;
  std::string line;
  // Without this the header would be the first row parsed; it holds no numbers.
  std::getline(lines, line);  // the column names
  while (std::getline(lines, line)) {
    // level page block paragraph line word left top width height confidence text
    std::istringstream fields(line);
    // `skip` takes the five columns from page to word in turn; their values are not used.
    int level = 0, skip = 0;
    float left = 0, top = 0, width = 0, height = 0, confidence = 0;
    std::string text;
    // Level 5 rows are single words; lower levels describe pages, blocks, paragraphs and lines. A
    // row with an empty text column fails at the last extraction and is passed over too.
    if (!(fields >> level >> skip >> skip >> skip >> skip >> skip >> left >> top >> width >>
          height >> confidence >> text) ||
        level != 5)
      continue;
    // With factor 2, a box at left 200 and 60 wide becomes left 100 and 30 wide. The result is
    // relative to the picture that was read, which is the screen only if the picture shows all of
    // it.
    words.push_back({text, {left / factor, top / factor, width / factor, height / factor}});
  }
  return words;
}

// Reads `image` enlarged `factor` times, light text on dark made dark on light; tesseract's
// output in the given format ("txt" or "tsv").
std::string ocr(const test_support::Xvfb& x, const fs::path& image, int factor,
                const std::string& format) {
  // For "board.png" the prepared picture is "board.ocr.png" and the text lands in "board.ocr.txt".
  // Tesseract adds the last extension itself, so it is given only the base.
  const fs::path prepared = fs::path(image).replace_extension(".ocr.png");
  const fs::path base = fs::path(image).replace_extension(".ocr");
  const fs::path output = base.string() + "." + format;
  // A helper that failed must not leave an earlier reading in place.
  fs::remove(prepared);
  fs::remove(output);
  run(x, {"convert", image.string(), "-resize", std::to_string(factor * 100) + "%", "-colorspace",
          "Gray", "-negate", prepared.string()});
  // The trailing "tsv" names a tesseract configuration; without it plain text is written to a .txt
  // file.
  if (format == "tsv")
    run(x, {"tesseract", prepared.string(), base.string(), "tsv"});
  else
    run(x, {"tesseract", prepared.string(), base.string()});
  // If a tool failed, the output file is absent and this gives an empty string, which callers see
  // as a screen without words.
  return read_file(output);
}

// Reads the screen (at most `limit` long) until the text `read` returns holds `word`; the last
// text read when it never did.
std::expected<void, std::string> wait_for_reading(const std::function<std::string()>& read,
                                                  const std::string& name, const std::string& word,
                                                  std::chrono::seconds limit) {
  // Declared outside the lambda so that the last reading is still there for the error message.
  std::string text;
  if (test_support::eventually(limit, [&] {
        text = read();
        return text.find(word) != std::string::npos;
      }))
    return {};
  return std::unexpected("no \"" + word + "\" in " + name + ":\n" + text);
}

}  // namespace

// Runs a helper tool to its end and returns its standard output. A tool that cannot be started
// gives an empty string, and neither its exit status nor its error output is reported, so callers
// judge success by the output or the file it was to write.
std::string run(const test_support::Xvfb& x, std::vector<std::string> argv) {
  // tesseract's worker threads only slow it down on a busy machine.
  auto child = platform::Child::start(
      {std::move(argv), x.environment().set("OMP_THREAD_LIMIT", "1"), platform::Stdio::null(),
       platform::Stdio::pipe(), platform::Stdio::null()});
  if (!child) return {};
  // The output is read until no further line comes, before waiting for the exit, since a child
  // that fills the pipe would block. The 20 s limit starts anew for each line.
  std::string out;
  while (auto line = child->read_line(std::chrono::steady_clock::now() + 20s)) out += *line + "\n";
  child->wait();
  return out;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string read_file(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Whatever an earlier run left under this name in the working directory is deleted, so the
// pictures found there afterwards belong to this run.
fs::path empty_directory(const std::string& name) {
  const fs::path dir = fs::current_path() / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

void keep_screen(const test_support::Xvfb& x, const fs::path& dir, const std::string& name) {
  const fs::path shot = dir / (name + ".png");
  // If the capture fails, no file is left, rather than an older picture that would pass for the
  // present screen.
  fs::remove(shot);
  run(x, {"import", "-window", "root", shot.string()});
}

std::string screen_text(const test_support::Xvfb& x, const fs::path& dir, const std::string& name) {
  keep_screen(x, dir, name);
  return ocr(x, dir / (name + ".png"), 2, "txt");
}

std::string region_text(const test_support::Xvfb& x, const fs::path& dir, const std::string& name,
                        ui::Rectangle region) {
  const fs::path shot = dir / (name + ".png");
  fs::remove(shot);
  // "+repage" drops the offset that cropping leaves in the picture, so its origin is the corner of
  // the region.
  run(x, {"import", "-window", "root", "-crop", geometry(region), "+repage", shot.string()});
  return ocr(x, shot, 3, "txt");
}

// The result has one string per region, in the same order; a region where nothing was read has an
// empty one.
std::vector<std::string> regions_text(const test_support::Xvfb& x, const fs::path& dir,
                                      const std::string& name,
                                      const std::vector<ui::Rectangle>& regions) {
  // One screenshot, its rectangles stacked one below the other, one OCR pass; each word goes
  // back to the rectangle whose strip it lies in.
  keep_screen(x, dir, name);
  const fs::path stack = dir / (name + "-regions.png");
  fs::remove(stack);
  std::vector<std::string> argv{"convert", (dir / (name + ".png")).string()};
  // Each parenthesis crops its own copy of image 0, the whole screenshot, so one crop does not
  // affect the next.
  for (const ui::Rectangle& r : regions)
    argv.insert(argv.end(), {"(", "-clone", "0", "-crop", geometry(r), "+repage", ")"});
  // The whole screenshot is removed before appending, or it would be the topmost strip and shift
  // the others. Black fills the space beside narrower strips.
  argv.insert(argv.end(), {"-delete", "0", "-background", "black", "-append", stack.string()});
  run(x, std::move(argv));
  // The enlargement and the scaling back must use the same factor, or the words would land in the
  // wrong strips.
  constexpr int kFactor = 3;
  std::vector<std::string> texts(regions.size());
  for (const Word& word : words_of(ocr(x, stack, kFactor, "tsv"), kFactor)) {
    // `top` is the sum of the heights before strip i. With two strips 24 high, a word whose middle
    // is at 30 fails 0 to 24 and matches 24 to 48, so it goes to the second. The middle is used
    // because a box may reach slightly over a strip's edge.
    float top = 0;
    const float middle = word.bounds.y + word.bounds.height / 2;
    for (std::size_t i = 0; i < regions.size(); top += regions[i++].height)
      if (middle >= top && middle < top + regions[i].height) texts[i] += word.text + " ";
  }
  return texts;
}

std::expected<void, std::string> wait_for_text(const test_support::Xvfb& x, const fs::path& dir,
                                               const std::string& name, const std::string& word,
                                               std::chrono::seconds limit) {
  // Each attempt takes a new screenshot, so the file kept under `name` shows the last one read.
  return wait_for_reading([&] { return screen_text(x, dir, name); }, name, word, limit);
}

std::expected<void, std::string> wait_for_region_text(const test_support::Xvfb& x,
                                                      const fs::path& dir, const std::string& name,
                                                      ui::Rectangle region, const std::string& word,
                                                      std::chrono::seconds limit) {
  return wait_for_reading([&] { return region_text(x, dir, name, region); }, name, word, limit);
}

std::size_t coloured_pixels(const test_support::Xvfb& x, ui::Rectangle region) {
  const auto shot = test_support::screenshot(x);
  // A failed screenshot counts as no colour, so a caller that polls simply looks again.
  if (!shot) return 0;
  return shot->count(
      [](unsigned char r, unsigned char g, unsigned char b) {
        // Green or red must stand out from the other channels, which leaves out greys and white:
        // (40, 180, 120) counts as green and (200, 60, 70) as red, but (200, 200, 200) as neither.
        return (g > 110 && g > r + 50 && g > b + 20) || (r > 150 && r > g + 60 && r > b + 40);
      },
      static_cast<int>(region.x), static_cast<int>(region.y),
      static_cast<int>(region.x + region.width), static_cast<int>(region.y + region.height));
}

std::vector<Word> screen_words(const test_support::Xvfb& x, const fs::path& dir,
                               const std::string& name) {
  // The picture covers the whole root window, so the boxes are screen coordinates and can be
  // clicked as they are.
  keep_screen(x, dir, name);
  return words_of(ocr(x, dir / (name + ".png"), 2, "tsv"), 2);
}

// Keys go to whatever has the keyboard focus, 100 ms apart; the caller has to set the focus first.
void type(const test_support::Xvfb& x, const std::string& text) {
  run(x, {"xdotool", "type", "--delay", "100", text});
}
void key(const test_support::Xvfb& x, const std::string& name) { run(x, {"xdotool", "key", name}); }
void move_to(const test_support::Xvfb& x, ui::Point at) {
  run(x, {"xdotool", "mousemove", number(at.x), number(at.y)});
}
void click(const test_support::Xvfb& x, ui::Point at) {
  run(x, {"xdotool", "mousemove", number(at.x), number(at.y), "click", "1"});
}

// Moves the pointer to `at` and waits for a control to be drawn there; false if none shows within
// the limit.
bool hover(const test_support::Xvfb& x, ui::Point at, std::chrono::milliseconds limit) {
  move_to(x, at);
  // A drawn control shows its light glyph; the bare title bar under it is dark.
  constexpr int kReach = 6;
  auto light = [](unsigned char r, unsigned char g, unsigned char b) {
    return r > 150 && g > 150 && b > 150;
  };
  // For a point at (100, 50) the square from (94, 44) to (106, 56) is searched, and four light
  // pixels are enough.
  return test_support::eventually(limit, [&] {
    const auto shot = test_support::screenshot(x);
    const int cx = static_cast<int>(at.x), cy = static_cast<int>(at.y);
    return shot && shot->count(light, cx - kReach, cy - kReach, cx + kReach, cy + kReach) >= 4;
  });
}

std::optional<ui::Rectangle> window_bounds(const test_support::Xvfb& x, const std::string& title) {
  // The title is matched as a regular expression, anchored at both ends so that longer titles
  // containing it do not match.
  std::istringstream lines(
      run(x, {"xdotool", "search", "--name", "^" + title + "$", "getwindowgeometry", "--shell"}));
  // Optionals tell a missing value from a real 0, which is the position of a window in the
  // screen's corner.
  std::optional<float> left, top, width, height;
  std::string line;
  while (std::getline(lines, line)) {
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string name = line.substr(0, eq);
    const float value = std::stof(line.substr(eq + 1));
    if (name == "X") left = value;
    if (name == "Y") top = value;
    if (name == "WIDTH") width = value;
    if (name == "HEIGHT") height = value;
  }
  if (!left || !top || !width || !height) return std::nullopt;
  return ui::Rectangle{*left, *top, *width, *height};
}

std::expected<Client, std::string> start_client(const test_support::Xvfb& x, const char* program,
                                                const fs::path& dir) {
  Client client{{}, dir / "client-stdout.txt", dir / "client-stderr.txt"};
  // Appending keeps the output of an earlier start in the same directory, as when a test restarts
  // the program.
  const int out = ::open(client.out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  const int err = ::open(client.err.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  auto child = platform::Child::start({{program},
                                       x.environment(),
                                       platform::Stdio::null(),
                                       platform::Stdio::from(out),
                                       platform::Stdio::from(err)});
  ::close(out);
  ::close(err);
  // Checked only after both descriptors are closed, so a failed start does not leave them open in
  // the test process.
  if (!child) return std::unexpected(child.error());
  client.child = std::move(*child);
  return client;
}

// Expects the program's first page, the one that offers to create an account, to be on its way.
// `typed_code` may be null; it is set only once the code page has shown.
std::expected<ui::Rectangle, std::string> sign_in(const test_support::Xvfb& x,
                                                  const test_support::SimProcess& sim,
                                                  const fs::path& dir, const std::string& title,
                                                  std::string* typed_code) {
  std::optional<ui::Point> sign_in_button;
  if (!test_support::eventually(30s, [&] {
        const auto words = screen_words(x, dir, "create-account");
        // OCR gives single words, so the button is found as "Sign" directly followed by "in"; with
        // several such pairs the last one is clicked. Writing the bound as i + 1 keeps an empty
        // list from wrapping around.
        for (std::size_t i = 0; i + 1 < words.size(); ++i)
          if (words[i].text == "Sign" && words[i + 1].text == "in")
            sign_in_button = words[i].bounds.center();
        return sign_in_button.has_value();
      }))
    return std::unexpected("no \"Sign in\" on the first page");
  click(x, *sign_in_button);
  // The longer text is needed because "Sign in" already stands on the page before.
  if (auto form = wait_for_text(x, dir, "sign-in", "Sign in with your Vantorra", 30s); !form)
    return std::unexpected(form.error());
  const auto window = window_bounds(x, title);
  if (!window) return std::unexpected("no window named " + title);
  // A click gives the window the keyboard and the user name field, just above the middle of the
  // window, the focus.
  click(x, {window->x + window->width / 2, window->y + window->height / 2 - 20});
  type(x, sim.username());
  key(x, "Tab");
  type(x, sim.password());
  key(x, "Return");
  if (auto code = wait_for_text(x, dir, "code", "code", 30s); !code)
    return std::unexpected(code.error());
  // Taken from the service only when the page asks for it, not before the password is sent.
  const std::string code = sim.current_code();
  if (typed_code) *typed_code = code;
  type(x, code);
  key(x, "Return");
  // Returns right after the code is entered, without waiting for what follows; sign_in_to_board
  // adds that wait.
  return *window;
}

std::expected<std::unique_ptr<test_support::SimProcess>, std::string> start_service(
    const std::optional<dashboard::Dashboard>& board) {
  auto sim = std::make_unique<test_support::SimProcess>(
      std::vector<std::string>{"--port", VANTORRA_E2E_SIM_PORT});
  // The board is stored before the caller gets the service, so a client started afterwards finds
  // it on its first load.
  if (board) {
    const auto seeded = sim->post(
        "/_sim/settings",
        nlohmann::json{{"username", sim->username()}, {"dashboard", board->serialize()}}.dump());
    if (seeded.status != 200)
      return std::unexpected("the service refused the board: status " +
                             std::to_string(seeded.status));
  }
  return sim;
}

std::optional<dashboard::Dashboard> service_board(const test_support::SimProcess& sim) {
  // Parsing without exceptions turns a malformed body into a discarded value, which the next line
  // handles.
  auto document = nlohmann::json::parse(sim.get("/_sim/settings").body, nullptr, false);
  if (document.is_discarded() || !document.contains("dashboard")) return std::nullopt;
  auto read = dashboard::Dashboard::deserialize(document["dashboard"].dump());
  // Both a failed read and a successful one that holds no dashboard come back as none.
  if (!read || !*read) return std::nullopt;
  return std::move(**read);
}

// The order matters: settings file, service with its board and faults, display, and the client
// last, so that its first requests already meet all of them. HOME must be set, as its value is
// made into a path unchecked.
std::expected<Desktop, std::string> start_desktop(const DesktopStart& start) {
  const fs::path home = std::getenv("HOME");
  if (start.returning_user) {
    const fs::path config = home / ".config" / "vantorra";
    fs::create_directories(config);
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before the client can read it.
    std::ofstream(config / "settings.json") << R"({"window_size":[1024,768],"fullscreen":false,)"
                                               R"("logged_in_at":1})";
  }
  auto sim = start_service(start.board);
  if (!sim) return std::unexpected(sim.error());
  if (!start.faults.empty()) (*sim)->set_faults(start.faults);
  auto x = test_support::Xvfb::start(static_cast<int>(start.screen.width),
                                     static_cast<int>(start.screen.height));
  if (!x) return std::unexpected(x.error());
  auto client = start_client(*x, VANTORRA_E2E_CLIENT, home);
  if (!client) return std::unexpected(client.error());
  return Desktop{std::move(*sim), std::move(*x), std::move(*client)};
}

data::Catalogue service_catalogue(const test_support::SimProcess& sim) {
  // The token is the one the signed-in program stored, so this works only after a sign-in. Without
  // a token, or when the fetch fails, the catalogue is empty.
  auto token = session::token::load();
  if (!token) return {};
  auto catalogue = test_support::run(
      data::market::fetch_all({sim.api_base(), sim.web_base(), sim.stream_endpoint()},
                              data::ClientIdentity{"VantorraDesktop", "0.2.2", std::move(*token)}));
  return catalogue ? std::move(*catalogue) : data::Catalogue{};
}

// Signs in, then waits until the screen's text holds `board`. Errors carry the program's own
// output, and success gives the window's bounds as measured on the sign-in form.
std::expected<ui::Rectangle, std::string> sign_in_to_board(Desktop& desktop, const fs::path& dir,
                                                           const std::string& board,
                                                           std::string* typed_code,
                                                           std::chrono::seconds limit) {
  const auto window = sign_in(desktop.x, *desktop.sim, dir, kTitle, typed_code);
  if (!window) return std::unexpected(window.error() + desktop.client.output());
  if (auto shown = wait_for_text(desktop.x, dir, "board", board, limit); !shown)
    return std::unexpected(shown.error() + desktop.client.output());
  return window;
}

}  // namespace e2e
