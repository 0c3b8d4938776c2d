/*
 * Rasterizes a GDI font into one texture and draws strings from it as pre-transformed, textured
 * triangles. InitDeviceObjects must come first: it stores the device, draws the glyphs and fills
 * glyphCoords, from which both measuring and drawing take their sizes. RestoreDeviceObjects then
 * makes the vertex buffer and records state blocks that refer to the glyph texture. Around a
 * device reset, InvalidateDeviceObjects and RestoreDeviceObjects run as a pair while the texture
 * stays. DrawText swaps the caller's render states for its own and puts them back at the end.
 */
#include "objects2d/texture_font.h"

#include <vector>

#include "host/gdi/gdi.h"
#include "platform/copy_text.h"

namespace {

constexpr int kFullTextureSide = 1024;
constexpr int kBatchVertices = 300;  // 50 characters
constexpr DWORD kFontVertexFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
// Empty texels after each glyph leave room for pixels drawn past its measured width.
constexpr int kGlyphGap = 10;

// The field order and the 28 bytes must match kFontVertexFormat: 16 for the position with rhw, 4
// for the colour, 8 for the texture coordinates.
struct FontVertex {
  float x, y, z, rhw;
  DWORD colour;
  float u, v;
};
static_assert(sizeof(FontVertex) == 28);

// Direct3D 8 puts pixel centres at whole coordinates, so the half-pixel shift lines texels up with
// pixels. The depth of 0.9 matters only when flag 4 turns the depth test on.
FontVertex Vertex(float x, float y, DWORD colour, float u, float v) { return {x - 0.5f, y - 0.5f, 0.9f, 1.0f, colour, u, v}; }

}  // namespace

TextureFont::TextureFont(const char* name, std::uint32_t heightInPoints, std::uint32_t flags)
    : fontHeight(heightInPoints), fontFlags(flags) {
  CopyText(fontName, name);
}

// The order matters: deleting the state blocks needs the device pointer, which DeleteDeviceObjects
// clears.
TextureFont::~TextureFont() {
  InvalidateDeviceObjects();
  DeleteDeviceObjects();
}

HRESULT TextureFont::InitDeviceObjects(IDirect3DDevice8* d) {
  if (!d) return E_FAIL;
  if (glyphTexture) {
    glyphTexture->Release();
    glyphTexture = nullptr;
  }
  // Stored without AddRef, so the device must outlive its use here.
  device = d;
  textScale = 1.0f;
  textureWidth = textureHeight = kFullTextureSide;
  D3DCAPS8 caps{};
  if (SUCCEEDED(device->GetDeviceCaps(&caps)) && caps.MaxTextureWidth > 0 &&
      caps.MaxTextureWidth < static_cast<DWORD>(kFullTextureSide)) {
    // A device limited to 512 texels gives a scale of 0.5: glyphs are rasterized at half size and
    // enlarged again when drawn.
    textScale = static_cast<float>(caps.MaxTextureWidth) / kFullTextureSide;
    textureWidth = textureHeight = caps.MaxTextureWidth;
  }
  HRESULT hr = device->CreateTexture(textureWidth, textureHeight, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &glyphTexture);
  if (FAILED(hr)) {
    glyphTexture = nullptr;
    return hr;
  }

  HDC dc = CreateCompatibleDC(nullptr);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = static_cast<LONG>(textureWidth);
  // A negative height makes the bitmap top-down, so its rows run in the same order as the
  // texture's. At 32 bits per pixel the rows have no padding, which the copy below relies on.
  info.bmiHeader.biHeight = -static_cast<LONG>(textureHeight);
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  DWORD* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
  SetMapMode(dc, MM_TEXT);

  // A negative height asks GDI for the character height without internal leading. 12 points at 96
  // dpi give -16 pixels, or -8 at a scale of 0.5.
  int pixelHeight = -MulDiv(static_cast<int>(fontHeight), static_cast<int>(GetDeviceCaps(dc, LOGPIXELSY) * textScale), 72);
  HFONT font = CreateFontA(pixelHeight, 0, 0, 0, (fontFlags & 1) ? FW_BOLD : FW_NORMAL, (fontFlags & 2) ? TRUE : FALSE,
                           FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                           VARIABLE_PITCH, fontName);
  // On failure the GDI objects go here, while glyphTexture stays until the next InitDeviceObjects
  // or DeleteDeviceObjects.
  if (!font || !bitmap || !dc) {
    if (font) DeleteObject(font);
    if (bitmap) DeleteObject(bitmap);
    if (dc) DeleteDC(dc);
    return E_FAIL;
  }
  SelectObject(dc, bitmap);
  SelectObject(dc, font);
  SetTextColor(dc, RGB(255, 255, 255));
  SetBkColor(dc, RGB(0, 0, 0));
  SetTextAlign(dc, TA_TOP);

  int x = 0, y = 0;
  for (int c = kFirstCode; c < kFirstCode + kGlyphCount; ++c) {
    char text[2] = {static_cast<char>(c), 0};
    SIZE size{};
    GetTextExtentPoint32A(dc, text, 1, &size);
    // Glyphs fill rows from left to right. One that would not fit together with its gap starts the
    // next row, one texel below the current one.
    if (x + size.cx + kGlyphGap > static_cast<LONG>(textureWidth)) {
      x = 0;
      y += size.cy + 1;
    }
    ExtTextOutA(dc, x, y, ETO_OPAQUE, nullptr, text, 1, nullptr);
    float* coords = glyphCoords[c - kFirstCode];
    // Stored as fractions of the texture, so multiplying by its size gives back the glyph's width
    // and height in texels.
    coords[0] = static_cast<float>(x) / textureWidth;
    coords[1] = static_cast<float>(y) / textureHeight;
    coords[2] = static_cast<float>(x + size.cx) / textureWidth;
    coords[3] = static_cast<float>(y + size.cy) / textureHeight;
    x += size.cx + kGlyphGap;
  }

  // White texels whose alpha is the glyph coverage (the blue byte of white-on-black text).
  D3DLOCKED_RECT locked{};
  if (SUCCEEDED(glyphTexture->LockRect(0, &locked, nullptr, 0))) {
    for (std::uint32_t row = 0; row < textureHeight; ++row) {
      auto* texels = reinterpret_cast<std::uint16_t*>(static_cast<BYTE*>(locked.pBits) + row * locked.Pitch);
      const DWORD* pixels = bits + static_cast<std::size_t>(row) * textureWidth;
      for (std::uint32_t col = 0; col < textureWidth; ++col) {
        // Keeps the top four bits of the coverage: 0xFF becomes texel 0xFFFF, 0x80 becomes 0x8FFF,
        // and anything below 0x10 becomes fully transparent.
        unsigned a = (pixels[col] & 0xFF) >> 4;
        texels[col] = a ? static_cast<std::uint16_t>((a << 12) | 0x0FFF) : 0;
      }
    }
    glyphTexture->UnlockRect(0);
  }

  DeleteObject(bitmap);
  DeleteDC(dc);
  DeleteObject(font);
  return S_OK;
}

