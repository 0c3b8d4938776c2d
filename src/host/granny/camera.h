// The model run time's camera: the camera record, its view and projection matrices, projection of
// world points into a window, picking rays and the ray tests used for picking.
//
// World conventions (every model, camera and drawing in the game keeps these):
// - Right-handed world, +Y up. A camera with elevation, azimuth, roll and offset 0 looks along -Z
//   with +X to its right: placed at (0, 0, 500) it looks at the origin, upright.
// - Orientation: the camera is first rolled about its view axis, then tilted by the elevation about
//   its X axis, then turned by the azimuth about the world Y axis, each a right-handed rotation:
//   a positive elevation looks up, a positive azimuth turns the view toward -X (left), a positive
//   roll turns the picture clockwise on screen.
// - The eye sits at Position + Offset, the offset taken in the camera's own axes (an offset
//   (0, 0, d) backs the eye away from Position by d along the view axis).
// - Matrices are row-vector 4 x 4 (a point p maps to p * M, translation in row 4), the form the
//   device's SetTransform takes. The projection is perspective with a vertical field of view and
//   maps the near clip plane to depth 0 and the far one to depth 1.
// - Window space: x counts pixels from the left edge, y counts upward from the bottom edge, both
//   continuous (x = 0 is the left edge, x = width the right edge). The game's screen row, counting
//   down from the top, is height - 1 - y, i.e. 599 - y in the 800 x 600 window.
// - Picking takes that upward y: every point of the ray from GrannyGetPickingRay(x, y) projects
//   back to window (x, y).
// - Faces: D3D window space has rows counting downward, and the model drawing culls triangles
//   that run clockwise there (D3DCULL_CW). A front face is therefore one whose corners run
//   counter-clockwise on the screen with rows downward, which is clockwise as seen by the camera
//   with y up. A model whose front faces run counter-clockwise as seen from the front (glTF) has
//   its triangle winding reversed when it is converted into this world.
#pragma once

#include "host/d3d8/d3d8types.h"

struct granny_camera {
  float WpAspectRatio;      // physical width / height of the screen
  float OutputAspectRatio;  // width / height the projection uses
  float FOVY;               // vertical field of view, radians
  float NearClipPlane;
  float FarClipPlane;
  float Position[3];
  float ElevAzimRoll[3];  // radians
  float Offset[3];        // camera space
  D3DMATRIX View4x4;
  D3DMATRIX InverseView4x4;
  D3DMATRIX Projection4x4;
  D3DMATRIX InverseProjection4x4;
};

// Position and orientation 0, offset 0, field of view pi / 4, clip planes 1 and 1000, aspect 4 : 3,
// matrices built.
void GrannyInitializeDefaultCamera(granny_camera* camera);

// The projection's aspect is the physical aspect corrected by how the window's pixels relate to the
// screen's: physical x (windowWidth / screenWidth) / (windowHeight / screenHeight). Sizes of 0 or
// below leave the physical aspect alone. Takes effect with the next GrannyBuildCameraMatrices.
void GrannySetCameraAspectRatios(granny_camera* camera, float physicalAspectRatio, float screenWidth,
                                 float screenHeight, float windowWidth, float windowHeight);

// Builds the view, projection and inverse matrices from the other fields.
void GrannyBuildCameraMatrices(granny_camera* camera);

// result[0], result[1]: window x and upward y for a width x height window; result[2]: depth, 0 at
// the near plane and 1 at the far one. A point at or behind the eye plane is not seen: it gives
// x and y of -1e6, far off any window. Results are kept within +-1e6.
void GrannyWorldSpaceToWindowSpace(const granny_camera* camera, float width, float height,
                                   const float* worldPoint3, float* result3);

// The ray under window point (x, upward y): origin on the near clip plane, direction of unit length
// pointing away from the eye.
void GrannyGetPickingRay(const granny_camera* camera, float width, float height, float x, float y,
                         float* origin3, float* direction3);

// Whether the ray (origin, direction; points at t >= 0) meets the box [min, max] placed in the world
// by the row-vector transform (box point p lies at p * transform). A ray starting inside hits.
// A transform that cannot be inverted hits nothing.
int GrannyRayIntersectsBox(const D3DMATRIX* transform, const float* min3, const float* max3, const float* origin3,
                           const float* direction3);

// Whether the ray meets the sphere; a ray starting inside hits.
int GrannyRayIntersectsSphere(const float* center3, float radius, const float* origin3, const float* direction3);
