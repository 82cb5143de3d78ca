/*
 * Keeps three stacks of 4x4 matrices in one static object and sends each push, pop, load and
 * multiply to the stack that was selected last. The selection is a pointer into that object, so it
 * stays in force until another mode is set or everything is freed. A transform call builds a
 * temporary matrix and multiplies it into the current top, so callers bracket their changes with a
 * push and a pop.
 */
#include "kazmath/GL/matrix.h"

#include <vector>

namespace {

struct MatrixStacks
{
    bool initialized = false;
    std::vector<kmMat4> modelview;
    std::vector<kmMat4> projection;
    std::vector<kmMat4> texture;
    // Points at one of the three vectors above; null exactly while initialized is false.
    std::vector<kmMat4>* current = nullptr;
};

MatrixStacks s_stacks;

std::vector<kmMat4>* stackForMode(kmGLEnum mode)
{
    switch (mode)
    {
    case KM_GL_MODELVIEW:
        return &s_stacks.modelview;
    case KM_GL_PROJECTION:
        return &s_stacks.projection;
    case KM_GL_TEXTURE:
        return &s_stacks.texture;
    default:
        return nullptr;
    }
}

void lazyInitialize()
{
    // Assigning again on a later call would discard the matrices pushed so far.
    if (s_stacks.initialized)
    {
        return;
    }
    kmMat4 identity;
    kmMat4Identity(&identity);
    s_stacks.modelview.assign(1, identity);
    s_stacks.projection.assign(1, identity);
    s_stacks.texture.assign(1, identity);
    s_stacks.current = &s_stacks.modelview;
    s_stacks.initialized = true;
}

// The current top, or null while the stacks do not exist.
kmMat4* currentTop()
{
    if (!s_stacks.initialized)
    {
        return nullptr;
    }
    // back() needs a non-empty stack: each starts with one matrix and popping stops at the last.
    return &s_stacks.current->back();
}

void multiplyTop(const kmMat4* pIn)
{
    kmMat4* top = currentTop();
    if (top)
    {
        // The new factor goes on the right, so the latest call acts on a point first: translate by
        // 10, then scale by 2, takes x = 1 to 12.
        kmMat4Multiply(top, top, pIn);
    }
}

} // namespace

void kmGLFreeAll()
{
    // swap with empties so the memory is really given back
    std::vector<kmMat4>().swap(s_stacks.modelview);
    std::vector<kmMat4>().swap(s_stacks.projection);
    std::vector<kmMat4>().swap(s_stacks.texture);
    s_stacks.current = nullptr;
    // If the flag stayed set, the next call would use the null pointer instead of rebuilding the
    // stacks.
    s_stacks.initialized = false;
}

void kmGLPushMatrix()
{
    lazyInitialize();
    // copy first: push_back may reallocate and invalidate a reference to back()
    kmMat4 top = s_stacks.current->back();
    s_stacks.current->push_back(top);
}

void kmGLPopMatrix()
{
    if (s_stacks.initialized && s_stacks.current->size() > 1)
    {
        s_stacks.current->pop_back();
    }
}

void kmGLMatrixMode(kmGLEnum mode)
{
    lazyInitialize();
    std::vector<kmMat4>* stack = stackForMode(mode);
    if (stack)
    {
        s_stacks.current = stack;
    }
}

void kmGLLoadIdentity()
{
    lazyInitialize();
    if (kmMat4* top = currentTop())
    {
        kmMat4Identity(top);
    }
}

void kmGLLoadMatrix(const kmMat4* pIn)
{
    lazyInitialize();
    kmMat4* top = currentTop();
    if (pIn && top)
    {
        kmMat4Assign(top, pIn);
    }
}

void kmGLMultMatrix(const kmMat4* pIn)
{
    lazyInitialize();
    if (pIn)
    {
        multiplyTop(pIn);
    }
}

void kmGLTranslatef(float x, float y, float z)
{
    kmMat4 m;
    multiplyTop(kmMat4Translation(&m, x, y, z));
}

void kmGLRotatef(float angle, float x, float y, float z)
{
    kmVec3 axis = {x, y, z};
    kmMat4 m;
    // a zero axis yields the identity, so the top is left as it was
    kmMat4RotationAxisAngle(&m, &axis, kmDegreesToRadians(angle));
    multiplyTop(&m);
}

void kmGLScalef(float x, float y, float z)
{
    kmMat4 m;
    multiplyTop(kmMat4Scaling(&m, x, y, z));
}

void kmGLGetMatrix(kmGLEnum mode, kmMat4* pOut)
{
    lazyInitialize();
    // Reads the stack directly, leaving the current selection unchanged.
    std::vector<kmMat4>* stack = stackForMode(mode);
    if (stack && pOut)
    {
        kmMat4Assign(pOut, &stack->back());
    }
}