// Needs the device and texture from InitDeviceObjects. A texture made anew later requires another
// call, because the recorded blocks still name the old one.
HRESULT TextureFont::RestoreDeviceObjects() {
  if (!device) return E_FAIL;
  InvalidateDeviceObjects();  // a second restore must not leak the first one's objects
  HRESULT hr = device->CreateVertexBuffer(kBatchVertices * sizeof(FontVertex),
                                          D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY | D3DUSAGE_SOFTWAREPROCESSING, 0,
                                          D3DPOOL_DEFAULT, &vertexBuffer);
  if (FAILED(hr)) {
    vertexBuffer = nullptr;
    return hr;
  }
  // Both blocks record the same list of states. The recording fixes which states savedStateBlock
  // covers, and DrawText overwrites its values with the caller's through CaptureStateBlock.
  for (std::uint32_t* block : {&savedStateBlock, &drawStateBlock}) {
    device->BeginStateBlock();
    RecordDrawStates();
    DWORD token = 0;
    device->EndStateBlock(&token);
    *block = token;
  }
  return S_OK;
}

// Runs between BeginStateBlock and EndStateBlock, so these calls are recorded rather than applied.
// A state added here is also saved and restored around each DrawText.
void TextureFont::RecordDrawStates() {
  device->SetTexture(0, glyphTexture);
  device->SetRenderState(D3DRS_ZENABLE, (fontFlags & 4) ? TRUE : FALSE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  // Skips texels that would leave no visible trace. The faintest non-zero glyph alpha, 1 of 15,
  // expands to 17 and passes the limit of 8 when the text colour is opaque.
  device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  device->SetRenderState(D3DRS_ALPHAREF, 0x08);
  device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
  // Both triangles of a glyph quad wind clockwise on the screen, so this culling keeps them.
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
  device->SetRenderState(D3DRS_CLIPPING, TRUE);
  device->SetRenderState(D3DRS_EDGEANTIALIAS, FALSE);
  device->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
  device->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_DISABLE);
  device->SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, FALSE);
  device->SetRenderState(D3DRS_FOGENABLE, FALSE);
  // White texels times the vertex colour give the text colour; coverage times the colour's alpha
  // gives the opacity.
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
  device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
  device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_NONE);
  device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
  device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
}

