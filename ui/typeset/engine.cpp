/*
 * Turns UTF-8 text into positioned glyphs, and glyphs into bitmaps in one shared atlas. Layout has
 * two steps: HarfBuzz shapes each paragraph in em units, whatever the size, then wrapping scales
 * the result and breaks it into lines. Each step has its own cache, and secret text goes past
 * both. Drawing asks for single glyphs, which FreeType renders on first use and a shelf packer
 * places in the atlas. The caches age by frame, so end_frame has to be called once per frame for
 * unused entries to go.
 */
#include "ui/typeset/engine.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "ui/typeset/utf8.hpp"
#include "ui/wipe.hpp"

namespace ui::typeset {
namespace {

constexpr int kAtlasWidth = 1024;
constexpr int kAtlasMaxHeight = 4096;
constexpr std::size_t kCacheLimit = 20000;

// Holds raw library handles without releasing them itself, so a Face can be moved about freely in
// the vector; the destructor of Impl frees them.
struct Face {
  std::string name;
  FT_Face ft = nullptr;
  hb_font_t* hb = nullptr;
  float units_per_em = 1000;
  float ascender = 0.8f;  // in em
  float descender = -0.2f;
  float line_gap = 0;
};

// A glyph as shaping produced it, before wrapping; distances in em.
struct ShapedGlyph {
  std::uint32_t index;
  FontId face;
  float x_offset;
  float y_offset;
  float advance;
  bool space;  // a place to break a line after
};

// One paragraph (text between line feeds) shaped once for every width and size.
struct Shaped {
  std::vector<std::vector<ShapedGlyph>> paragraphs;
  // Widest unwrapped paragraph, trailing spaces included. Multiplied by the size it tells whether
  // wrapping can be skipped.
  float widest = 0;  // em
};

struct Key {
  std::string text;
  FontId font;
  float size;
  float width;
};
// Borrowed form of Key, so that a lookup needs no string copy; only an insertion makes the owned
// one.
struct KeyView {
  std::string_view text;
  FontId font;
  float size;
  float width;
};
// Key and KeyView must hash alike or a lookup by view would miss stored entries, so the Key
// overload goes through the view.
struct KeyHash {
  using is_transparent = void;
  std::size_t operator()(const KeyView& k) const {
    std::size_t h = std::hash<std::string_view>{}(k.text);
    h ^= (std::hash<float>{}(k.size) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
    h ^= (std::hash<float>{}(k.width) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
    return h ^ k.font;
  }
  std::size_t operator()(const Key& k) const { return (*this)(view(k)); }
  static KeyView view(const Key& k) { return {k.text, k.font, k.size, k.width}; }
};
struct KeyEq {
  using is_transparent = void;
  // Floats are compared exactly. A NaN would never equal itself and its entry could never be found
  // again, which is why sizes and widths are cleaned before they reach a key.
  static bool eq(const KeyView& a, const KeyView& b) {
    return a.font == b.font && a.size == b.size && a.width == b.width && a.text == b.text;
  }
  bool operator()(const Key& a, const Key& b) const {
    return eq(KeyHash::view(a), KeyHash::view(b));
  }
  bool operator()(const KeyView& a, const Key& b) const { return eq(a, KeyHash::view(b)); }
  bool operator()(const Key& a, const KeyView& b) const { return eq(KeyHash::view(a), b); }
};

template <class V>
using Cache = std::unordered_map<Key, V, KeyHash, KeyEq>;

// Entries remember the frame that last used them; a sweep now and then drops those that no
// recent frame used.
template <class V>
struct Generations {
  struct Entry {
    V value;
    std::uint64_t used;
  };
  Cache<Entry> entries;
  std::uint64_t frame = 0;

  // A hit also stamps the entry with the current frame, which is what keeps it through the next
  // sweep.
  V* find(const KeyView& key) {
    auto it = entries.find(key);
    if (it == entries.end()) return nullptr;
    it->second.used = frame;
    return &it->second.value;
  }
  V& insert(const KeyView& key, V value) {
    // A soft limit: this sweep drops only what the current frame has not used, so a single frame
    // that needs more entries than the limit keeps them all.
    if (entries.size() >= kCacheLimit) sweep(frame);
    return entries
        .insert_or_assign(Key{std::string(key.text), key.font, key.size, key.width},
                          Entry{std::move(value), frame})
        .first->second.value;
  }
  void end_frame() {
    ++frame;
    // When the counter reaches 30 the sweep keeps entries last used in frame 28 or later. The
    // counter is at least 30 here, so the subtraction cannot wrap below zero.
    if (frame % 30 == 0) sweep(frame - 2);
  }
  void sweep(std::uint64_t oldest_kept) {
    std::erase_if(entries, [&](const auto& e) { return e.second.used < oldest_kept; });
  }
};

// NaN, infinite, zero and negative sizes all become 0, and large ones are capped, so a size is
// always fit for a cache key.
float sane_size(float size) {
  return std::isfinite(size) && size > 0 ? std::min(size, 4096.0f) : 0;
}

}  // namespace

struct Engine::Impl {
  FT_Library library = nullptr;
  std::vector<Face> faces;
  FontId default_face = 0;
  bool has_default = false;
  hb_buffer_t* buffer = nullptr;
  Generations<std::shared_ptr<const Shaped>> shaped;
  Generations<std::shared_ptr<const Block>> blocks;
  std::size_t shapes = 0;

