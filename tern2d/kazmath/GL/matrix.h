// The GL-style matrix stacks (model-view, projection, texture) that drawing code pushes, pops and
// multiplies. Main thread only.
#pragma once

#include "kazmath/mat4.h"

typedef unsigned int kmGLEnum;

constexpr kmGLEnum KM_GL_MODELVIEW = 0x1700;
constexpr kmGLEnum KM_GL_PROJECTION = 0x1701;
constexpr kmGLEnum KM_GL_TEXTURE = 0x1702;

// The stacks are created on first use, each holding one identity matrix, with the model-view stack
// current. kmGLPopMatrix, kmGLTranslatef, kmGLRotatef, kmGLScalef and kmGLFreeAll do not create
// them: before the stacks exist they do nothing.

// Releases the three stacks; the next creating call starts them afresh.
void kmGLFreeAll();
// Pushes a copy of the current stack's top.
void kmGLPushMatrix();
// Removes the current stack's top; the base matrix of a stack is never popped.
void kmGLPopMatrix();
// Selects the current stack; an unknown mode changes nothing.
void kmGLMatrixMode(kmGLEnum mode);
void kmGLLoadIdentity();
// Null matrices are refused (nothing changes).
void kmGLLoadMatrix(const kmMat4* pIn);
// top = top x pIn.
void kmGLMultMatrix(const kmMat4* pIn);
// top = top x translation.
void kmGLTranslatef(float x, float y, float z);
// top = top x rotation by angle degrees about the axis (x, y, z).
void kmGLRotatef(float angle, float x, float y, float z);
// top = top x scaling.
void kmGLScalef(float x, float y, float z);
// Copies the top of the mode's stack into pOut; an unknown mode or a null pOut changes nothing.
void kmGLGetMatrix(kmGLEnum mode, kmMat4* pOut);