// Must run before a device reset, which fails while buffers in the default pool or state blocks
// exist.
HRESULT TextureFont::InvalidateDeviceObjects() {
  if (vertexBuffer) {
    // The device holds the buffer last drawn from; a reset waits until nothing holds it.
    if (device) device->SetStreamSource(0, nullptr, 0);
    vertexBuffer->Release();
    vertexBuffer = nullptr;
  }
  if (device && savedStateBlock) device->DeleteStateBlock(savedStateBlock);
  if (device && drawStateBlock) device->DeleteStateBlock(drawStateBlock);
  savedStateBlock = 0;
  drawStateBlock = 0;
  return S_OK;
}

HRESULT TextureFont::DeleteDeviceObjects() {
  if (glyphTexture) {
    glyphTexture->Release();
    glyphTexture = nullptr;
  }
  device = nullptr;
  return S_OK;
}

HRESULT TextureFont::GetTextExtent(const char* text, SIZE* size) {
  if (!text || !size) return E_FAIL;
  // Measured at drawing size, which a texture smaller than 1024 scales up by 1 / textScale.
  const float* blank = glyphCoords[0];
  float rowHeight = (blank[3] - blank[1]) * textureHeight / textScale;
  // One row is counted from the start, so an empty text measures one row high and zero wide, and a
  // trailing line feed adds a further row.
  float height = rowHeight, width = 0, line = 0;
  for (const char* p = text; *p; ++p) {
    // Unsigned, so that codes 128 to 255 index the upper glyphs instead of turning negative.
    auto c = static_cast<unsigned char>(*p);
    if (c == '\n') {
      height += rowHeight;
      line = 0;
    }
    if (c < kFirstCode) continue;
    const float* g = glyphCoords[c - kFirstCode];
    // A glyph 8 texels wide in a 512 texture, at a scale of 0.5, counts as 16 pixels.
    line += (g[2] - g[0]) * textureWidth / textScale;
    if (line > width) width = line;
  }
  size->cx = static_cast<LONG>(width);
  size->cy = static_cast<LONG>(height);
  return S_OK;
}

HRESULT TextureFont::DrawText(float x, float y, std::uint32_t colour, const char* text) {
  if (!device) return E_FAIL;
  if (!text || !vertexBuffer) return S_OK;
  // Capture must precede apply, or the caller's states would be lost. The shaders and the stream
  // source are set outside the blocks and keep these values after the call.
  device->CaptureStateBlock(savedStateBlock);
  device->ApplyStateBlock(drawStateBlock);
  device->SetVertexShader(kFontVertexFormat);
  device->SetPixelShader(0);
  device->SetStreamSource(0, vertexBuffer, sizeof(FontVertex));

  const float startX = x;
  const float* blank = glyphCoords[0];
  const float rowHeight = (blank[3] - blank[1]) * textureHeight / textScale;
  BYTE* data = nullptr;
  // A failed lock leaves v null, which ends the loop but still lets the caller's states be
  // restored.
  if (FAILED(vertexBuffer->Lock(0, 0, &data, D3DLOCK_DISCARD))) data = nullptr;
  auto* v = reinterpret_cast<FontVertex*>(data);
  UINT triangles = 0;
  for (const char* p = text; *p && v; ++p) {
    auto c = static_cast<unsigned char>(*p);
    if (c == '\n') {
      x = startX;
      y += rowHeight;
    }
    // Control codes have no glyph; a line feed has already moved the position above.
    if (c < kFirstCode) continue;
    const float* g = glyphCoords[c - kFirstCode];
    float w = (g[2] - g[0]) * textureWidth / textScale;
    float h = (g[3] - g[1]) * textureHeight / textScale;
    // A space only advances x and takes no vertices.
    if (c != ' ') {
      *v++ = Vertex(x, y + h, colour, g[0], g[3]);
      *v++ = Vertex(x, y, colour, g[0], g[1]);
      *v++ = Vertex(x + w, y + h, colour, g[2], g[3]);
      *v++ = Vertex(x + w, y, colour, g[2], g[1]);
      *v++ = Vertex(x + w, y + h, colour, g[2], g[3]);
      *v++ = Vertex(x, y, colour, g[0], g[1]);
      triangles += 2;
      // Draws the batch as soon as another six vertices would not fit. After 49 glyphs 294 are
      // used and one more fits; after 50 the buffer is full at 300.
      if (triangles * 3 > kBatchVertices - 6) {
        vertexBuffer->Unlock();
        device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, triangles);
        triangles = 0;
        // Discarding hands out fresh memory, so the batch just submitted is not overwritten.
        if (FAILED(vertexBuffer->Lock(0, 0, &data, D3DLOCK_DISCARD))) data = nullptr;
        v = reinterpret_cast<FontVertex*>(data);
      }
    }
    x += w;
  }
  // A null v means that the buffer is not locked, so there is nothing to unlock or draw.
  if (v) {
    vertexBuffer->Unlock();
    if (triangles > 0) device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, triangles);
  }
  device->ApplyStateBlock(savedStateBlock);
  return S_OK;
}
