// The Direct3D object and the one device, created once at start-up and reset after a loss.
#pragma once

#include "host/d3d8/d3d8.h"

extern IDirect3D8* TheDirect3D;
extern IDirect3DDevice8* TheDevice;
// Filled once by CreateD3D and passed unchanged to every Reset.
extern D3DPRESENT_PARAMETERS PresentParameters;
// Also the format of the surfaces videos are decoded into.
extern D3DFORMAT BackBufferFormat;

// Creates TheDirect3D and TheDevice for the window: 1 on success, 0 on failure.
int CreateD3D(HWND window);
// Releases the device, then the Direct3D object.
void ReleaseD3D();

// The two halves of a device reset: drop every device-dependent resource, and rebuild them.
// Releasing twice in a row is harmless, because a failed reset is retried every frame.
void ReleaseDeviceResources();
void RestoreDeviceResources();
