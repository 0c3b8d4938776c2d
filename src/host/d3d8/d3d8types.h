// Direct3D 8 data types, format codes and result codes, shared by the device, the utility
// library stand-in and everything that draws. Values are those of the original interface,
// because the game stores and compares some of them.
#pragma once

#include "host/win32/types.h"

using D3DCOLOR = DWORD;

// Each channel is cut to its low 8 bits before it is shifted, so an oversized value wraps instead
// of spilling into its neighbour: 0x1FF packs as 0xFF and 0x100 as 0. D3DCOLOR_ARGB(0xFF, 0x12,
// 0x34, 0x56) gives 0xFF123456, the layout that Clear takes apart again.
constexpr D3DCOLOR D3DCOLOR_ARGB(unsigned a, unsigned r, unsigned g, unsigned b) {
  return ((a & 0xFF) << 24) | ((r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF);
}
constexpr D3DCOLOR D3DCOLOR_XRGB(unsigned r, unsigned g, unsigned b) { return D3DCOLOR_ARGB(0xFF, r, g, b); }
// Alpha is the last argument here but still lands in the top byte: (1, 2, 3, 4) packs as
// 0x04010203.
constexpr D3DCOLOR D3DCOLOR_RGBA(unsigned r, unsigned g, unsigned b, unsigned a) { return D3DCOLOR_ARGB(a, r, g, b); }

struct D3DVECTOR {
  float x, y, z;
};
struct D3DCOLORVALUE {
  float r, g, b, a;
};
// x2 and y2 lie just outside the rectangle: Clear takes x2 - x1 as the width and skips a rectangle
// whose x2 <= x1 or y2 <= y1.
struct D3DRECT {
  LONG x1, y1, x2, y2;
};
// Row-vector convention: a point p transforms as p * M; m[3][0..2] is the translation.
struct D3DMATRIX {
  // Both views name the same sixteen floats in row order, so m[r][c] is the field numbered r+1,
  // c+1: m[3][0] is _41. Reordering the named fields would break code that uses the indexed view.
  union {
    struct {
      float _11, _12, _13, _14;
      float _21, _22, _23, _24;
      float _31, _32, _33, _34;
      float _41, _42, _43, _44;
    };
    float m[4][4];
  };
};
struct D3DVIEWPORT8 {
  DWORD X, Y, Width, Height;
  float MinZ, MaxZ;
};

// The values are explicit and not sorted (80 stands before 77), so a new entry must carry its own
// number.
enum D3DFORMAT : int {
  D3DFMT_UNKNOWN = 0,
  D3DFMT_R8G8B8 = 20,
  D3DFMT_A8R8G8B8 = 21,
  D3DFMT_X8R8G8B8 = 22,
  D3DFMT_R5G6B5 = 23,
  D3DFMT_X1R5G5B5 = 24,
  D3DFMT_A1R5G5B5 = 25,
  D3DFMT_A4R4G4B4 = 26,
  D3DFMT_R3G3B2 = 27,
  D3DFMT_A8 = 28,
  D3DFMT_A8R3G3B2 = 29,
  D3DFMT_X4R4G4B4 = 30,
  D3DFMT_A8P8 = 40,
  D3DFMT_P8 = 41,
  D3DFMT_L8 = 50,
  D3DFMT_A8L8 = 51,
  D3DFMT_D16_LOCKABLE = 70,
  D3DFMT_D32 = 71,
  D3DFMT_D15S1 = 73,
  D3DFMT_D24S8 = 75,
  D3DFMT_D16 = 80,
  D3DFMT_D24X8 = 77,
  D3DFMT_INDEX16 = 101,
  D3DFMT_INDEX32 = 102,
  D3DFMT_VERTEXDATA = 100,
  // The four characters are stored lowest byte first: 0x44 'D', 0x58 'X', 0x54 'T', 0x31 '1'. The
  // other DXT codes differ from this one in the top byte alone.
  D3DFMT_DXT1 = 0x31545844,  // 'DXT1'
  D3DFMT_DXT2 = 0x32545844,
  D3DFMT_DXT3 = 0x33545844,
  D3DFMT_DXT4 = 0x34545844,
  D3DFMT_DXT5 = 0x35545844,
  D3DFMT_FORCE_DWORD = 0x7fffffff,
};

// The pool decides what a device reset demands: Reset refuses to run while a resource in
// D3DPOOL_DEFAULT is still registered with the device.
enum D3DPOOL : int {
  D3DPOOL_DEFAULT = 0,
  D3DPOOL_MANAGED = 1,
  D3DPOOL_SYSTEMMEM = 2,
  D3DPOOL_SCRATCH = 3,
};

enum D3DRESOURCETYPE : int {
  D3DRTYPE_SURFACE = 1,
  D3DRTYPE_VOLUME = 2,
  D3DRTYPE_TEXTURE = 3,
  D3DRTYPE_VOLUMETEXTURE = 4,
  D3DRTYPE_CUBETEXTURE = 5,
  D3DRTYPE_VERTEXBUFFER = 6,
  D3DRTYPE_INDEXBUFFER = 7,
};

enum D3DDEVTYPE : int {
  D3DDEVTYPE_HAL = 1,
  D3DDEVTYPE_REF = 2,
  D3DDEVTYPE_SW = 3,
};

enum D3DMULTISAMPLE_TYPE : int { D3DMULTISAMPLE_NONE = 0 };

enum D3DSWAPEFFECT : int {
  D3DSWAPEFFECT_DISCARD = 1,
  D3DSWAPEFFECT_FLIP = 2,
  D3DSWAPEFFECT_COPY = 3,
  D3DSWAPEFFECT_COPY_VSYNC = 4,
};

// Usage flags.
constexpr DWORD D3DUSAGE_RENDERTARGET = 0x00000001;
constexpr DWORD D3DUSAGE_DEPTHSTENCIL = 0x00000002;
constexpr DWORD D3DUSAGE_WRITEONLY = 0x00000008;
constexpr DWORD D3DUSAGE_SOFTWAREPROCESSING = 0x00000010;
constexpr DWORD D3DUSAGE_DONOTCLIP = 0x00000020;
constexpr DWORD D3DUSAGE_POINTS = 0x00000040;
constexpr DWORD D3DUSAGE_DYNAMIC = 0x00000200;

// Lock flags.
constexpr DWORD D3DLOCK_READONLY = 0x00000010;
constexpr DWORD D3DLOCK_DISCARD = 0x00002000;
constexpr DWORD D3DLOCK_NOOVERWRITE = 0x00001000;
constexpr DWORD D3DLOCK_NOSYSLOCK = 0x00000800;

// Clear flags.
constexpr DWORD D3DCLEAR_TARGET = 0x00000001;
constexpr DWORD D3DCLEAR_ZBUFFER = 0x00000002;
constexpr DWORD D3DCLEAR_STENCIL = 0x00000004;

// Presentation.
constexpr UINT D3DPRESENT_RATE_DEFAULT = 0;
constexpr UINT D3DPRESENT_INTERVAL_DEFAULT = 0x00000000;
constexpr UINT D3DPRESENT_INTERVAL_ONE = 0x00000001;
constexpr UINT D3DPRESENT_INTERVAL_IMMEDIATE = 0x80000000;

// Device creation flags.
constexpr DWORD D3DCREATE_SOFTWARE_VERTEXPROCESSING = 0x00000020;
constexpr DWORD D3DCREATE_HARDWARE_VERTEXPROCESSING = 0x00000040;
constexpr DWORD D3DCREATE_MIXED_VERTEXPROCESSING = 0x00000080;

constexpr UINT D3DADAPTER_DEFAULT = 0;
constexpr UINT D3D_SDK_VERSION = 220;

// Flexible vertex format bits.
constexpr DWORD D3DFVF_XYZ = 0x002;
constexpr DWORD D3DFVF_XYZRHW = 0x004;
constexpr DWORD D3DFVF_NORMAL = 0x010;
constexpr DWORD D3DFVF_PSIZE = 0x020;
constexpr DWORD D3DFVF_DIFFUSE = 0x040;
constexpr DWORD D3DFVF_SPECULAR = 0x080;
// Zero sets no bit, so it can't be tested with &; a format without texture coordinates is one
// whose masked count is 0.
constexpr DWORD D3DFVF_TEX0 = 0x000;
constexpr DWORD D3DFVF_TEX1 = 0x100;
constexpr DWORD D3DFVF_TEX2 = 0x200;
// The coordinate set count is a number, not a set of flags: (fvf & mask) >> shift. For 0x200 that
// gives 2, and 0x300 means three sets, not TEX1 together with TEX2.
constexpr DWORD D3DFVF_TEXCOUNT_MASK = 0xf00;
constexpr DWORD D3DFVF_TEXCOUNT_SHIFT = 8;

// Result codes (MAKE_D3DHRESULT: 0x88760000 | code).
constexpr HRESULT D3D_OK = S_OK;
// The code must fit in 16 bits or it would run into the 0x8876 part. 2152 is 0x868, so
// D3DERR_DEVICELOST is 0x88760868; the top bit is set, which makes the result negative and
// therefore a failure.
constexpr HRESULT MakeD3dResult(unsigned code) { return static_cast<HRESULT>(0x88760000u | code); }
constexpr HRESULT D3DERR_WRONGTEXTUREFORMAT = MakeD3dResult(2072);
constexpr HRESULT D3DERR_UNSUPPORTEDCOLOROPERATION = MakeD3dResult(2073);
constexpr HRESULT D3DERR_TOOMANYOPERATIONS = MakeD3dResult(2077);
constexpr HRESULT D3DERR_CONFLICTINGTEXTUREFILTER = MakeD3dResult(2078);
constexpr HRESULT D3DERR_UNSUPPORTEDFACTORVALUE = MakeD3dResult(2079);
constexpr HRESULT D3DERR_CONFLICTINGRENDERSTATE = MakeD3dResult(2081);
constexpr HRESULT D3DERR_UNSUPPORTEDTEXTUREFILTER = MakeD3dResult(2082);
constexpr HRESULT D3DERR_DRIVERINTERNALERROR = MakeD3dResult(2087);
constexpr HRESULT D3DERR_NOTFOUND = MakeD3dResult(2150);
constexpr HRESULT D3DERR_MOREDATA = MakeD3dResult(2151);
constexpr HRESULT D3DERR_DEVICELOST = MakeD3dResult(2152);
// Unlike D3DERR_DEVICELOST, this tells the caller that Reset may be tried now; in the lost state
// Reset is turned away at once.
constexpr HRESULT D3DERR_DEVICENOTRESET = MakeD3dResult(2153);
constexpr HRESULT D3DERR_NOTAVAILABLE = MakeD3dResult(2154);
constexpr HRESULT D3DERR_OUTOFVIDEOMEMORY = MakeD3dResult(380);
constexpr HRESULT D3DERR_INVALIDDEVICE = MakeD3dResult(2155);
constexpr HRESULT D3DERR_INVALIDCALL = MakeD3dResult(2156);
constexpr HRESULT D3DERR_DRIVERINVALIDCALL = MakeD3dResult(2157);

struct D3DLOCKED_RECT {
  INT Pitch;
  void* pBits;
};

struct D3DSURFACE_DESC {
  D3DFORMAT Format;
  D3DRESOURCETYPE Type;
  DWORD Usage;
  D3DPOOL Pool;
  UINT Size;
  D3DMULTISAMPLE_TYPE MultiSampleType;
  UINT Width;
  UINT Height;
};

struct D3DDISPLAYMODE {
  UINT Width;
  UINT Height;
  UINT RefreshRate;
  D3DFORMAT Format;
};

// Bytes per pixel of the uncompressed formats the stand-ins handle; 0 for block-compressed and unknown.
constexpr UINT D3dFormatBytesPerPixel(D3DFORMAT f) {
  // Unused bits count towards the size: X8R8G8B8 and D24X8 take 4 bytes like their full
  // counterparts. A tightly packed row of 640 R5G6B5 pixels is 640 * 2 = 1280 bytes.
  switch (f) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_D32:
    case D3DFMT_D24S8:
    case D3DFMT_D24X8:
    case D3DFMT_INDEX32:
      return 4;
    case D3DFMT_R8G8B8:
      return 3;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_A8R3G3B2:
    case D3DFMT_A8L8:
    case D3DFMT_D16:
    case D3DFMT_D16_LOCKABLE:
    case D3DFMT_D15S1:
    case D3DFMT_INDEX16:
      return 2;
    case D3DFMT_R3G3B2:
    case D3DFMT_A8:
    case D3DFMT_L8:
    case D3DFMT_P8:
      return 1;
    // Callers must handle 0 before they divide by the result or size a buffer with it.
    default:
      return 0;
  }
}

// These formats store blocks of 4 x 4 pixels, so their row and image sizes can't be worked out
// from a per-pixel size.
constexpr bool D3dFormatIsCompressed(D3DFORMAT f) {
  return f == D3DFMT_DXT1 || f == D3DFMT_DXT2 || f == D3DFMT_DXT3 || f == D3DFMT_DXT4 || f == D3DFMT_DXT5;
}