  Atlas atlas;
  int shelf_x = 0, shelf_y = 0, shelf_height = 0;
  // Rendered glyphs by face, size and index, including those without a bitmap. Pointers into it
  // stay valid while it grows, until reset_atlas clears it.
  std::unordered_map<std::uint64_t, AtlasGlyph> glyphs;

  Impl() {
    FT_Init_FreeType(&library);
    buffer = hb_buffer_create();
    reset_atlas(512);
  }
  // HarfBuzz fonts hold a reference to their FreeType face, so they go first, then the faces, and
  // the library they belong to last.
  ~Impl() {
    for (auto& f : faces) {
      if (f.hb) hb_font_destroy(f.hb);
      if (f.ft) FT_Done_Face(f.ft);
    }
    hb_buffer_destroy(buffer);
    if (library) FT_Done_FreeType(library);
  }

  // Drops every glyph and marks the whole height dirty. Positions handed out before are void
  // afterwards; the raised generation and restart counters are how a user of the atlas can tell.
  void reset_atlas(int height) {
    atlas.width = kAtlasWidth;
    atlas.height = height;
    atlas.pixels.assign(static_cast<std::size_t>(atlas.width) * height, 0);
    atlas.dirty_top = 0;
    atlas.dirty_bottom = height;
    ++atlas.generation;
    ++atlas.restarts;
    shelf_x = shelf_y = shelf_height = 0;
    glyphs.clear();
  }

  // The glyph for a code point in the faces after `skip`, default face first.
  bool find_fallback(char32_t cp, FontId skip, ShapedGlyph& g) {
    auto try_face = [&](FontId id) {
      if (id == skip || id >= faces.size()) return false;
      hb_codepoint_t index = 0;
      // Index 0 is the font's missing-glyph box, so it counts as not found and the search goes on.
      if (!hb_font_get_nominal_glyph(faces[id].hb, cp, &index) || index == 0) return false;
      g.index = index;
      g.face = id;
      g.advance = static_cast<float>(hb_font_get_glyph_h_advance(faces[id].hb, index)) /
                  faces[id].units_per_em;
      // The offsets came from the missing glyph of the first face and mean nothing for this one.
      g.x_offset = g.y_offset = 0;
      return true;
    };
    if (has_default && try_face(default_face)) return true;
    for (std::size_t id = 0; id < faces.size(); ++id)
      if (try_face(static_cast<FontId>(id))) return true;
    return false;
  }

