// Lets tests and benchmarks deform vertices without the worker threads.
#pragma once

#include "host/granny/granny_mesh.h"

// GrannyDeformVertices with every vertex on the calling thread, however many there are.
void GrannyTestDeformVerticesOnOneThread(const granny_mesh_deformer* deformer, const int* matrixIndices,
                                          const float* matrices, int vertexCount, const void* sourceVertices,
                                          void* destVertices);
