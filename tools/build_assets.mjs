// Builds the generated assets of the client:
//   icons.otf        the "Icons" glyph font, from assets/icons/*.svg path data
//   window_icon.rgba the 32 x 32 straight-alpha RGBA window icon (the five-bar logo mark)
//   iosevka.ttf      the default font unpacked from its WOFF2 file, so that no start of the
//                    program spends time on Brotli and glyph-table reconstruction
// Usage: node tools/build_assets.mjs <assets dir> <output dir> <default font .woff2>
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const opentype = require('opentype.js');
const woff2 = require('wawoff2');

const [assetsDir, outDir, defaultFont] = process.argv.slice(2);
if (!assetsDir || !outDir || !defaultFont) {
  console.error('usage: build_assets.mjs <assets dir> <output dir> <default font .woff2>');
  process.exit(2);
}
fs.mkdirSync(outDir, { recursive: true });

// Reads the absolute and relative M/L/H/V/C/Q/Z commands of an SVG path into an opentype path,
// flipping y so that the 1000-unit square sits on the font's baseline with 200 units of descent.
function svgPathToGlyphPath(d, em, descender) {
  const p = new opentype.Path();
  const tokens = d.match(/[MLHVCQZmlhvcqz]|-?\d*\.?\d+(?:e-?\d+)?/g) ?? [];
  const flip = (y) => em + descender - y;
  let i = 0, cmd = '', x = 0, y = 0, startX = 0, startY = 0;
  const num = () => parseFloat(tokens[i++]);
  while (i < tokens.length) {
    if (/[A-Za-z]/.test(tokens[i])) cmd = tokens[i++];
    const rel = cmd === cmd.toLowerCase();
    const ox = rel ? x : 0, oy = rel ? y : 0;
    switch (cmd.toUpperCase()) {
      case 'M': x = ox + num(); y = oy + num(); startX = x; startY = y; p.moveTo(x, flip(y));
        cmd = rel ? 'l' : 'L'; break;
      case 'L': x = ox + num(); y = oy + num(); p.lineTo(x, flip(y)); break;
      case 'H': x = (rel ? x : 0) + num(); p.lineTo(x, flip(y)); break;
      case 'V': y = (rel ? y : 0) + num(); p.lineTo(x, flip(y)); break;
      case 'C': {
        const x1 = ox + num(), y1 = oy + num(), x2 = ox + num(), y2 = oy + num();
        x = ox + num(); y = oy + num();
        p.curveTo(x1, flip(y1), x2, flip(y2), x, flip(y)); break;
      }
      case 'Q': {
        const x1 = ox + num(), y1 = oy + num();
        x = ox + num(); y = oy + num();
        p.quadTo(x1, flip(y1), x, flip(y)); break;
      }
      case 'Z': p.close(); x = startX; y = startY; break;
      default: throw new Error(`unsupported path command ${cmd}`);
    }
  }
  return p;
}

function buildIconFont() {
  const spec = JSON.parse(fs.readFileSync(path.join(assetsDir, 'icons', 'glyphs.json'), 'utf8'));
  const em = spec.unitsPerEm;
  const glyphs = [new opentype.Glyph({ name: '.notdef', unicode: 0, advanceWidth: em, path: new opentype.Path() })];
  for (const g of spec.glyphs) {
    let glyphPath = new opentype.Path();
    if (g.svg) {
      const svg = fs.readFileSync(path.join(assetsDir, 'icons', g.svg), 'utf8');
      const d = [...svg.matchAll(/\sd="([^"]*)"/g)].map((m) => m[1]).join(' ');
      glyphPath = svgPathToGlyphPath(d, em, spec.descender);
    }
    const glyph = new opentype.Glyph({
      name: g.name,
      unicode: g.codepoints[0],
      advanceWidth: g.advance ?? em,
      path: glyphPath,
    });
    // The constructor keeps only the first code point; the cmap reads this list.
    glyph.unicodes = [...g.codepoints];
    glyphs.push(glyph);
  }
  const font = new opentype.Font({
    familyName: spec.family,
    styleName: 'Regular',
    unitsPerEm: em,
    ascender: spec.ascender,
    descender: spec.descender,
    glyphs,
  });
  fs.writeFileSync(path.join(outDir, 'icons.otf'), Buffer.from(font.toArrayBuffer()));
}

// The logo mark at unit 2: five rounded bars, two upper ones in the top colour.
function buildWindowIcon() {
  const size = 32, unit = 2, longBar = 12, shortBar = 10;
  const top = [0x3b, 0x82, 0xf6], bottom = [0x22, 0xc5, 0x5e];
  const width = unit + 2 * longBar, height = 9 * unit;
  const left = Math.floor((size - width) / 2), upper = Math.floor((size - height) / 2);
  const bars = [
    [5 * unit, 0, longBar, top], [3 * unit, 2 * unit, shortBar, top],
    [unit, 4 * unit, longBar, bottom], [3 * unit, 6 * unit, shortBar, bottom],
    [5 * unit, 8 * unit, longBar, bottom],
  ];
  const pixels = Buffer.alloc(size * size * 4);
  for (const [bx, by, len, color] of bars) {
    for (let y = upper + by; y < upper + by + unit; y++) {
      for (let x = left + bx; x < left + bx + len; x++) {
        const o = (y * size + x) * 4;
        pixels[o] = color[0]; pixels[o + 1] = color[1]; pixels[o + 2] = color[2]; pixels[o + 3] = 255;
      }
    }
  }
  fs.writeFileSync(path.join(outDir, 'window_icon.rgba'), pixels);
}

// The unpacked font is a plain TrueType file (sfnt version 1.0), which the text engine maps as it
// is.
async function unpackDefaultFont() {
  const ttf = Buffer.from(await woff2.decompress(fs.readFileSync(defaultFont)));
  if (ttf.length < 12 || ttf.readUInt32BE(0) !== 0x00010000) {
    throw new Error(`${defaultFont} did not unpack to a TrueType font`);
  }
  fs.writeFileSync(path.join(outDir, 'iosevka.ttf'), ttf);
}

buildIconFont();
buildWindowIcon();
await unpackDefaultFont();