  void shape_paragraph(std::string_view text, FontId font, std::vector<ShapedGlyph>& out) {
    if (faces.empty()) {
      // No font at all: a plain estimate keeps layout meaningful.
      for (std::size_t pos = 0; pos < text.size();) {
        char32_t cp = decode_utf8(text, pos);
        // Every code point gets 0.6 em, so five characters at size 10 measure 30.
        out.push_back({0, 0, 0, 0, 0.6f, cp == U' ' || cp == U'\t'});
      }
      return;
    }
    const Face& face = faces[font];
    hb_buffer_clear_contents(buffer);
    hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), 0,
                       static_cast<int>(text.size()));
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(face.hb, buffer, nullptr, 0);
    unsigned count = 0;
    hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
    out.reserve(out.size() + count);
    float em = face.units_per_em;
    for (unsigned i = 0; i < count; ++i) {
      // The buffer was filled from UTF-8, so a cluster is a byte offset into the text. It leads
      // back to the character a glyph came from, which decides whether a line may break there and
      // what a fallback face is asked for.
      std::size_t at = info[i].cluster;
      char32_t cp = at < text.size() ? decode_utf8(text, at) : kReplacement;
      ShapedGlyph g{info[i].codepoint,
                    font,
                    static_cast<float>(pos[i].x_offset) / em,
                    static_cast<float>(pos[i].y_offset) / em,
                    static_cast<float>(pos[i].x_advance) / em,
                    cp == U' ' || cp == U'\t'};
      // If no other face has the character either, the glyph stays at index 0 and keeps the
      // advance shaping gave it.
      if (g.index == 0) find_fallback(cp, font, g);
      out.push_back(g);
    }
  }

  std::shared_ptr<const Shaped> shape(std::string_view text, FontId font) {
    // Shaping does not depend on size or width, so both are zero in the key and all sizes of a
    // text share one entry.
    KeyView key{text, font, 0, 0};
    if (auto* hit = shaped.find(key)) return *hit;
    return shaped.insert(key, shape_uncached(text, font));
  }

  std::shared_ptr<const Shaped> shape_uncached(std::string_view text, FontId font) {
    // Counts real shaping runs: a cache hit leaves it alone, a secret text raises it each time.
    ++shapes;
    auto result = std::make_shared<Shaped>();
    std::size_t start = 0;
    while (true) {
      std::size_t end = text.find('\n', start);
      auto para =
          text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
      // Text with CR LF line ends would otherwise carry a stray glyph at the end of each
      // paragraph.
      if (!para.empty() && para.back() == '\r') para.remove_suffix(1);
      auto& glyphs = result->paragraphs.emplace_back();
      shape_paragraph(para, font, glyphs);
      float w = 0;
      for (auto& g : glyphs) w += g.advance;
      result->widest = std::max(result->widest, w);
      // The check comes after the paragraph is stored, so an empty text yields one empty paragraph
      // and "a\n" yields two.
      if (end == std::string_view::npos) break;
      start = end + 1;
    }
    return result;
  }

  std::shared_ptr<const Block> wrap(const Shaped& shaped, FontId font, float size,
                                    float max_width) {
    auto block = std::make_shared<Block>();
    float ascender = 0.8f, descender = -0.2f, gap = 0;
    if (!faces.empty()) {
      ascender = faces[font].ascender;
      descender = faces[font].descender;
      gap = faces[font].line_gap;
    }
    block->ascent = ascender * size;
    // The descender is negative, so subtracting it adds height: 0.8, -0.2 and no gap at size 20
    // give an ascent of 16 and a line height of 20. Glyphs from fallback faces do not change this.
    block->line_height = (ascender - descender + gap) * size;
    bool wrapping = std::isfinite(max_width);
    for (const auto& para : shaped.paragraphs) {
      std::size_t start = 0;
      if (para.empty()) {
        // An empty paragraph still gets a line without glyphs, so blank lines take up height.
        block->lines.push_back({static_cast<std::uint32_t>(block->glyphs.size()), 0, 0});
        continue;
      }
      while (start < para.size()) {
        // Greedy: take glyphs while they fit and break after the last space. A word is never
        // broken: one wider than the line stands alone on it, and the line is wider than asked.
        std::size_t end = start;
        std::size_t last_break = std::string_view::npos;
        float pen = 0;
        while (end < para.size()) {
          float next = pen + para[end].advance * size;
          // A hair of tolerance: a text laid out at its own measured width never wraps.
          if (wrapping && last_break != std::string_view::npos && next > max_width + 1e-3f &&
              !para[end].space)
            break;
          if (para[end].space) last_break = end;
          pen = next;
          ++end;
        }
        // Stopping early requires a break already seen on this line, so the end lies past the
        // start and the loop always moves on.
        if (end < para.size()) end = last_break + 1;
        auto first = static_cast<std::uint32_t>(block->glyphs.size());
        float x = 0, width = 0;
        for (std::size_t i = start; i < end; ++i) {
          const auto& g = para[i];
          // Each line starts at x 0 and its own baseline; line_origin supplies the rest. The
          // vertical offset changes sign because fonts count upwards and the layout downwards.
          block->glyphs.push_back({g.index, g.face, x + g.x_offset * size, -g.y_offset * size});
          x += g.advance * size;
          if (!g.space) width = x;  // trailing spaces take no room
        }
        block->lines.push_back({first, static_cast<std::uint32_t>(end - start), width});
        start = end;
      }
    }
    float widest = 0;
    for (auto& l : block->lines) widest = std::max(widest, l.width);
    block->size = {widest, block->line_height * static_cast<float>(block->lines.size())};
    return block;
  }

  const AtlasGlyph* rasterize(FontId face_id, std::uint32_t index, float pixel_size) {
    if (face_id >= faces.size()) return nullptr;
    auto size26 = static_cast<std::uint32_t>(std::clamp(std::lround(pixel_size * 64), 1L, 65535L));
    // Face, size and index share 64 bits without overlap: registration keeps face ids within 16
    // bits, and the clamp above does the same for the size in 64ths of a pixel, where 12.5 pixels
    // become 800.
    std::uint64_t key = (std::uint64_t{face_id} << 48) | (std::uint64_t{size26} << 32) | index;
    if (auto it = glyphs.find(key); it != glyphs.end())
      return it->second.width ? &it->second : nullptr;
    FT_Face ft = faces[face_id].ft;
    AtlasGlyph g;
    // At 72 dpi a point equals a pixel, so the size passed in is a pixel size.
    if (FT_Set_Char_Size(ft, 0, size26, 72, 72) == 0 &&
        FT_Load_Glyph(ft, index, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) == 0 &&
        ft->glyph->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
      const FT_Bitmap& bm = ft->glyph->bitmap;
      int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
      // A bitmap too large for the atlas is left out and remembered as having no width, like a
      // glyph that draws nothing.
      if (w > 0 && h > 0 && w + 2 <= atlas.width && h + 2 <= kAtlasMaxHeight / 2) {
        // Placing may restart the atlas and clear the glyph map, so the glyph is stored only
        // afterwards. When there is no room nothing is stored, and a later request tries again.
        if (!place(w, h, g)) return nullptr;
        for (int row = 0; row < h; ++row) {
          std::memcpy(&atlas.pixels[static_cast<std::size_t>(g.y + row) * atlas.width + g.x],
                      bm.buffer + static_cast<std::ptrdiff_t>(row) * bm.pitch, w);
        }
        g.left = static_cast<float>(ft->glyph->bitmap_left);
        g.top = static_cast<float>(ft->glyph->bitmap_top);
      }
    }
    auto& stored = glyphs.emplace(key, g).first->second;
    return stored.width ? &stored : nullptr;
  }

  // Shelf packing with a one-texel gap; grows the atlas, and starts it afresh when it is full.
  bool place(int w, int h, AtlasGlyph& g) {
    // With 1000 texels used, a glyph 30 wide would need 1031 of 1024, so a new shelf opens below
    // the tallest glyph of the current one.
    if (shelf_x + w + 1 > atlas.width) {
      shelf_y += shelf_height + 1;
      shelf_x = 0;
      shelf_height = 0;
    }
    if (shelf_y + h + 1 > atlas.height) {
      if (atlas.height * 2 <= kAtlasMaxHeight) {
        atlas.height *= 2;
        // The width stays the same, so existing rows keep their place and earlier glyph positions
        // in texels remain right; only the texture's height has changed.
        atlas.pixels.resize(static_cast<std::size_t>(atlas.width) * atlas.height, 0);
        ++atlas.generation;
        atlas.dirty_top = 0;
        atlas.dirty_bottom = atlas.height;
      } else {
        reset_atlas(atlas.height);
      }
      if (shelf_y + h + 1 > atlas.height) return false;
    }
    g.x = static_cast<std::uint16_t>(shelf_x);
    g.y = static_cast<std::uint16_t>(shelf_y);
    g.width = static_cast<std::uint16_t>(w);
    g.height = static_cast<std::uint16_t>(h);
    shelf_x += w + 1;
    shelf_height = std::max(shelf_height, h);
    // Equal bounds mean nothing is waiting for upload, so the range starts at this glyph instead
    // of being joined to a stale one.
    if (atlas.dirty_top == atlas.dirty_bottom) {
      atlas.dirty_top = g.y;
      atlas.dirty_bottom = g.y + h;
    } else {
      atlas.dirty_top = std::min(atlas.dirty_top, int{g.y});
      atlas.dirty_bottom = std::max(atlas.dirty_bottom, g.y + h);
    }
    return true;
  }
};

Engine::Engine() : impl_(std::make_unique<Impl>()) {}
Engine::~Engine() = default;

// Fonts are never removed, so an id is simply the index in the list and stays good. Each failure
// returns before the list is touched. The empty name marks the default face and, like any name,
// can be taken once.
std::expected<FontId, FontError> Engine::register_font(std::string_view name,
                                                       std::span<const std::byte> bytes) {
  auto& faces = impl_->faces;
  for (auto& f : faces)
    if (f.name == name) return std::unexpected(FontError::DuplicateName);
  if (faces.size() >= 0xFFFF) return std::unexpected(FontError::TooManyFonts);
  Face face;
  face.name = std::string(name);
  // FreeType reads the caller's bytes in place for as long as the face lives.
  if (!impl_->library ||
      FT_New_Memory_Face(impl_->library, reinterpret_cast<const FT_Byte*>(bytes.data()),
                         static_cast<FT_Long>(bytes.size()), 0, &face.ft) != 0)
    return std::unexpected(FontError::InvalidData);
  // HarfBuzz reads the tables through FreeType, which also unpacks compressed font files.
  hb_face_t* hb_face = hb_ft_face_create_referenced(face.ft);
  face.hb = hb_font_create(hb_face);
  // Gives up only the local reference; the font keeps the face alive, so it can still be asked for
  // its units below.
  hb_face_destroy(hb_face);
  unsigned upem = hb_face_get_upem(hb_font_get_face(face.hb));
  if (upem == 0) upem = face.ft->units_per_EM ? face.ft->units_per_EM : 1000;
  // With the scale equal to the units per em, HarfBuzz reports font units, and dividing by the
  // same number gives em.
  hb_font_set_scale(face.hb, static_cast<int>(upem), static_cast<int>(upem));
  face.units_per_em = static_cast<float>(upem);
  hb_font_extents_t extents{};
  if (hb_font_get_h_extents(face.hb, &extents) && extents.ascender > extents.descender) {
    face.ascender = static_cast<float>(extents.ascender) / face.units_per_em;
    face.descender = static_cast<float>(extents.descender) / face.units_per_em;
    face.line_gap = static_cast<float>(std::max(0, extents.line_gap)) / face.units_per_em;
  }
  faces.push_back(std::move(face));
  auto id = static_cast<FontId>(faces.size() - 1);
  if (name.empty()) {
    impl_->default_face = id;
    impl_->has_default = true;
  }
  return id;
}

// An unknown name falls back to the default face, or to id 0 while none is set.
FontId Engine::resolve(Font font) const {
  if (font.name.empty() && impl_->has_default) return impl_->default_face;
  const auto& faces = impl_->faces;
  for (std::size_t i = 0; i < faces.size(); ++i)
    if (faces[i].name == font.name) return static_cast<FontId>(i);
  return impl_->default_face;
}

std::size_t Engine::font_count() const { return impl_->faces.size(); }

std::shared_ptr<const Block> Engine::layout(std::string_view content, FontId font, float size,
                                            float max_width, bool secret) {
  // Fills the cache that the last line reads from. Both functions must clean their arguments in
  // the same way, or that lookup would find nothing.
  if (!secret) block(content, font, size, max_width);
  if (font >= impl_->faces.size()) font = impl_->default_face;
  size = sane_size(size);
  if (std::isnan(max_width)) max_width = kUnbounded;
  max_width = std::max(max_width, 0.0f);
  // The caches keep the text itself in their keys, so a secret is shaped and wrapped afresh on
  // each call and enters neither.
  if (secret) return impl_->wrap(*impl_->shape_uncached(content, font), font, size, max_width);
  return *impl_->blocks.find(KeyView{content, font, size, max_width});
}

// The reference points into the cache and holds at least until the frame ends; a caller that keeps
// a block longer needs the shared pointer from layout.
const Block& Engine::block(std::string_view content, FontId font, float size, float max_width) {
  if (font >= impl_->faces.size()) font = impl_->default_face;
  size = sane_size(size);
  // This must come before the lower bound, since std::max would let a NaN through.
  if (std::isnan(max_width)) max_width = kUnbounded;
  max_width = std::max(max_width, 0.0f);
  KeyView key{content, font, size, max_width};
  if (auto* hit = impl_->blocks.find(key)) return **hit;
  auto shaped = impl_->shape(content, font);
  // A text that fits unwrapped is the same block at any wider width.
  if (std::isfinite(max_width) && shaped->widest * size <= max_width) {
    KeyView unbounded{content, font, size, kUnbounded};
    auto* hit = impl_->blocks.find(unbounded);
    auto block =
        hit ? *hit : impl_->blocks.insert(unbounded, impl_->wrap(*shaped, font, size, kUnbounded));
    // Both keys share one block, so a resize adds an entry but no second copy of the glyphs.
    return *impl_->blocks.insert(key, block);
  }
  return *impl_->blocks.insert(key, impl_->wrap(*shaped, font, size, max_width));
}

const AtlasGlyph* Engine::glyph(FontId face, std::uint32_t index, float pixel_size) {
  return impl_->rasterize(face, index, pixel_size);
}

Atlas& Engine::atlas() { return impl_->atlas; }

void Engine::end_frame() {
  impl_->blocks.end_frame();
  impl_->shaped.end_frame();
}

std::size_t Engine::shape_count() const { return impl_->shapes; }

Point line_origin(const Block& block, std::size_t line, const Rectangle& box,
                  HorizontalAlignment horizontal, VerticalAlignment vertical) {
  float top = box.y;
  if (vertical == VerticalAlignment::Center)
    top = box.y + (box.height - block.size.height) / 2;
  else if (vertical == VerticalAlignment::Bottom)
    top = box.bottom() - block.size.height;
  float width = line < block.lines.size() ? block.lines[line].width : 0;
  float left = box.x;
  if (horizontal == HorizontalAlignment::Center)
    left = box.x + (box.width - width) / 2;
  else if (horizontal == HorizontalAlignment::Right)
    left = box.right() - width;
  return {left, top + block.ascent + block.line_height * static_cast<float>(line)};
}

// The qualifier matters: without it the call would find this very function and recurse.
void wipe(std::string& text) noexcept { ui::wipe(text); }

}  // namespace ui::typeset
